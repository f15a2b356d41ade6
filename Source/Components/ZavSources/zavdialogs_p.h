#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Every message box and file or folder dialog of the package goes through here.
namespace ZavDialogs {

enum class Icon { Information, Warning, Error, Question };

void message(const QString &caption, const QString &text, Icon icon);
bool askYesNo(const QString &caption, const QString &text);
QStringList openFiles(const QString &caption, const QString &folder);
QString chooseFolder(const QString &caption, const QString &start);
void shellOpen(const QString &file);

} // namespace ZavDialogs

#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Every message box and file or folder dialog of the package goes through here,
// on to the dialog service that tests replace with scripted answers.
namespace ZavDialogs {

enum class Icon { Information, Warning, Error, Question };

void message(const QString &caption, const QString &text, Icon icon);
bool askYesNo(const QString &caption, const QString &text);
// The chosen file; empty when cancelled.
QString openFile(const QString &caption, const QString &folder);
QString chooseFolder(const QString &caption, const QString &start);
void shellOpen(const QString &file);

} // namespace ZavDialogs

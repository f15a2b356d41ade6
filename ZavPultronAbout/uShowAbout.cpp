/*
 * Decides between the about box and a warning, depending on whether the program folder has a Data
 * folder. The language and message choice go into the statics of TAbout before the dialog is
 * constructed.
 */
#include "uShowAbout.h"

#include "dialogs.h"
#include "systemfolders.h"
#include "uAbout.h"
#include "uAboutTexts.h"
#include "uComFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

QString missingDataText(const QString &dataFolder, bool ownMessages)
{
    const QString format = ownMessages ? AboutTexts::Text(QStringLiteral("rstrDirectoryWithParams"))
                                       : AboutTexts::RussianDefault(QStringLiteral("rstrDirectoryWithParams"));
    const QString notExists = ownMessages ? AboutTexts::Text(QStringLiteral("rstrNotExists"))
                                          : AboutTexts::RussianDefault(QStringLiteral("rstrNotExists"));
    // The replacement works on a copy because format is const. For D:/App/Data the Russian result
    // is the quoted path after "Каталог настроек", a carriage return and "не существует".
    return QString(format).replace(QStringLiteral("%s"), dataFolder) + u'\r' + notExists.toLower();
}

} // namespace

void ShowAbout(int LangId, bool OwnMessages, QWidget *parent)
{
    TAbout::LangId = LangId;
    TAbout::OwnMessages = OwnMessages;
    // The unique_ptr deletes the dialog on return, even though it may have a parent; a deleted
    // QObject removes itself from its parent.
    auto about = std::make_unique<TAbout>(parent ? parent : QApplication::activeWindow());
    about->DataFolder = QDir(win::programFolder()).filePath(QStringLiteral("Data"));
    // A plain file named Data also leads to the warning.
    if (QFileInfo(about->DataFolder).isDir()) {
        about->LoadAboutSettings();
        win::Dialogs::instance().exec(about.get());
    } else {
        ShowText(missingDataText(about->DataFolder, OwnMessages), mtWarning);
    }
}

#include "zavdialogs_p.h"

#include "dialogs.h"
#include "shell.h"

#include <QtWidgets/QApplication>

namespace ZavDialogs {

namespace {
win::MessageIcon toIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return win::MessageIcon::Information;
    case Icon::Warning: return win::MessageIcon::Warning;
    case Icon::Error: return win::MessageIcon::Error;
    case Icon::Question: return win::MessageIcon::Question;
    }
    return win::MessageIcon::None;
}
} // namespace

void message(const QString &caption, const QString &text, Icon icon)
{
    win::MessageRequest request;
    request.parent = QApplication::activeWindow();
    request.caption = caption;
    request.text = text;
    request.icon = toIcon(icon);
    win::Dialogs::instance().showMessage(request);
}

bool askYesNo(const QString &caption, const QString &text)
{
    win::MessageRequest request;
    request.parent = QApplication::activeWindow();
    request.caption = caption;
    request.text = text;
    request.icon = win::MessageIcon::Question;
    request.buttons = {win::DialogAnswer::Yes, win::DialogAnswer::No};
    request.defaultButton = win::DialogAnswer::Yes;
    return win::Dialogs::instance().showMessage(request) == win::DialogAnswer::Yes;
}

QString openFile(const QString &caption, const QString &folder)
{
    win::FileDialogRequest request;
    request.parent = QApplication::activeWindow();
    request.title = caption;
    request.folder = folder;
    return win::Dialogs::instance().openFileName(request);
}

QString chooseFolder(const QString &caption, const QString &start)
{
    return win::Dialogs::instance().existingFolder(QApplication::activeWindow(), caption, start);
}

void shellOpen(const QString &file)
{
    win::shellOpen(file);
}

} // namespace ZavDialogs

#include "dialogs.h"
#include "uDCOMConfig.h"
#include "uDCOMOptions.h"

#include <QtWidgets/QApplication>

// The load server's options applet: edits the registry options that every new task
// object of the server reads.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TamDCOMConfig applet;
    applet.AppletModuleCreate();
    QApplication::setApplicationDisplayName(applet.Caption());
    try {
        applet.AppletModuleActivate();
    } catch (const EAppletError &e) {
        win::Dialogs::instance().messageDlg(e.message(), win::MessageDlgType::Error, {win::DialogAnswer::Ok});
        return 1;
    }
    return 0;
}

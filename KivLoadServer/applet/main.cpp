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
    // No display name: the window system would add it, in English, to the dialog's
    // caption, which is in the interface language.
    try {
        applet.AppletModuleActivate();
    } catch (const EAppletError &e) {
        win::Dialogs::instance().messageDlg(e.message(), win::MessageDlgType::Error, {win::DialogAnswer::Ok});
        return 1;
    }
    return 0;
}

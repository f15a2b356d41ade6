#include "dialogs.h"
#include "uDCOMConfig.h"
#include "uDCOMOptions.h"

#include <QtWidgets/QApplication>

#include <cstdio>

// The load server's options applet: edits the registry options that every new task
// object of the server reads.
int main(int argc, char *argv[])
{
    // The help goes to the terminal that asked for it, before any window is thought of.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            const TamDCOMConfig applet;
            std::printf("%s\n\nUsage: KivLoadServerApplet\n"
                        "Opens the window of the options that every new task object of the load server\n"
                        "KivLoadServer reads, and writes them when it is closed with OK.\n",
                        applet.HelpText().toLocal8Bit().constData());
            return 0;
        }
    }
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

/*
 * Starts the host: registers the shared parts, lets TPultronStartup build the main window and runs
 * the event loop. Without a main window it exits with 0.
 */
#include "MainPultronIMPL.h"
#include "schemainstaller.h"
#include "uHostAdmin.h"
#include "uPultronFunctions.h"
#include "uStartup.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The shared forms library comes first: the host's prompts use it from the start.
    GridDialogsLoad();
    kivdb::registerDatabaseObjects();
    InstallHostAdminWindows();
    QStringList parameters = app.arguments();
    parameters.removeFirst();
    HideSecretSwitches(argc, argv);
    int result = 0;
    {
        // This block destroys the window, then the startup object, before the forms library
        // unloads.
        TPultronStartup startup;
        std::unique_ptr<TfmMain> main = startup.Start(parameters);
        if (main) {
            main->show();
            result = app.exec();
            startup.Finish();
        }
    }
    GridDialogsUnload();
    return result;
}

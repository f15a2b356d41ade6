// The host on a schema installed from nothing without the demo (the real kivdbinstall),
// in the operator's language (KIV_FORM_LANGUAGE, 25 or 9) on one engine (KIV_FORM_ENGINE):
// the schema's administrator logs in through the host's own start-up and login window
// from the program folder, and every text of the host's windows is judged (textrules.h):
// the login window, the main window, and what each of its commands opens (change of
// connection, menu editor with its pages and the windows of its commands, service list,
// settings, version lists, about box).

#include "formjudge.h"
#include "judgingdialogs.h"
#include "linkedprogramfolder.h"

#include "DMIMPL.h"
#include "MainPultronIMPL.h"
#include "ShowMenuCfgIMPL.h"
#include "uConnectDialog.h"
#include "uHostAdmin.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uShemaForm.h"
#include "uStartup.h"
#include "uZavResLib.h"

#include "schemainstaller.h"
#include "testserver.h"

#include <QtCore/QProcess>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtTest/QTest>

#include <memory>

namespace {

constexpr int Russian = 25;

QString menuText(const QMenu *menu)
{
    return menu->title().remove(u'&');
}

} // namespace

class tst_HostTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void freshSchemaAdministrator();

private:
    std::unique_ptr<kivtest::TestServer> m_server;
    std::unique_ptr<LinkedProgramFolder> m_folder;
    FormJudge m_judge{FormJudge::runLanguage()};
};

void tst_HostTexts::initTestCase()
{
    kivdb::registerDatabaseObjects();
    m_server = std::make_unique<kivtest::TestServer>(FormJudge::runEngine(), kivtest::TestServer::Empty);
    QVERIFY2(m_server->isReady(), qPrintable(m_server->failure()));
    // The installer as an owner runs it: no demo, the administrator's password from the setting.
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIV_ADMIN_PASSWORD"), m_server->adminPassword());
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(KIV_BIN_DIR "/kivdbinstall"), {QStringLiteral("--server"), m_server->server(), QStringLiteral("--schema"),
                                                                 m_server->schema(), QStringLiteral("--admin"), m_server->adminUser()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    m_folder = std::make_unique<LinkedProgramFolder>();
    ResetPultronCfg();
    GridDialogsLoad();
    InstallHostAdminWindows();
}

void tst_HostTexts::cleanupTestCase()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GridDialogsUnload();
    ResetPultronCfg();
    m_folder.reset();
    m_server.reset();
}

// The administrator of a schema installed without the demo logs in and administers the
// host; every text of the host's windows is in the operator's language.
void tst_HostTexts::freshSchemaAdministrator()
{
    JudgingDialogs dialogs(m_judge);
    int logins = 0;
    int menuEditors = 0;
    QString emptyNameRefused;
    dialogs.answer = [&](QDialog *dialog) {
        // The menu editor's pages were judged; the windows its commands open (the
        // service list's registration among them) are judged too.
        if (qobject_cast<TMenuConfig *>(dialog)) {
            ++menuEditors;
            m_judge.runCommands(dialog);
            return -1;
        }
        // The schemes dialog: a new scheme without a name is refused in the operator's
        // language (the forms library's name dialog), and the dialog stays open.
        if (auto *schemes = qobject_cast<TShemaForm *>(dialog)) {
            schemes->btnNewScheme->click();
            return -1;
        }
        if (dialog->objectName() == QStringLiteral("fmAddNewSheme")) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral("  "));
            const qsizetype before = dialogs.messages.size();
            dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            if (dialogs.messages.size() == before + 1 && dialog->result() != QDialog::Accepted)
                emptyNameRefused = dialogs.messages.last();
            return -1;
        }
        auto *login = qobject_cast<TConnectDialog *>(dialog);
        if (!login)
            return -1;
        ++logins;
        login->edPassword->setText(m_server->adminPassword());
        login->btnConnect->click();
        return dialog->result();
    };
    m_judge.setWhere(QStringLiteral("Pultron"));
    TPultronStartup startup;
    std::unique_ptr<TfmMain> main = startup.Start({QStringLiteral("/server=") + m_server->server(),
                                                   QStringLiteral("/user=") + m_server->adminUser(),
                                                   QStringLiteral("/scheme=") + m_server->schema(),
                                                   QStringLiteral("/langid=") + QString::number(FormJudge::runLanguage())});
    QVERIFY2(main, qPrintable(m_judge.takeFaults().join(u'\n')));
    QCOMPARE(logins, 1);
    // The program folder's resource module gives the host its pictures.
    QVERIFY(HZavResInst() != 0);
    QVERIFY(DM->LoggedIn);
    QVERIFY(DM->IsSysDba);
    // The administrators' commands: the settings, the menu editor, the schemas; no client
    // home to choose where the data-access layer knows none.
    for (const QAction *a : {main->acShowCnfg, main->acShemaCfg})
        QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
    QVERIFY(!main->acHomeTuning->isVisible());
    // The window takes its texts in the operator's language when it is first shown.
    main->show();
    QCoreApplication::processEvents();
    QCOMPARE(menuText(main->miFile), FormJudge::runLanguage() == Russian ? QStringLiteral("Файл") : QStringLiteral("File"));
    // The status bar on an operator's screen: no client-home panel where no client home
    // can be chosen; the server's panel shows its whole address.
    QStringList panels;
    for (const QLabel *panel : main->statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (panel->isVisible())
            panels << panel->text();
    }
    QVERIFY2(!panels.join(u'|').contains(QStringLiteral("Home")), qPrintable(panels.join(u'|')));
    QVERIFY2(panels.contains(main->StatusPanelText(1)), qPrintable(panels.join(u'|')));
    // The access configuration's name and the login are the schema's data.
    m_judge.rules().addDataValues({DM->AccessName, m_server->adminUser(), m_server->schema()});
    // The language menu names each language in that language; choosing one changes the
    // operator's language, which the check leaves as it is.
    QStringList languages;
    for (QAction *a : main->miLang->actions()) {
        languages << a->text().remove(u'&');
        a->setEnabled(false);
    }
    m_judge.rules().addDataValues(languages);
    m_judge.judgeWindow(main.get());
    m_judge.runCommands(main.get());
    QCOMPARE(logins, 2); // the change of connection logs in again
    QCOMPARE(menuEditors, 1);
    QCOMPARE(emptyNameRefused, FormJudge::runLanguage() == Russian ? QStringLiteral("Название параметров не должно быть пустым")
                                                                 : QStringLiteral("The parameter name must not be empty"));
    main.reset();
    const QStringList faults = m_judge.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(u'\n')));
}

QTEST_MAIN(tst_HostTexts)
#include "tst_hosttexts.moc"

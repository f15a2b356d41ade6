/*
 * Drives the options applet from outside, opening its real dialog under scripted answers and
 * comparing the widgets, the registry values and the settings file with what is expected. The test
 * cases go through one helper that opens the applet, hands the dialog to a lambda and closes it
 * with a chosen result, except the refusal case, which activates the applet itself. Shared state
 * is the machine registry store, pointed at a fresh temporary folder before a test and detached
 * after it, so values are written before the applet opens and read back after it closes. One case
 * goes further and starts the server program on the settings the dialog wrote.
 */
#include "PlusCheckBox.h"
#include "registry.h"
#include "scripteddialogs.h"
#include "uConfig.h"
#include "uDCOMConfig.h"
#include "uKivDCOMConstants.h"
#include "loadserveroptions.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <unistd.h>

using win::Registry;
using win::RegistryRoot;

// The private slots are what Qt Test runs. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, so the two must be renamed together.
class tst_KivLoadServerApplet : public QObject
{
    Q_OBJECT

private:
    // Made in init and deleted in cleanup, so a test may put its own files there too and need not
    // remove them.
    QTemporaryDir *m_registryDir = nullptr;

    static win::RegistryKey logKey()
    {
        return Registry(RegistryRoot::LocalMachine).openKey(KivDCOM::RegKeyLog, true);
    }
    static win::RegistryKey dbKey()
    {
        return Registry(RegistryRoot::LocalMachine).openKey(KivDCOM::RegKeyDBServer, true);
    }
    // Opens the applet and lets check run against the dialog; the dialog closes with result.
    static void runApplet(const std::function<void(TfmConfig *)> &check, int result = QDialog::Rejected)
    {
        // Must exist before the applet is activated, because it has to be in place when the dialog
        // is run. It lives until the helper returns, after the count of unused steps has been
        // checked.
        win::ScriptedDialogs dialogs;
        dialogs.runDialog([&](QDialog *d) {
            auto *form = qobject_cast<TfmConfig *>(d);
            if (!form)
                return int(QDialog::Rejected);
            // Runs while the dialog is open, so widgets can be read and changed here. A failed
            // QCOMPARE in the lambda leaves the lambda alone; the dialog still closes with the
            // given result.
            check(form);
            return result;
        });
        TamDCOMConfig applet;
        // The same order as in the program's main: create first, then activate. Activation returns
        // once the scripted step has closed the dialog, so callers can check the stored values
        // right after the helper.
        applet.AppletModuleCreate();
        applet.AppletModuleActivate();
        // Zero means the scripted step was used up, that is, the applet really opened a dialog.
        QCOMPARE(dialogs.remaining(), 0);
    }

private slots:
    void init()
    {
        m_registryDir = new QTemporaryDir;
        // Has to come before a test touches a key, since the key helpers and the applet both go to
        // the LocalMachine root.
        Registry::setStoreFolder(RegistryRoot::LocalMachine, m_registryDir->path());
    }
    void cleanup()
    {
        // The root is turned away from the temporary folder before that folder is deleted.
        Registry::setStoreFolder(RegistryRoot::LocalMachine, QString());
        delete m_registryDir;
    }

    // The dialog is accepted untouched, so the values found afterwards are the defaults it showed.
    // Index 0 in both language lists stands for id 9, hence English texts in the dialog and 9 in
    // Lang and ILang.
    void emptyRegistryShowsDefaultsAndOkWritesAll()
    {
        runApplet([](TfmConfig *f) {
            QCOMPARE(f->edServerName->text(), LoadServerOptions::defaultServerName());
            QCOMPARE(f->edShema->text(), QStringLiteral("KIV"));
            for (TPlusCheckBox *b : {f->pchLog, f->pchCallMethod, f->pchEntryParams, f->pchInternalParams,
                                     f->pchOptionParams, f->pchExitParams})
                QVERIFY(b->Checked());
            QVERIFY(!f->pchArc->Checked());
            QCOMPARE(f->cbArcPeriod->currentText(), QStringLiteral("week"));
            QCOMPARE(f->cbLogLang->currentIndex(), 0);
            QCOMPARE(f->cbifaceLang->currentIndex(), 0);
            QCOMPARE(f->windowTitle(), QStringLiteral("KIV server settings"));
        }, QDialog::Accepted);
        const win::RegistryKey db = dbKey();
        QCOMPARE(db.readString(QStringLiteral("ServerName")), LoadServerOptions::defaultServerName());
        QCOMPARE(db.readString(QStringLiteral("Shema")), QStringLiteral("KIV"));
        const win::RegistryKey log = logKey();
        // Six switches, Archive, ArcPeriod, Lang and ILang make ten; a value added to or dropped
        // from the log key shows up here.
        QCOMPARE(log.valueNames().size(), 10);
        // The fallback 7 differs from the expected numbers, so a value that was not written cannot
        // pass for a 0, 1 or 9.
        for (const char *name : {"Log", "CallMethod", "EntryParams", "InternalParams", "OptionParams", "ExitParams"})
            QCOMPARE(log.readInteger(QLatin1String(name), 7), 1u);
        QCOMPARE(log.readInteger(QStringLiteral("Archive"), 7), 0u);
        QCOMPARE(log.readInteger(QStringLiteral("ArcPeriod"), 7), 0u);
        QCOMPARE(log.readInteger(QStringLiteral("Lang"), 7), 9u);
        QCOMPARE(log.readInteger(QStringLiteral("ILang"), 7), 9u);
    }

    void cancelWritesNothing()
    {
        // The text is changed first, so there is something that would be lost or written; the
        // helper then closes with its default result, Rejected.
        runApplet([](TfmConfig *f) { f->edServerName->setText(QStringLiteral("OTHER")); });
        QVERIFY(!dbKey().valueExists(QStringLiteral("ServerName")));
        QVERIFY(!logKey().valueExists(QStringLiteral("Lang")));
    }

    void languagesFromRegistry_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("ilang");
        QTest::addColumn<int>("logIndex");
        QTest::addColumn<int>("ifaceIndex");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<QString>("weekText");
        // Log language 25 sits at index 2 and interface language 12 at index 1 of the language
        // list; the texts follow the interface language, hence French.
        QTest::newRow("Russian log, French texts") << 25 << 12 << 2 << 1 << "Enregistrer" << "1 semaine";
        // For the unlisted id 7 the two lookups part ways: the combo box falls back to index 0,
        // while the texts fall back to Russian.
        QTest::newRow("unknown interface language: first item, Russian texts") << 9 << 7 << 0 << 0 << "Сохранить" << "неделя";
        QTest::newRow("Spanish both") << 10 << 10 << 3 << 3 << "Guardar" << "1 semana";
        QTest::newRow("unknown log language: first item") << 99 << 25 << 0 << 2 << "Сохранить" << "неделя";
    }
    void languagesFromRegistry()
    {
        QFETCH(int, lang);
        QFETCH(int, ilang);
        QFETCH(int, logIndex);
        QFETCH(int, ifaceIndex);
        QFETCH(QString, okText);
        QFETCH(QString, weekText);
        // Written before the applet opens, because the dialog takes its starting languages from
        // the registry.
        logKey().writeInteger(QStringLiteral("Lang"), quint32(lang));
        logKey().writeInteger(QStringLiteral("ILang"), quint32(ilang));
        runApplet([&](TfmConfig *f) {
            QCOMPARE(f->cbLogLang->currentIndex(), logIndex);
            QCOMPARE(f->cbifaceLang->currentIndex(), ifaceIndex);
            QCOMPARE(f->btnOK->text(), okText);
            QCOMPARE(f->cbArcPeriod->itemText(0), weekText);
        });
    }

    void switchingInterfaceLanguageKeepsSelections()
    {
        logKey().writeInteger(QStringLiteral("ArcPeriod"), 2);
        logKey().writeInteger(QStringLiteral("Lang"), 25);
        runApplet([](TfmConfig *f) {
            // Index 3 is language id 10, Spanish. The handler is called by hand after the index is
            // set, so the check does not hang on how the combo box signal is wired.
            f->cbifaceLang->setCurrentIndex(3);
            f->cbifaceLangChange();
            QCOMPARE(f->windowTitle(), QStringLiteral("Configuracion del servidor KIV"));
            // Changing the language replaces the item texts, and the chosen positions must survive
            // that: period 2 now reads Mes, and log language 25, still at index 2, reads Ruso.
            QCOMPARE(f->cbArcPeriod->currentIndex(), 2);
            QCOMPARE(f->cbArcPeriod->currentText(), QStringLiteral("Mes"));
            QCOMPARE(f->cbLogLang->currentText(), QStringLiteral("Ruso"));
            QCOMPARE(f->cbifaceLang->currentText(), QStringLiteral("Castellano"));
        }, QDialog::Accepted);
        // What is stored are ids and positions, not texts, so ArcPeriod and Lang come back
        // unchanged and ILang alone takes the new id.
        QCOMPARE(logKey().readInteger(QStringLiteral("ILang")), 10u);
        QCOMPARE(logKey().readInteger(QStringLiteral("Lang")), 25u);
        QCOMPARE(logKey().readInteger(QStringLiteral("ArcPeriod")), 2u);
    }

    void enablingRules_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("switchesEnabled");
        QTest::addColumn<bool>("periodEnabled");
        // Archive is checked here while logging is off: the period must be disabled all the same,
        // as it needs both switches on.
        QTest::newRow("log off") << false << true << false << false;
        QTest::newRow("log on, archive off") << true << false << true << false;
        QTest::newRow("log on, archive on") << true << true << true << true;
    }
    void enablingRules()
    {
        QFETCH(bool, log);
        QFETCH(bool, archive);
        QFETCH(bool, switchesEnabled);
        QFETCH(bool, periodEnabled);
        runApplet([&](TfmConfig *f) {
            // Start from the opposite state so that each click has something to change.
            f->pchArc->SetChecked(archive);
            f->pchLog->SetChecked(!log);
            f->pchLog->SetChecked(log);
            for (QWidget *w : std::initializer_list<QWidget *>{f->pchCallMethod, f->pchEntryParams, f->pchInternalParams,
                                                              f->pchOptionParams, f->pchExitParams, f->pchArc})
                QCOMPARE(w->isEnabled(), switchesEnabled);
            QCOMPARE(f->cbLogLang->isEnabled(), log);
            QCOMPARE(f->cbArcPeriod->isEnabled(), periodEnabled);
            // These two stay usable in every row; with the Log box disabled, logging could not be
            // turned on again.
            QVERIFY(f->pchLog->isEnabled());
            QVERIFY(f->cbifaceLang->isEnabled());
        });
    }

    void saveConfigurationWritesBeforeExport()
    {
        const QString file = m_registryDir->filePath(QStringLiteral("kiv.reg"));
        runApplet([&](TfmConfig *f) {
            // A text that is not in the registry yet, so finding it there and in the file proves
            // that the shown values were stored before the export read them.
            f->edServerName->setText(QStringLiteral("SRV_SHOWN"));
            // A second script, nested in the one that runs the settings dialog, answers the file
            // dialog opened by the button.
            win::ScriptedDialogs inner;
            inner.answerSaveFile(file);
            f->btnExportRegKeyClick();
            QCOMPARE(inner.remaining(), 0);
            QCOMPARE(inner.fileRequests().value(0).title, QStringLiteral("Save KIV Load Server Settings in File"));
            QCOMPARE(f->result(), 0); // saving leaves the dialog open
        });
        // Saved although the dialog was cancelled afterwards.
        QCOMPARE(dbKey().readString(QStringLiteral("ServerName")), QStringLiteral("SRV_SHOWN"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The exported file is decoded as UTF-16 little endian; read as 8-bit text, the searches
        // below would not match.
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString text = utf16(f.readAll());
        QVERIFY(text.contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\KIV\\DCOM\\DBServer]")));
        QVERIFY(text.contains(QStringLiteral("\"ServerName\"=\"SRV_SHOWN\"")));
    }

    void saveConfigurationCancelledWritesNothing()
    {
        runApplet([](TfmConfig *f) {
            win::ScriptedDialogs inner;
            // An empty file name plays the user who cancels the file dialog. The button must then
            // leave the registry alone, although it otherwise writes before exporting.
            inner.answerSaveFile(QString());
            f->btnExportRegKeyClick();
            QCOMPARE(inner.remaining(), 0);
        });
        QVERIFY(!dbKey().valueExists(QStringLiteral("ServerName")));
    }

    // OK writes where agents reach the server into the server's settings file, keeping
    // the account and limits written there; the server program started on that file
    // listens as written, and first empties the task files a previous run left.
    void okWritesTheServersSettingsFile()
    {
        const QString file = LoadServerSettings::defaultFileName();
        LoadServerSettings account;
        // These three values are not set through the dialog, and must still be there after OK has
        // rewritten the file.
        account.dbUser = QStringLiteral("LDR_AGENTS");
        account.dbPassword = QStringLiteral("not shown");
        account.sessions = 3;
        account.write(file);
        quint16 port = 0;
        {
            // Listening without a port number lets the system pick a free one. The block ends the
            // probe's life and so releases the port for the server started below.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        const QString fixtures = QStringLiteral(KIV_SOURCE_DIR "/platform/com/tests/fixtures/");
        runApplet([&](TfmConfig *f) {
            // Address and port were left at their defaults in the file written above, so the
            // dialog shows those.
            QCOMPARE(f->edAddress->text(), QStringLiteral("127.0.0.1"));
            QCOMPARE(f->edPort->text(), QStringLiteral("8091"));
            QVERIFY(f->edTlsCertificate->text().isEmpty());
            QCOMPARE(f->laTlsCertificate->text(), QStringLiteral("TLS certificate (PEM)"));
            f->edPort->setText(QString::number(port));
            f->edTlsCertificate->setText(fixtures + QStringLiteral("server.pem"));
            f->edTlsKey->setText(fixtures + QStringLiteral("server.key"));
        }, QDialog::Accepted);
        const LoadServerSettings written = LoadServerSettings::read(file);
        QCOMPARE(written.listenAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(written.port, int(port));
        QCOMPARE(written.tlsCertificate, fixtures + QStringLiteral("server.pem"));
        QCOMPARE(written.tlsKey, fixtures + QStringLiteral("server.key"));
        QCOMPARE(written.dbUser, QStringLiteral("LDR_AGENTS"));
        QCOMPARE(written.dbPassword, QStringLiteral("not shown"));
        QCOMPARE(written.sessions, 3);

        // The program in a folder of its own, with a previous run's task files.
        QTemporaryDir programDir;
        const QString program = programDir.filePath(QStringLiteral("KivLoadServer"));
        QVERIFY(QFile::copy(QStringLiteral(KIV_BIN_DIR "/KivLoadServer"), program));
        const QStringList leftovers{QStringLiteral("TaskData/TaskData_17.xml"),
                                    QStringLiteral("FilesData/TaskData_17_TaskFile_3.flb"),
                                    QStringLiteral("TaskList/TaskList_1001_KivPay.txt")};
        for (const QString &left : leftovers) {
            QVERIFY(QDir(programDir.path()).mkpath(QFileInfo(left).path()));
            QFile f(programDir.filePath(left));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when f goes out of scope at the end of the pass, so the leftovers
            // are complete on disk before the server starts.
            f.write("left by a run that ended");
        }
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The store folder set in init holds for this process; the server is a separate one and
        // learns the folder from its environment.
        env.insert(QStringLiteral("KIV_REGISTRY_DIR"), m_registryDir->path());
        // An inherited value would otherwise reach the server and could lead it to another
        // settings file than the one just written.
        env.remove(QStringLiteral("KIV_LOADSERVER_SETTINGS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        server.setProcessEnvironment(env);
        server.start(program, {});
        const QByteArray expected = QStringLiteral("listening on 127.0.0.1:%1 (TLS)").arg(port).toUtf8();
        QByteArray out;
        const QDeadlineTimer deadline(60000);
        // Stops at the expected text, after 60 seconds in total, or when the server has ended.
        // Output is gathered in out because the line may arrive in pieces.
        while (!out.contains(expected) && !deadline.hasExpired() && server.state() != QProcess::NotRunning) {
            server.waitForReadyRead(int(deadline.remainingTime()));
            out += server.readAllStandardOutput();
        }
        // Killing gives the server no chance to tidy up on exit, so the missing leftovers checked
        // below were removed while it was starting or running.
        server.kill();
        server.waitForFinished(10000);
        QVERIFY2(out.contains(expected), out.constData());
        for (const QString &left : leftovers)
            QVERIFY2(!QFile::exists(programDir.filePath(left)), qPrintable(left));
    }

    // The store folder of the machine is made when it is missing: the applet says where it
    // reads and writes the machine's options and the load server's settings.
    void saysWhereTheMachineOptionsAre()
    {
        QTemporaryFile said;
        QVERIFY(said.open());
        // Text still buffered goes to the real stderr first; the second flush does the same for
        // the applet's text before the descriptor is put back.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(said.handle(), STDERR_FILENO);
        // The dialog is opened and cancelled with no checks: the message has to come without
        // anything being saved.
        runApplet([](TfmConfig *) {});
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // The applet's output left the file position at its end, so it is rewound before reading.
        said.seek(0);
        const QString text = QString::fromLocal8Bit(said.readAll());
        QVERIFY2(text.contains(m_registryDir->path()), qPrintable(text));
        QVERIFY2(text.contains(LoadServerSettings::defaultFileName()), qPrintable(text));
    }

    void unopenableOptionsRefuseToOpen()
    {
        // A store folder that is a file cannot hold the keys.
        const QString blocker = m_registryDir->filePath(QStringLiteral("blocker"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement; the file itself stays as the obstacle.
        QFile(blocker).open(QIODevice::WriteOnly);
        Registry::setStoreFolder(RegistryRoot::LocalMachine, blocker + QStringLiteral("/store"));
        win::ScriptedDialogs dialogs; // no step: a dialog would fail the test
        TamDCOMConfig applet;
        applet.AppletModuleCreate();
        try {
            applet.AppletModuleActivate();
            QFAIL("the applet opened without its options");
        } catch (const EAppletError &e) {
            // The applet reports the failure by exception and leaves showing it to the caller, as
            // main does. The start of the message is compared, so the detail after it may vary.
            QVERIFY(e.message().startsWith(QStringLiteral("Ошибка инициализации настроек сервера KIV!")));
        }
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(tst_KivLoadServerApplet)
#include "tst_KivLoadServerApplet.moc"

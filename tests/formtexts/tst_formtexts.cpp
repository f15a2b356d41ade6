// Every form in the operator's language. Each service module of the program folder is
// loaded as the host loads it, on the demo database, with the operator working in the
// language the run is for (KIV_FORM_LANGUAGE: 25 Russian, the default, or 9 English);
// each service's main form is opened, and every command of it is run, so that the
// dialogs of the module and of the libraries it uses (the shared forms library, the
// pickers) open in turn. Every text a window shows is judged (textrules.h); a fault
// names the module, the window and the control. Questions are answered No or Cancel
// and every dialog is closed unchanged, so nothing is written.

#include "formjudge.h"
#include "judgingdialogs.h"
#include "linkedprogramfolder.h"

#include "operatorserver.h"
#include "servicemodule.h"
#include "testhost.h"

#include "DorvalexInterface.h"
#include "uHostHandshake.h"
#include "uLanguagesDM.h"

#include "inifile.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

#include <memory>

class tst_FormTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceForms_data();
    void serviceForms();
    void traceOptions();

private:
    std::unique_ptr<LinkedProgramFolder> m_folder;
    std::unique_ptr<OperatorServer> m_server;
    std::unique_ptr<TestHost> m_host;
    FormJudge m_judge{FormJudge::runLanguage()};
    JudgingDialogs m_dialogs{m_judge};
    TestCallback m_callback;
    std::vector<std::unique_ptr<ServiceModule>> m_modules;
};

void tst_FormTexts::initTestCase()
{
    m_folder = std::make_unique<LinkedProgramFolder>();
    m_server = std::make_unique<OperatorServer>(FormJudge::runEngine(), ServiceEnvOptions{.language = FormJudge::runLanguage()});
    QVERIFY2(m_server->server.isReady(), qPrintable(m_server->server.failure()));
    const QStringList data = TextRules::demoDataValues();
    QVERIFY2(data.size() > 100, "the demo data's values were not found");
    m_judge.rules().addDataValues(data);
    // The test operators' access group is the database's name too.
    m_judge.rules().addDataValues({kivtest::TestServer::OperatorGroupName});
    // The modules keep the host's answers, session and schema for as long as they are
    // loaded, so the host's side lives for the whole run, as the host's does.
    m_host = std::make_unique<TestHost>();
    m_host->setConnection(m_server->server.schema(), m_server->session.get());
}

void tst_FormTexts::cleanupTestCase()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_host.reset();
    m_server.reset();
    m_folder.reset();
}

void tst_FormTexts::serviceForms_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("guid");
    const QDir bin(QStringLiteral(KIV_BIN_DIR));
    for (const QString &file : bin.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(3);
        if (name.startsWith(QLatin1String("Fixture")))
            continue; // the framework's test module
        auto module = std::make_unique<ServiceModule>();
        if (!module->load(name).isEmpty())
            continue; // not a service module
        const auto list = module->resolve<GetServiceListFn>("GetServiceList")();
        for (int i = 0; list && list[i]; ++i) {
            const QString guid = QString::fromUtf16(list[i]);
            QTest::newRow(qPrintable(name + u' ' + guid)) << name << guid;
        }
        m_modules.push_back(std::move(module));
    }
}

void tst_FormTexts::serviceForms()
{
    QFETCH(QString, module);
    QFETCH(QString, guid);
    m_judge.takeFaults();
    ServiceModule service(module);
    const auto init = service.resolve<InitServiceFormFn>("InitServiceForm");
    QVERIFY(init);
    // Every right of the service, as the host hands them: "1", then one mark per right.
    int rights = 0;
    if (const auto access = service.resolve<GetAccessListFn>("GetAccessList")) {
        const TServiceAccess *list = access(reinterpret_cast<const char16_t *>(guid.utf16()));
        while (list && list[rights].ID > 0)
            ++rights;
    }
    const QString accessMode = QStringLiteral("1").repeated(rights + 1);
    QPointer<QWidget> form;
    try {
        form = init(reinterpret_cast<const char16_t *>(guid.utf16()), accessMode, &m_callback);
    } catch (const std::exception &e) {
        QFAIL(qPrintable(QStringLiteral("%1: the main form was not created: %2").arg(module, QString::fromUtf8(e.what()))));
    }
    QVERIFY2(form, qPrintable(module + QStringLiteral(": no main form")));
    if (auto *dorvalex = qobject_cast<IDorvalex *>(form.data())) {
        dorvalex->SetSession(m_server->session.get());
        dorvalex->SetShema(reinterpret_cast<const char16_t *>(m_server->server.schema().utf16()));
    }
    form->show();
    QCoreApplication::processEvents();
    m_judge.setWhere(module);
    // The host gives the main form its caption: the menu item's name, translated.
    form->setWindowTitle(QString());
    m_judge.judgeWindow(form);
    m_judge.runCommands(form);
    if (form)
        delete form.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList faults = m_judge.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(u'\n')));
}

// The debug options a form opens from the program folder's TraceOpts library, with the
// windows its buttons open (the trace flags, the versions), under the operator's language.
void tst_FormTexts::traceOptions()
{
    m_judge.takeFaults();
    m_judge.setWhere(QStringLiteral("TraceOpts"));
    TLanguagesDM languages(nullptr, m_server->server.schema(), m_server->session.get());
    // The options open where the program folder's settings allow debugging.
    rtl::IniFile(QDir(win::programFolder()).filePath(QStringLiteral("Settings.ini")))
        .writeBool(QStringLiteral("TRACEOPTS_SETTINGS"), QStringLiteral("CAN"), true);
    QLibrary library(QDir(QStringLiteral(KIV_BIN_DIR)).filePath(QStringLiteral("TraceOpts.so")));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    const auto options = reinterpret_cast<bool (*)(qint32 *)>(library.resolve("_CnfDebugOptionsExt"));
    QVERIFY(options);
    // The trace flags are listed by their names, which are not translated.
    m_judge.rules().addDataValues({QStringLiteral("Prepare"), QStringLiteral("Execute"), QStringLiteral("Fetch"),
                                   QStringLiteral("Stmt"), QStringLiteral("Connect"), QStringLiteral("Transact"),
                                   QStringLiteral("Blob"), QStringLiteral("Service"), QStringLiteral("Misc"),
                                   QStringLiteral("Params")});
    int opened = 0;
    m_dialogs.answer = [&](QDialog *dialog) {
        if (opened++ > 0)
            return -1; // the windows it opens: judged and closed
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            const QString text = button->text().trimmed();
            if (!button->isDefault() && text != QStringLiteral("Отмена") && text != QLatin1String("Cancel"))
                button->click();
        }
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_I, Qt::ControlModifier);
        return -1;
    };
    qint32 value = 0;
    options(&value);
    m_dialogs.answer = nullptr;
    QVERIFY2(opened >= 3, qPrintable(QStringLiteral("%1 windows opened").arg(opened)));
    const QStringList faults = m_judge.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(u'\n')));
}

QTEST_MAIN(tst_FormTexts)
#include "tst_formtexts.moc"

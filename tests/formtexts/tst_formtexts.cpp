// Every form in the operator's language. Each service module of the program folder is
// loaded as the host loads it, on the demo database, with the operator working in the
// language the run is for (KIV_FORM_LANGUAGE: 25 Russian, the default, or 9 English);
// each service's main form is opened, and every command of it is run, so that the
// dialogs of the module and of the libraries it uses (the shared forms library, the
// pickers) open in turn. Every text a window shows is judged (textrules.h); a fault
// names the module, the window and the control. Questions are answered No or Cancel
// and every dialog is closed unchanged, so nothing is written.

#include "formtextwalker.h"
#include "textrules.h"

#include "operatorserver.h"
#include "servicemodule.h"
#include "testhost.h"

#include "DorvalexInterface.h"
#include "uHostHandshake.h"

#include "dialogs.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtTest/QTest>

#include <memory>

namespace {

constexpr int English = 9;

int formLanguage()
{
    bool ok = false;
    const int language = qEnvironmentVariableIntValue("KIV_FORM_LANGUAGE", &ok);
    return ok ? language : RussianLanguage;
}

QString formEngine()
{
    const QString engine = qEnvironmentVariable("KIV_FORM_ENGINE");
    return engine.isEmpty() ? kivtest::engines().constFirst() : engine;
}

// A window's name in a fault: its class and object name.
QString windowName(const QWidget *w)
{
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    return w->objectName().isEmpty() || w->objectName() == cls ? cls : cls + u'(' + w->objectName() + u')';
}

// The form texts of the demo data's values, as the installer's SQL files hold them.
QStringList demoDataValues()
{
    QStringList values;
    for (const QString &folder : {QStringLiteral(":/kivdb/demo"), QStringLiteral(":/kivdb/schema")}) {
        for (QDirIterator it(folder, {QStringLiteral("*.sql")}, QDir::Files); it.hasNext();) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                values << TextRules::literalsOf(QString::fromUtf8(file.readAll()));
        }
    }
    return values;
}

// The program folder of the run: the built one, seen through links, so that the
// operator's layout files the forms write stay out of it.
class LinkedProgramFolder
{
public:
    LinkedProgramFolder()
    {
        const QDir bin(QStringLiteral(KIV_BIN_DIR));
        for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (!entry.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) || entry.startsWith(QLatin1String("GridDialogs_")))
                QFile::link(bin.filePath(entry), m_dir.filePath(entry));
        }
        win::setProgramFolder(m_dir.path());
    }
    ~LinkedProgramFolder() { win::setProgramFolder(QString()); }

private:
    QTemporaryDir m_dir;
};

// The dialog seam of the run: every dialog is shown, judged and closed unchanged.
class JudgingDialogs : public win::Dialogs
{
public:
    std::function<void(QWidget *)> judge;
    std::function<void(const QString &where, const QString &text)> judgeText;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override
    {
        judgeText(QStringLiteral("message box"), request.caption);
        // The database's error texts are not the system's texts.
        if (!request.text.contains(QLatin1String("ORA-")))
            judgeText(QStringLiteral("message box"), request.text);
        for (win::DialogAnswer answer : {win::DialogAnswer::No, win::DialogAnswer::Cancel, win::DialogAnswer::Ok}) {
            if (request.buttons.contains(answer))
                return answer;
        }
        return request.buttons.isEmpty() ? win::DialogAnswer::Cancel : request.buttons.constFirst();
    }
    QString openFileName(const win::FileDialogRequest &request) override
    {
        judgeText(QStringLiteral("file dialog"), request.title);
        return {};
    }
    QString saveFileName(const win::FileDialogRequest &request) override
    {
        judgeText(QStringLiteral("file dialog"), request.title);
        return {};
    }
    QString existingFolder(QWidget *, const QString &title, const QString &) override
    {
        judgeText(QStringLiteral("folder dialog"), title);
        return {};
    }
    bool inputQuery(QWidget *, const QString &caption, const QString &prompt, QString &) override
    {
        judgeText(QStringLiteral("input dialog"), caption);
        judgeText(QStringLiteral("input dialog"), prompt);
        return false;
    }
    int exec(QDialog *dialog) override
    {
        if (!dialog)
            return QDialog::Rejected;
        dialog->show();
        QCoreApplication::processEvents();
        judge(dialog);
        dialog->hide();
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
};

// Commands that end the form rather than show something.
bool closesForm(const QAction *action)
{
    const QString name = action->objectName().toLower();
    for (const char *word : {"close", "exit", "esc", "okbtn", "quit"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

class tst_FormTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void serviceForms_data();
    void serviceForms();

private:
    void judgeWindow(QWidget *window);
    void judgeText(const QString &control, const QString &text);
    void runCommands(QWidget *form);

    std::unique_ptr<LinkedProgramFolder> m_folder;
    std::unique_ptr<OperatorServer> m_server;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<TextRules> m_rules;
    JudgingDialogs m_dialogs;
    TestCallback m_callback;
    std::vector<std::unique_ptr<ServiceModule>> m_modules;
    QString m_where; // module and window being judged
    QStringList m_faults;
};

void tst_FormTexts::initTestCase()
{
    m_folder = std::make_unique<LinkedProgramFolder>();
    m_server = std::make_unique<OperatorServer>(formEngine(), ServiceEnvOptions{.language = formLanguage()});
    QVERIFY2(m_server->server.isReady(), qPrintable(m_server->server.failure()));
    m_rules = std::make_unique<TextRules>(formLanguage());
    const QStringList data = demoDataValues();
    QVERIFY2(data.size() > 100, "the demo data's values were not found");
    m_rules->addDataValues(data);
    // The modules keep the host's answers, session and schema for as long as they are
    // loaded, so the host's side lives for the whole run, as the host's does.
    m_host = std::make_unique<TestHost>();
    m_host->setConnection(m_server->server.schema(), m_server->session.get());
    m_dialogs.judge = [this](QWidget *w) { judgeWindow(w); };
    m_dialogs.judgeText = [this](const QString &where, const QString &text) { judgeText(where, text); };
    win::Dialogs::setInstance(&m_dialogs);
}

void tst_FormTexts::cleanupTestCase()
{
    win::Dialogs::setInstance(nullptr);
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
    m_faults.clear();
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
    m_where = module;
    // The host gives the main form its caption: the menu item's name, translated.
    form->setWindowTitle(QString());
    judgeWindow(form);
    runCommands(form);
    if (form)
        delete form.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_faults.removeDuplicates();
    QVERIFY2(m_faults.isEmpty(), qPrintable(QStringLiteral("\n") + m_faults.join(u'\n')));
}

void tst_FormTexts::judgeWindow(QWidget *window)
{
    const QString saved = m_where;
    m_where = saved.section(u'/', 0, 0) + u'/' + windowName(window);
    for (const FormText &t : visibleTexts(window))
        judgeText(t.control, t.text);
    m_where = saved;
}

void tst_FormTexts::judgeText(const QString &control, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString fault = m_rules->fault(text);
    if (!fault.isEmpty())
        m_faults << QStringLiteral("%1/%2: \"%3\": %4").arg(m_where, control, text, fault);
}

// Runs every command of the form once; the windows a command opens are judged by the
// dialog seam (modal ones) or here (the others), then closed.
void tst_FormTexts::runCommands(QWidget *form)
{
    const QList<QAction *> actions = form->findChildren<QAction *>();
    for (const QPointer<QAction> action : actions) {
        if (!form || !action || !action->isEnabled() || action->menu() || closesForm(action))
            continue;
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        const QString saved = m_where;
        m_where = saved + QStringLiteral(" (") + action->objectName() + u')';
        try {
            action->trigger();
        } catch (const std::exception &e) {
            qInfo("%s: %s", qPrintable(m_where), e.what());
        }
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == form)
                continue;
            judgeWindow(w);
            w->close();
        }
        m_where = saved;
    }
}

QTEST_MAIN(tst_FormTexts)
#include "tst_formtexts.moc"

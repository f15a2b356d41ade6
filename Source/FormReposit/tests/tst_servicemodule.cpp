// The framework as the host meets it: a service module (a shared library built on the
// framework) is loaded into a test host that answers the handshake; its main form
// receives the session and schema, answers IDorvalex, applies its access string,
// translates its texts through the language package, runs the host's commands through
// the shared forms library binding and commits the shared session when it closes.

#include "support/formfixture.h"
#include "support/testhost.h"

#include "DorvalexInterface.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtTest/QTest>

namespace {

using InitServiceFormProc = QWidget *(*)(const char16_t *GUID, const QString &AccessMode, TICallback *Callback);
const char16_t ServiceId[] = u"{6B1C9C1E-0000-4000-8000-0000000000F1}";

QString textOf(const QWidget *form, const char *name)
{
    if (auto *label = form->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *button = form->findChild<QPushButton *>(QLatin1String(name)))
        return button->text();
    return QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

} // namespace

class tst_ServiceModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void openWorkAndClose();
    void accessString_data();
    void accessString();
    void commandsWithoutTheFormsLibrary_data();
    void commandsWithoutTheFormsLibrary();
    void refusedHost();

private:
    QWidget *open(const QString &accessMode);

    QLibrary m_module;
    InitServiceFormProc m_init = nullptr;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TestHost> m_host;
    TestCallback m_callback;
};

void tst_ServiceModule::initTestCase()
{
    m_module.setFileName(QDir(QStringLiteral(KIV_TEST_MODULE_DIR)).filePath(QStringLiteral("FixtureService.so")));
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    m_init = reinterpret_cast<InitServiceFormProc>(m_module.resolve("InitServiceForm"));
    QVERIFY(m_init);

    // The module keeps the host's answers, session and schema text for as long as it is
    // loaded, so the host's side lives for the whole run, as the host's does.
    m_fixture = std::make_unique<FormFixture>(9);
    ReleaseTranslationModule(); // the module makes its own
    FakeLanguage &language = FakeLanguage::instance();
    language.russian = {{QStringLiteral("Позиции"), QStringLiteral("Items")},
                        {QStringLiteral("Выход"), QStringLiteral("Exit")},
                        {QStringLiteral("Некорректный список прав доступа"), QStringLiteral("Invalid access list")}};
    language.latin = {{QStringLiteral("Dobavit"), QStringLiteral("Add")},
                      {QStringLiteral("Terminaly"), QStringLiteral("Terminals")},
                      {QStringLiteral("Spisok"), QStringLiteral("List")}};
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (1, 'A')"));
    session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (2, 'B')"));
    session.commit();
    m_host = std::make_unique<TestHost>();
    m_host->setConnection(m_fixture->schema(), &session);
}

void tst_ServiceModule::init()
{
    m_callback = TestCallback();
}

void tst_ServiceModule::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ServiceModule::cleanupTestCase()
{
    m_host.reset();
    m_fixture.reset();
}

QWidget *tst_ServiceModule::open(const QString &accessMode)
{
    QWidget *form = m_init(ServiceId, accessMode, &m_callback);
    if (!form)
        return nullptr;
    // What the host does next: hand over session and schema, then show the form.
    IDorvalex *intf = qobject_cast<IDorvalex *>(form);
    if (!intf)
        return form;
    intf->SetSession(&m_fixture->session());
    intf->SetShema(reinterpret_cast<const char16_t *>(m_fixture->schema().utf16()));
    form->show();
    return form;
}

void tst_ServiceModule::openWorkAndClose()
{
    QPointer<QWidget> form = open(QStringLiteral("111"));
    QVERIFY(form);
    QVERIFY(qobject_cast<IDorvalex *>(form.data()));
    QCOMPARE(m_host->lastConnectAnswer, HOST_ANSWER_OK);

    // Texts set in code, texts from the form description, and a text with no translation.
    QCOMPARE(textOf(form, "lblTitle"), QStringLiteral("Items"));
    QCOMPARE(textOf(form, "OkBtn"), QStringLiteral("Exit"));
    QCOMPARE(textOf(form, "btnAdd"), QStringLiteral("Add"));
    QCOMPARE(textOf(form, "lblList"), QStringLiteral("Terminals List"));
    QCOMPARE(textOf(form, "lblMissing"), QStringLiteral("?Без перевода"));
    // The host sets the caption; the form leaves it untranslated.
    QCOMPARE(form->windowTitle(), QStringLiteral("Fixture"));
    // Each text went to the package once, although the form asked twice for "Позиции".
    QCOMPARE(FakeLanguage::instance().askedRussian.count(QStringLiteral("Позиции")), 1);

    // The grid shows the query on the host's session.
    auto *grid = form->findChild<QTableView *>(QStringLiteral("grdItems"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 2);

    // Work of the service, then close: the shared session is committed.
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (3, 'C')"));
    QVERIFY(session.hasPendingChanges());
    form->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    QVERIFY(!session.hasPendingChanges());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
    QCOMPARE(m_callback.commands, QList<int>{1});
    QCOMPARE(m_callback.guids, QStringList{QString::fromUtf16(ServiceId)});
}

void tst_ServiceModule::accessString_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("addEnabled");
    QTest::addColumn<bool>("deleteShown");
    QTest::newRow("all") << "111" << true << true << true;
    QTest::newRow("add only") << "110" << true << true << false;
    QTest::newRow("delete only") << "101" << true << false << true;
    QTest::newRow("too short") << "11" << false << false << false;
    QTest::newRow("too long") << "1111" << false << false << false;
}

void tst_ServiceModule::accessString()
{
    QFETCH(QString, mode);
    QFETCH(bool, opens);
    QFETCH(bool, addEnabled);
    QFETCH(bool, deleteShown);
    QString error;
    QWidget *form = nullptr;
    try {
        form = open(mode);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(form != nullptr, opens);
    if (!opens) {
        // Translated where the package knows the text, marked where it does not.
        QCOMPARE(error, QStringLiteral("Invalid access list\r\n?Выполните процедуру перерегистрации сервиса"));
        return;
    }
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("btnAdd"))->isEnabled(), addEnabled);
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("btnDelete"))->isVisible(), deleteShown);
    form->close();
}

void tst_ServiceModule::commandsWithoutTheFormsLibrary_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("find") << 0;
    QTest::newRow("sort") << 1;
    QTest::newRow("filter") << 2;
    QTest::newRow("report") << 3;
}

void tst_ServiceModule::commandsWithoutTheFormsLibrary()
{
    QFETCH(int, command);
    // The library is looked for beside the running program.
    const QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("GridDialogs.so"));
    if (QFileInfo::exists(library))
        QSKIP("The shared forms library is built here; its dialogs are tested with it.");
    QPointer<QWidget> form = open(QStringLiteral("111"));
    QVERIFY(form);
    IDorvalex *intf = qobject_cast<IDorvalex *>(form.data());
    auto *grid = form->findChild<QTableView *>(QStringLiteral("grdItems"));
    QApplication::setActiveWindow(form);
    grid->setFocus();
    QCOMPARE(form->focusWidget(), grid);

    QString error;
    try {
        switch (command) {
        case 0: intf->Find(); break;
        case 1: intf->Sort(); break;
        case 2: intf->Filter(); break;
        default: intf->Report(); break;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, QStringLiteral("uGridDialogsInt.LoadLib: \"%1\" library is not found").arg(library));
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    form->close();
}

void tst_ServiceModule::refusedHost()
{
    // A module keeps its first answers until it unloads: a second copy of the module,
    // under another file name, meets a host that is too old.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("FixtureServiceOld.so"));
    QVERIFY(QFile::copy(m_module.fileName(), copy));
    QLibrary oldModule(copy);
    QVERIFY2(oldModule.load(), qPrintable(oldModule.errorString()));
    auto init = reinterpret_cast<InitServiceFormProc>(oldModule.resolve("InitServiceForm"));
    QVERIFY(init);

    const QString version = m_host->info.FileVerInfo.FileVersion;
    m_host->info.FileVerInfo.FileVersion = QStringLiteral("10.0.0.0");
    QString error;
    try {
        init(ServiceId, QStringLiteral("111"), &m_callback);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    m_host->info.FileVerInfo.FileVersion = version;
    QVERIFY2(error.startsWith(QStringLiteral("TMainBaseForm.CheckPultron: ")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("\"10.0.0.0\"")));
    QVERIFY(m_callback.commands.isEmpty());
    // The first copy keeps working with its accepted host.
    QPointer<QWidget> form = open(QStringLiteral("111"));
    QVERIFY(form);
    form->close();
}

QTEST_MAIN(tst_ServiceModule)
#include "tst_servicemodule.moc"

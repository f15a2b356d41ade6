// The host against a real schema on both engines: login and its failure texts, the
// menu and tool bar from the menu views, opening the test service module, the
// handshake, the callback's answers, commits on close and freeing forms on rebuild.

#include "DMIMPL.h"
#include "MainPultronIMPL.h"
#include "accounts.h"
#include "uConnectDialog.h"
#include "error.h"
#include "moduleloader.h"
#include "schemainstaller.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "testserver.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

namespace {

// Drives the host from login to closed forms against a freshly installed schema. A typical test
// builds a HostFixture, fills the menu through the owner's session, logs in through the global DM,
// then builds a TfmMain and looks at its menus, services or plug-ins. Owner changes must be
// committed before the host's own session can see them. DM, the program folder, the active scheme
// and the static handlers are shared by the whole process, so they are set before use and put back
// afterwards.
const QString GuidA = QStringLiteral("{6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B21}");
// Written without braces, unlike GuidA, so the lookups below also cover that spelling.
const QString GuidB = QStringLiteral("6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B22");

// Returns the fixture module's own list by reference, so a test can clear it as well as read it.
// The symbol is resolved anew on each call. When it cannot be resolved, the caller gets a static
// empty list, which keeps the reference valid.
QStringList &fixtureLog()
{
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    const auto handle = loader.handleOf(QStringLiteral("KivFixtureService.dll"));
    // The cast is the contract with the module: FixtureLog must take no arguments and return a
    // pointer to a QStringList.
    auto log = reinterpret_cast<QStringList *(*)()>(loader.resolve(handle, "FixtureLog"));
    static QStringList none;
    return log ? *log() : none;
}

// Runs a stored procedure with positional arguments, so their order must match the procedure's
// parameters. Without a name in out the result is an invalid QVariant; with one it is that
// parameter's value after the call, as when INS_MENUGRP gets 0 first and the new group's id is
// read back from PID.
QVariant call(db::Session &s, const QString &routine, const QVariantList &args, const QString &out = QString())
{
    db::StoredProc proc(&s);
    proc.setStoredProcName(routine);
    proc.prepare();
    proc.setArguments(args);
    proc.execProc();
    return out.isEmpty() ? QVariant() : proc.paramByName(out).value();
}

// Groups 1..3 in SORT_ORDER; service A in the first, B in the third, two services
// whose modules cannot be loaded in the second.
void fillMenu(db::Session &owner, const QString &admin)
{
    owner.execute(QStringLiteral("INSERT INTO &schema.T_ACCESS (ACCESSID, NAME) VALUES (1, 'Администраторы')"));
    // The installer has registered the administrator; the fixture's menu is configuration 1.
    owner.execute(QStringLiteral("UPDATE &schema.T_SYSUSERS SET ACCESSID = 1 WHERE LOGIN = :L"), {{QStringLiteral("L"), admin.toUpper()}});
    // Holds the new group ids in creation order, so the group argument of the service lambda below
    // is an index from 0 to 2, not a database id.
    QList<qint64> groups;
    for (const char *name : {"Справочники", "Терминалы", "Конфигурации"})
        groups.append(call(owner, QStringLiteral("MENUPACK.INS_MENUGRP"), {0, QString::fromUtf8(name), 0, 1}, QStringLiteral("PID")).toLongLong());
    // Registers the module as a service item first, because the menu entry that follows needs the
    // item's id. The mode string belongs to the menu entry, not to the service.
    auto service = [&](const QString &guid, const QString &dll, const QString &name, int group, const QString &mode) {
        const qint64 item = call(owner, QStringLiteral("MENUPACK.INS_SRVITEM"), {0, 1, guid, dll, name, 0}, QStringLiteral("PID")).toLongLong();
        call(owner, QStringLiteral("MENUPACK.INS_MENUITEM"), {0, groups.at(group), 1, item, mode});
    };
    service(GuidA, QStringLiteral("KivFixtureService.dll"), QStringLiteral("Сервис А"), 0, QStringLiteral("1010"));
    service(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"), QStringLiteral("NoSuchModule.dll"), QStringLiteral("Нет модуля"), 1, QStringLiteral("1"));
    // Names a module that is really there, but with a folder in front. The host must refuse it for
    // the folder, which gives a different reason than the missing module above.
    service(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"), QStringLiteral("../KivFixtureService.dll"), QStringLiteral("С папкой"), 1, QStringLiteral("1"));
    service(GuidB, QStringLiteral("KivFixtureService.dll"), QStringLiteral("Сервис Б"), 2, QStringLiteral("11"));
    // The host and the operators log in through sessions of their own, which see these rows only
    // after the commit.
    owner.commit();
}

// Owns what one host test needs: a temporary program folder, an installed schema and the global
// DM. The constructor prepares the folder and scheme, login creates DM, and the destructor takes
// them down.
struct HostFixture
{
    explicit HostFixture(const QString &engine)
        : server(engine, kivtest::TestServer::Install)
    {
        // The menu rows and fixtureLog name this module with the ending .dll, while the file
        // copied here ends in .so; the loader has to match the two.
        QFile::copy(QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureService.so"), folder.filePath(QStringLiteral("KivFixtureService.so")));
        win::setProgramFolder(folder.path());
        ResetPultronCfg();
        SetActiveScheme(server.schema());
    }
    // The body runs before the members are destroyed, so DM and its session go while the server
    // and the folder still exist.
    ~HostFixture()
    {
        delete DM;
        ResetPultronCfg();
        win::setProgramFolder(QString());
    }
    // Only prepares DM; the test itself calls DM->Login. The pointer from new is not kept because
    // the constructor makes the object available as DM, which the next lines use. The prompt is
    // off, so the given user and password are used without a window.
    void login(const QString &user, const QString &password)
    {
        new TDM;
        DM->Server = server.server();
        DM->User = user;
        DM->Password = password;
        DM->LoginPrompt = false;
    }
    QTemporaryDir folder;
    kivtest::TestServer server;
};

} // namespace

// The tests with a matching _data slot run once per engine or per engine and case.
// loginTextsHaveOneSource has none and runs on sqlite alone.
class tst_PultronHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void login_data();
    void login();
    void loginWindow_data() { kivtest::addEngineRows(); }
    void loginWindow();
    void loginTextsHaveOneSource();
    void menuAndServices_data() { kivtest::addEngineRows(); }
    void menuAndServices();
    void plugins_data();
    void plugins();
    void menuPackRefusesOthers_data() { kivtest::addEngineRows(); }
    void menuPackRefusesOthers();
};

// Qt Test runs this once before all the tests, so the database objects are registered before the
// first schema is installed.
void tst_PultronHost::initTestCase()
{
    kivdb::registerDatabaseObjects();
}

void tst_PultronHost::login_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    for (const QString &engine : kivtest::engines()) {
        for (const char *kind : {"ok", "wrong password", "locked", "expired", "unknown schema", "no access row", "no server"})
            kivtest::addEngineRow(engine, QString::fromLatin1(kind));
    }
    // Texts per row, in the order added above.
}

// Each branch prepares one account or server state and sets the expected outcome; the shared part
// below then logs in once and checks it. An empty expected means that no message may appear, and
// succeeds is the result that Login must return.
void tst_PultronHost::login()
{
    QFETCH(QString, engine);
    // The case comes from the row's tag: "sqlite:wrong password" gives "wrong password".
    const QString kind = QString::fromUtf8(QTest::currentDataTag()).section(u':', 1);
    HostFixture host(engine);
    KIV_REQUIRE_SERVER(host.server);
    auto owner = host.server.connectOwner();
    owner->setSchema(host.server.schema());
    fillMenu(*owner, host.server.adminUser());
    QString user = host.server.adminUser();
    QString password = host.server.adminPassword();
    QString expected;
    bool succeeds = false;
    QString newPassword;
    QString server;
    if (kind == QStringLiteral("ok")) {
        succeeds = true;
    } else if (kind == QStringLiteral("wrong password")) {
        password += QStringLiteral("x");
        expected = QStringLiteral("Некорректный пароль/логин");
    } else if (kind == QStringLiteral("locked")) {
        // The process id in the name keeps logins of test runs working at the same time on one
        // server apart.
        user = QStringLiteral("KIVLOCK%1").arg(QCoreApplication::applicationPid());
        host.server.createLogin(user, QStringLiteral("pw1"));
        db::Accounts(*owner).lock(user);
        owner->commit();
        password = QStringLiteral("pw1");
        expected = QStringLiteral("Пользователь заблокирован");
    } else if (kind == QStringLiteral("expired")) {
        user = QStringLiteral("KIVEXP%1").arg(QCoreApplication::applicationPid());
        host.server.createLogin(user, QStringLiteral("pw1"));
        // This login has to succeed once the password is changed, so the user needs a row with a
        // valid access configuration. IS_ADMIN 0 is why IsSysDba is expected to be false for this
        // case.
        owner->execute(QStringLiteral("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN) VALUES (2, :L, 1, 0)"),
                       {{QStringLiteral("L"), user.toUpper()}});
        owner->commit();
        db::Accounts(*owner).expirePassword(user);
        owner->commit();
        password = QStringLiteral("pw1");
        newPassword = QStringLiteral("pw2");
        succeeds = true;
    } else if (kind == QStringLiteral("unknown schema")) {
        // Replaces the scheme that the fixture made active; Login below is given whatever
        // GetActiveScheme returns.
        SetActiveScheme(QStringLiteral("NOSUCHSCHEMA"));
        expected = QStringLiteral("не зарегистрирован");
    } else if (kind == QStringLiteral("no server")) {
        // Nothing answers there: a stopped server, or a database folder that is not there.
        QUrl url(host.server.server());
        if (url.scheme().startsWith(QStringLiteral("postgres")))
            url.setPort(1);
        // An address without a scheme is a folder path and gets a suffix that makes it point
        // nowhere; any other address is used as a URL, for postgres with the port changed above.
        server = url.scheme().isEmpty() ? host.server.server() + QStringLiteral("-gone") : url.toString();
        expected = QStringLiteral("Проверьте");
    } else {
        user = QStringLiteral("KIVNOACC%1").arg(QCoreApplication::applicationPid());
        host.server.createLogin(user, QStringLiteral("pw1"));
        password = QStringLiteral("pw1");
        // The user exists but its ACCESSID is NULL, which the host must treat as 0 and report as
        // such.
        owner->execute(QStringLiteral("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN) VALUES (3, :L, NULL, 0)"),
                       {{QStringLiteral("L"), user.toUpper()}});
        owner->commit();
        expected = QStringLiteral("AccessID = 0");
    }
    int asked = 0;
    // The handler stands in for the window that asks for a new password and counts its calls. It
    // refers to local variables of this test, so it is cleared again right after the login.
    TDM::SetForceChangeHandler([&](TDM &, const QString &) {
        ++asked;
        return newPassword;
    });
    win::ScriptedDialogs dialogs;
    if (!expected.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, expected);
    host.login(user, password);
    // Must follow host.login, which sets DM->Server to the working address.
    if (!server.isEmpty())
        DM->Server = server;
    QCOMPARE(DM->Login(GetActiveScheme(), QStringLiteral("25")), succeeds);
    TDM::SetForceChangeHandler({});
    QCOMPARE(dialogs.remaining(), 0);
    // The operator reads no database product's error numbers; a server that does not
    // answer is named, without the password its address may carry.
    for (const win::MessageRequest &shown : dialogs.messages()) {
        QVERIFY2(!shown.text.contains(QStringLiteral("Ora"), Qt::CaseInsensitive), qPrintable(shown.text));
        if (kind == QStringLiteral("no server")) {
            QVERIFY2(shown.text.contains(ServerShown(server)), qPrintable(shown.text));
            QVERIFY2(QUrl(server).password().isEmpty() || !shown.text.contains(QUrl(server).password()), qPrintable(shown.text));
        }
    }
    QCOMPARE(DM->LoggedIn, succeeds);
    // The password must be gone from DM after a failed login as well as after a successful one.
    QVERIFY(DM->Password.isEmpty());
    // Only an expired password may lead to the question for a new one, and just once.
    QCOMPARE(asked, kind == QStringLiteral("expired") ? 1 : 0);
    if (succeeds) {
        QCOMPARE(DM->AccessName, QStringLiteral("Администраторы"));
        QCOMPARE(DM->IsSysDba, kind == QStringLiteral("ok"));
        QCOMPARE(DM->UserName, user.toUpper());
    }
    // A direct connection with the new password proves that the account itself was changed, not
    // only the host's idea of it.
    if (kind == QStringLiteral("expired")) {
        db::Session again;
        again.connect(host.server.server(), user, QStringLiteral("pw2"));
        QVERIFY(again.isConnected());
    }
}

// The login window: a wrong password is reported and asked again; Cancel ends the
// login without a message.
void tst_PultronHost::loginWindow()
{
    QFETCH(QString, engine);
    HostFixture host(engine);
    KIV_REQUIRE_SERVER(host.server);
    auto owner = host.server.connectOwner();
    owner->setSchema(host.server.schema());
    fillMenu(*owner, host.server.adminUser());
    QStringList captions;
    // Builds a dialog step for a given password. The inner lambda runs only later, inside Login,
    // so it keeps its own copy of the password, while captions and host outlive it and are taken
    // by reference. Returning Accepted ends the window as OK would.
    auto typeIn = [&](const QString &password) {
        return [&captions, password, &host](QDialog *dialog) {
            auto *login = qobject_cast<TConnectDialog *>(dialog);
            captions.append(login->windowTitle());
            login->edUser->setText(host.server.adminUser());
            login->edServer->setText(host.server.server());
            login->edPassword->setText(password);
            return int(QDialog::Accepted);
        };
    };
    win::ScriptedDialogs dialogs;
    dialogs.runDialog(typeIn(QStringLiteral("wrong")))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Некорректный пароль/логин"))
        .runDialog(typeIn(host.server.adminPassword()));
    // User and password stay empty because the scripted window supplies them; the prompt that
    // login turned off is turned on again below.
    host.login(QString(), QString());
    DM->LoginPrompt = true;
    QVERIFY(DM->Login(GetActiveScheme(), QStringLiteral("25")));
    QCOMPARE(dialogs.remaining(), 0);
    // The one wrong password costs one try: with Retries at 3, RetriesLeft would be 2.
    QCOMPARE(DM->RetriesLeft, DM->Retries - 1);
    QCOMPARE(captions.first(), QStringLiteral("Соединение по схеме \"%1\"").arg(GetActiveScheme()));
    QVERIFY(DM->Password.isEmpty());

    // The second Login runs on a DM that is already logged in, so cancelling must also leave
    // LoggedIn false.
    dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); });
    QVERIFY(!DM->Login(GetActiveScheme(), QStringLiteral("25")));
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(!DM->LoggedIn);
}

// The login's texts read the same in English before and after the session connects (the
// language file, then the built-in text) and as the database's phrase of their Russian
// text: one text per message.
void tst_PultronHost::loginTextsHaveOneSource()
{
    HostFixture host(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(host.server);
    auto owner = host.server.connectOwner();
    owner->setSchema(host.server.schema());
    fillMenu(*owner, host.server.adminUser());
    // The fixture's program folder holds only the service module, so the language files are copied
    // in before SelectLanguage needs them.
    QVERIFY(QDir(host.folder.path()).mkpath(QStringLiteral("Res")));
    for (const QString &file : {QStringLiteral("Langs.ini"), QStringLiteral("En.ini")})
        QVERIFY(QFile::copy(QStringLiteral(KIV_BIN_DIR "/Res/") + file, host.folder.filePath(QStringLiteral("Res/") + file)));
    constexpr int Count = 18;
    QString name;
    QStringList russian;
    QStringList offline;
    // Collects the texts while no session is connected, Russian first and then English. Position n
    // in both lists is message n, which lets the loop after the login compare them by index.
    for (const char *lang : {"25", "9"}) {
        QCOMPARE(SelectLanguage(QStringLiteral("-1"), QString::fromLatin1(lang), name), QString::fromLatin1(lang));
        for (int n = 0; n < Count; ++n)
            (qstrcmp(lang, "25") == 0 ? russian : offline) << GetCaseMsg(n);
    }
    host.login(host.server.adminUser(), host.server.adminPassword());
    QVERIFY(DM->Login(GetActiveScheme(), QStringLiteral("9")));
    // Now the session is connected. All 18 messages must match their earlier English text, while
    // the database phrase is compared only for 0, 1 and 7 to 17.
    for (int n = 0; n < Count; ++n) {
        QCOMPARE(GetCaseMsg(n), offline.at(n));
        // The labels of the login window are words that other windows share.
        if (n < 2 || n > 6)
            QCOMPARE(TranslateHostText(russian.at(n)), offline.at(n));
    }
}

// The tag carries the role, "sqlite:administrator" or "sqlite:clerk", and plugins() reads it from
// the ending.
void tst_PultronHost::plugins_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("admin");
    for (const QString &engine : kivtest::engines()) {
        kivtest::addEngineRow(engine, QStringLiteral("administrator"));
        QTest::newRow(qPrintable(engine + QStringLiteral(":clerk"))) << engine;
    }
}

// The plug-ins of the folder "Plugins" start with each configuration build and stop
// with it; the administrators-only entry is made for everyone and shown to
// administrators only.
void tst_PultronHost::plugins()
{
    QFETCH(QString, engine);
    const bool admin = QString::fromUtf8(QTest::currentDataTag()).endsWith(QStringLiteral("administrator"));
    HostFixture host(engine);
    KIV_REQUIRE_SERVER(host.server);
    auto owner = host.server.connectOwner();
    owner->setSchema(host.server.schema());
    fillMenu(*owner, host.server.adminUser());
    QString user = host.server.adminUser();
    QString password = host.server.adminPassword();
    if (!admin) {
        user = QStringLiteral("KIVCLERK%1").arg(QCoreApplication::applicationPid());
        password = QStringLiteral("pw1");
        host.server.createLogin(user, password);
        // The clerk gets the same access configuration as the administrator, so the two rows
        // differ in IS_ADMIN and not in the menu.
        owner->execute(QStringLiteral("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN) VALUES (5, :L, 1, 0)"),
                       {{QStringLiteral("L"), user.toUpper()}});
        owner->commit();
    }
    const QString plugins = host.folder.filePath(QStringLiteral("Plugins"));
    QDir().mkpath(plugins);
    for (const char *name : {"full.plg", "nocaption.plg"})
        QVERIFY(QFile::copy(QStringLiteral(PLUGINS_DIR "/") + QString::fromLatin1(name), plugins + u'/' + QString::fromLatin1(name)));
    const QString logFile = host.folder.filePath(QStringLiteral("plugin.log"));
    // Tells the plug-ins where to write; it must be set before Build, which starts them.
    qputenv("KIV_PLUGIN_LOG", logFile.toLocal8Bit());
    win::ScriptedDialogs dialogs;
    host.login(user, password);
    QVERIFY(DM->Login(GetActiveScheme(), QStringLiteral("25")));
    // The menu's two services without modules are not what this test looks at.
    TMenuCfg::ShowNotLoaded = [](const TBaseServiceList &) {};
    {
        // The inner block destroys the main window before the log is read, since the last two
        // "stop" lines come from that destruction.
        TfmMain main;
        main.Scheme = host.server.schema().toUpper();
        QVERIFY(main.Build());
        QVERIFY(main.miPlugins->menuAction()->isVisible());
        QStringList entries;
        // Text and visibility are joined into one string. The plug-in without a caption has an
        // empty text, so its entry is just " shown".
        for (QAction *a : main.miPlugins->actions())
            entries.append(a->text() + (a->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden")));
        QCOMPARE(entries, (QStringList{QStringLiteral("Настройка модуля") + (admin ? " shown" : " hidden"), " shown"}));
        // Triggered for the clerk too, although the entry is hidden there: the log must contain
        // "config" in both rows.
        main.miPlugins->actions().first()->trigger();
        main.Rebuild();
    }
    TMenuCfg::ShowNotLoaded = {};
    qunsetenv("KIV_PLUGIN_LOG");
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString start = QStringLiteral("start %1 session").arg(host.server.schema().toUpper());
    // Build gives the first two starts and the trigger gives "config". Rebuild stops both plug-ins
    // before starting them again, and the window's end gives the last two stops.
    QCOMPARE(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{start, start, "config", "stop", "stop", start, start, "stop", "stop"}));
    QCOMPARE(dialogs.remaining(), 0);
}

// Follows two services through one main window: what the menu shows, opening, the commands of the
// callback, closing with a commit, and a rebuild. The steps build on each other, so their order
// matters.
void tst_PultronHost::menuAndServices()
{
    QFETCH(QString, engine);
    HostFixture host(engine);
    KIV_REQUIRE_SERVER(host.server);
    auto owner = host.server.connectOwner();
    owner->setSchema(host.server.schema());
    fillMenu(*owner, host.server.adminUser());
    win::ScriptedDialogs dialogs;
    host.login(host.server.adminUser(), host.server.adminPassword());
    QVERIFY(DM->Login(GetActiveScheme(), QStringLiteral("25")));

    TBaseServiceList notLoaded;
    // The list is only lent to the handler, so the entries are copied to be examined after Build.
    // The handler refers to a local variable and is removed once Build returns.
    TMenuCfg::ShowNotLoaded = [&](const TBaseServiceList &list) {
        for (const auto &s : list) {
            auto copy = std::make_unique<TBaseService>();
            copy->Assign(*s);
            notLoaded.push_back(std::move(copy));
        }
    };
    TfmMain main;
    main.Scheme = host.server.schema().toUpper();
    QVERIFY(main.Build());
    TMenuCfg::ShowNotLoaded = {};

    QStringList menus;
    for (QAction *a : main.menuBar()->actions())
        menus.append(a->text());
    // The group "Терминалы" stays in the menu although neither of its services could be loaded.
    QCOMPARE(menus, (QStringList{"&Файл", "Справочники", "Терминалы", "Конфигурации", "&Справка"}));
    QStringList buttons;
    for (QAction *a : main.tbMain->actions()) {
        // Tag 1 marks the actions that belong to the services; the tool bar's other actions are
        // passed over.
        if (a->property("tag").toInt() == 1)
            buttons.append(a->isSeparator() ? QStringLiteral("|") : a->text() + QStringLiteral(" / ") + a->toolTip());
    }
    // A separator divides the groups, and the Alt numbers count only loaded services: B is Alt+1
    // although two failed entries stand before it in the menu.
    QCOMPARE(buttons, (QStringList{"Сервис А / Сервис для проверки хоста (Alt+0)", "|", "Сервис Б / Второй тестовый сервис (Alt+1)"}));
    QCOMPARE(int(notLoaded.size()), 2);
    // Either entry may come first in the list, so each reason is looked for in both.
    QVERIFY2(notLoaded.at(0)->Description().contains(QStringLiteral("does not exist"))
                 || notLoaded.at(1)->Description().contains(QStringLiteral("does not exist")),
             qPrintable(notLoaded.at(0)->Description()));
    QVERIFY(notLoaded.at(0)->Description().contains(QStringLiteral("without a folder"))
            || notLoaded.at(1)->Description().contains(QStringLiteral("without a folder")));

    TServiceManager &manager = main.Manager();
    QCOMPARE(manager.Count(), 2);
    // GuidA is searched in lower case and GuidB without braces: the lookup must ignore both
    // differences.
    TServiceItem *a = manager.FindByGUID(GuidA.toLower());
    TServiceItem *b = manager.FindByGUID(GuidB);
    QVERIFY(a && b);
    QVERIFY(a->ImageIndex >= 11);
    QCOMPARE(b->ImageIndex, 10);

    // Drops what the module logged while the menu was built, so the four lines checked below come
    // from opening A.
    fixtureLog().clear();
    QVERIFY(main.ClickServiceButton(0));
    QVERIFY(a->Form());
    const QString schema = host.server.schema().toUpper();
    // The order matters: the service is initialised with its GUID and the menu entry's mode
    // "1010", then shakes hands, and then reports the host's common session and schema.
    QCOMPARE(fixtureLog().mid(0, 4),
             (QStringList{QStringLiteral("init %1 1010").arg(GuidA),
                          QStringLiteral("handshake info:4.1.0.0;connect:%1,session;result:ok").arg(schema),
                          QStringLiteral("session ") + DM->CommonSession().userName(), QStringLiteral("schema ") + schema}));
    QWidget *formA = a->Form();
    // Opening an open service must keep its form and must not initialise it a second time.
    main.OpenService(a);
    QCOMPARE(a->Form(), formA);
    QCOMPARE(fixtureLog().filter(QStringLiteral("init")).size(), 1);

    TCallback &callback = main.Callback();
    // Only A is open here. The three calls try an unknown GUID, a service that is not open and
    // command 9, and each must return its own code without closing A.
    QCOMPARE(callback.ExecServiceCmd(nullptr, u"{no-such-service}", 0), 3);
    QCOMPARE(callback.ExecServiceCmd(nullptr, reinterpret_cast<const char16_t *>(GuidB.utf16()), 1), 1);
    QCOMPARE(callback.ExecServiceCmd(reinterpret_cast<const char16_t *>(GuidA.utf16()), nullptr, 9), 4);
    main.OpenService(b);
    QVERIFY(b->Form());
    // Command 2 with A as first argument closes B and leaves A open. It returns 4, as command 9
    // did, so the result alone does not tell whether a form was closed; the form checks do.
    QCOMPARE(callback.ExecServiceCmd(reinterpret_cast<const char16_t *>(GuidA.utf16()), nullptr, 2), 4);
    QVERIFY(!b->Form());
    QVERIFY(a->Form());

    // A change made while the service is open is committed when it closes.
    DM->CommonSession().execute(QStringLiteral("INSERT INTO &schema.T_ACCESS (ACCESSID, NAME) VALUES (77, 'Closed')"));
    // Kept in a variable so that the buffer behind c_str() stays valid during the call.
    const std::u16string lower = GuidA.toLower().toStdU16String();
    QCOMPARE(callback.ExecServiceCmd(nullptr, lower.c_str(), 0), 0);
    // Objects given to deleteLater wait for an event loop, which the test does not run, so their
    // deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a->Form());
    QVERIFY(fixtureLog().contains(QStringLiteral("committed")));
    QVERIFY(fixtureLog().contains(QStringLiteral("callback 1 -> 0")));
    // A separate session sees only committed data, so finding row 77 proves the commit.
    auto other = host.server.connectOwner();
    other->setSchema(host.server.schema());
    QCOMPARE(other->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.T_ACCESS WHERE ACCESSID = 77")).toInt(), 1);

    // A rebuild frees every open form; the module stays loaded and serves again.
    main.OpenService(a);
    QVERIFY(a->Form());
    // Cleared so that the "destroyed" line can only come from the rebuild.
    fixtureLog().clear();
    main.Rebuild();
    QVERIFY(fixtureLog().contains(QStringLiteral("destroyed ") + GuidA));
    // Rebuild makes the service entries anew, so A is looked up again instead of using the old
    // pointer.
    TServiceItem *again = main.Manager().FindByGUID(GuidA);
    QVERIFY(again);
    QVERIFY(!again->Form());

    // The handshake refuses a request from the host's own window.
    QCOMPARE(main.HandleHostRequest(main.Handle(), 2024), qintptr(-1));
    // A handle that is not the host's window is refused with the same -1 when the request number
    // is a different one.
    QCOMPARE(main.HandleHostRequest(12345, 7), qintptr(-1));
}

// Works on the database without a main window or DM: an operator who is no administrator may read
// the own configuration but not change any.
void tst_PultronHost::menuPackRefusesOthers()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto owner = server.connectOwner();
    owner->setSchema(server.schema());
    fillMenu(*owner, server.adminUser());
    // Already in upper case, so it can be stored as LOGIN without conversion.
    const QString user = QStringLiteral("KIVOP%1").arg(QCoreApplication::applicationPid());
    server.createLogin(user, QStringLiteral("pw1"));
    owner->execute(QStringLiteral("INSERT INTO &schema.T_SYSUSERS (ID, LOGIN, ACCESSID, IS_ADMIN) VALUES (5, :L, 1, 0)"),
                   {{QStringLiteral("L"), user}});
    owner->commit();
    db::Session op;
    op.connect(server.server(), user, QStringLiteral("pw1"));
    op.setSchema(server.schema());
    // The call has to throw; reaching the next line fails the test. Comparing the general error
    // code keeps the check the same for each engine.
    try {
        call(op, QStringLiteral("MENUPACK.INS_ACCESS"), {0, QStringLiteral("Mine")});
        QFAIL("an operator changed the access configurations");
    } catch (const db::Error &e) {
        QCOMPARE(e.code(), db::ErrorCode::InsufficientPrivileges);
    }
    // Not run through call(), which returns a single output, while two are read here.
    db::StoredProc current(&op);
    current.setStoredProcName(QStringLiteral("GET_CURRCONFIG"));
    current.prepare();
    current.execProc();
    QCOMPARE(current.paramByName(QStringLiteral("PSYSDBA")).value().toInt(), 0);
    QCOMPARE(current.paramByName(QStringLiteral("PACCESSLIST")).value().toInt(), 1);
    // The rights of a menu entry follow its access-mode string.
    const qint64 entry = owner->singleValue(QStringLiteral("SELECT ID_CFG FROM &schema.T_MENUCFG WHERE ITEMMODE = '1010'")).toLongLong();
    owner->execute(QStringLiteral("INSERT INTO &schema.T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) "
                                  "SELECT ITEMID, 1, 'r1', 0 FROM &schema.T_MENUCFG WHERE ID_CFG = :ID"), {{QStringLiteral("ID"), entry}});
    owner->execute(QStringLiteral("INSERT INTO &schema.T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) "
                                  "SELECT ITEMID, 2, 'r2', 1 FROM &schema.T_MENUCFG WHERE ID_CFG = :ID"), {{QStringLiteral("ID"), entry}});
    // The operator's session reads these rights next and would not see them without the commit.
    owner->commit();
    TAccessList rights;
    // FetchIsNeed loads the rights of the entry named by ID_CFG, so the id has to be set first.
    rights.ID_CFG = int(entry);
    rights.FetchIsNeed(&op);
    // In '1010' the first character belongs to no named right; the second, 0, denies r1 and the
    // third, 1, grants r2. GetMode returns the first character and one for each right, "101", so
    // the fourth, which has no right, is dropped.
    QCOMPARE(rights.Count(), 2);
    QCOMPARE(rights.Items(0)->Granted, false);
    QCOMPARE(rights.Items(1)->Granted, true);
    QCOMPARE(rights.Items(1)->IsLang, true);
    QCOMPARE(rights.GetMode(), QStringLiteral("101"));
}

QTEST_MAIN(tst_PultronHost)
#include "tst_PultronHost.moc"

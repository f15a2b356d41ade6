// The access window and the login editor, driven on the demo database of both engines
// with scripted dialogs; logins the tests create are dropped again.

#include "uAccessMenu.h"
#include "uFormAccess.h"
#include "uFormAccessEdit.h"

#include "directorytestenv.h"

#include "accounts.h"
#include "uOraQuery.h"

#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

namespace {

constexpr const char16_t *s_guid = u"F1377876-3BB1-44C9-800D-AD0585DE4D14";

// Logins are server-wide: each test's are unique to this process.
QString uniqueLogin(const char *suffix)
{
    return QStringLiteral("KTA%1%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
}

// The demo server with logins of the test's own, dropped when it ends.
struct Env : DirectoryEnv<TFormAccess>
{
    // Logins are the administrators' business: the service works on an administrator's session.
    // The installer registers the server's administrator as a host user; here it works on
    // the database alone, so that the cases' own records are the only ones.
    explicit Env(const QString &engine) : DirectoryEnv<TFormAccess>(engine, s_guid, RussianLanguage, true)
    {
        if (!server.isReady())
            return;
        auto owner = server.connectOwner();
        owner->execute(QStringLiteral("DELETE FROM %1.T_SYSUSERS WHERE LOGIN = :L").arg(server.schema()),
                       {{QStringLiteral("L"), server.adminUser().toUpper()}});
        owner->commit();
    }
    ~Env()
    {
        form.reset();
        if (!server.isReady())
            return;
        auto owner = server.connectOwner();
        db::Accounts accounts(*owner);
        for (const QString &login : std::as_const(logins)) {
            if (accounts.userExists(login))
                accounts.dropUser(login);
        }
        owner->commit();
    }
    // A login of staff member StaffId with an open account.
    void giveLogin(int StaffId, const QString &login, int accessType = 1, bool admin = false)
    {
        logins << login;
        db::Accounts(*session).createUser(login, QStringLiteral("pw"), server.schema());
        record(StaffId, login, accessType, admin);
    }
    // The record alone, for a login whose account exists.
    void record(int StaffId, const QString &login, int accessType, bool admin)
    {
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".EMPLOYE_PACK.INS_SYSUSER"),
                             QVariantList{StaffId, login, accessType, admin ? 1 : 0});
        session->commit();
    }
    bool locked(const QString &login) { return db::Accounts(*session).isLocked(login); }

    QStringList logins;
};

QStringList childCaptions(const QTreeWidgetItem *node)
{
    QStringList captions;
    for (int i = 0; i < node->childCount(); ++i)
        captions << node->child(i)->text(0);
    return captions;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &caption)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.constFirst();
}

TMenuCfgRow group(int id, int owner, int sort, const char *name)
{
    return {id, 1, QString::fromUtf8(name), owner, 0, sort, {}};
}

TMenuCfgRow service(int id, int owner, int sort, int item)
{
    return {id, 0, {}, owner, item, sort, QStringLiteral("11")};
}

QString same(const QString &text)
{
    return text;
}

} // namespace

class tst_Access : public QObject
{
    Q_OBJECT
private slots:
    void passwordForm_data();
    void passwordForm();
    void loginNames_data();
    void loginNames();
    void treeNestsGroupsInOrder();
    void treeStopsAtUnknownItem();
    void memberWithoutLogin_data() { kivtest::addEngineRows(); }
    void memberWithoutLogin();
    void rightsOfServiceEntry_data() { kivtest::addEngineRows(); }
    void rightsOfServiceEntry();
    void refusals_data();
    void refusals();
    void lockAndUnlock_data() { kivtest::addEngineRows(); }
    void lockAndUnlock();
    void lockWithoutAccount_data() { kivtest::addEngineRows(); }
    void lockWithoutAccount();
    void lastAdministratorKept_data() { kivtest::addEngineRows(); }
    void lastAdministratorKept();
    void lastAdministratorKeepsFlag_data();
    void lastAdministratorKeepsFlag();
    void assignCreatesLogin_data();
    void assignCreatesLogin();
    void editorRefusals_data();
    void editorRefusals();
    void changeSetsPasswordAndType_data() { kivtest::addEngineRows(); }
    void changeSetsPasswordAndType();
    void unrecordedLoginLeavesNoAccount_data() { kivtest::addEngineRows(); }
    void unrecordedLoginLeavesNoAccount();
};

void tst_Access::passwordForm_data()
{
    QTest::addColumn<bool>("encode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("flag off: trimmed only") << false << QStringLiteral(" se\"cret ") << QStringLiteral("se\"cret");
    QTest::newRow("enclosed") << true << QStringLiteral(" secret ") << QStringLiteral("\"secret\"");
    QTest::newRow("fixed value any case") << true << QStringLiteral("pb_Kern") << QStringLiteral("pb_Kern");
    QTest::newRow("one-character value") << true << QStringLiteral("*") << QStringLiteral("*");
    QTest::newRow("begins with marker") << true << QStringLiteral("\"abc") << QStringLiteral("\"abc");
    QTest::newRow("marker last") << true << QStringLiteral("abc\"") << QStringLiteral("abc\"");
    QTest::newRow("marker inside") << true << QStringLiteral("a\"bc") << QStringLiteral("\"a\"bc\"");
    QTest::newRow("blanks only") << true << QStringLiteral("   ") << QString();
}

void tst_Access::passwordForm()
{
    QFETCH(bool, encode);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(PasswordToSend(typed, encode), sent);
}

void tst_Access::loginNames_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters, digits, signs") << QStringLiteral("A_B$C#1") << true;
    QTest::newRow("thirty characters") << QString(30, QLatin1Char('A')) << true;
    QTest::newRow("thirty-one characters") << QString(31, QLatin1Char('A')) << false;
    QTest::newRow("digit first") << QStringLiteral("1ABC") << false;
    QTest::newRow("quote") << QStringLiteral("AB\"C") << false;
    QTest::newRow("blank inside") << QStringLiteral("AB C") << false;
    QTest::newRow("cyrillic") << QStringLiteral("АБВ") << false;
}

void tst_Access::loginNames()
{
    QFETCH(QString, login);
    QFETCH(bool, valid);
    QCOMPARE(IsValidLoginName(login), valid);
}

void tst_Access::treeNestsGroupsInOrder()
{
    QTreeWidget tree;
    std::vector<std::unique_ptr<TMnuItem>> owned;
    // Three levels, each given out of its sort order; ITEMID 0 is an undefined entry.
    const QList<TMenuCfgRow> rows{group(1, 0, 2, "A"), service(2, 0, 1, 10), group(3, 1, 1, "B"), service(4, 3, 2, 11),
                                  service(5, 3, 1, 10), service(6, 1, 2, 0)};
    const QHash<int, TSrvItemRow> items{{10, {QStringLiteral("x.dll"), QStringLiteral("X")}},
                                        {11, {QStringLiteral("y.dll"), QStringLiteral("Y")}}};
    BuildMenuTree(&tree, QStringLiteral("root"), rows, items, same, owned);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree.topLevelItem(0);
    QCOMPARE(childCaptions(root), (QStringList{QStringLiteral("X"), QStringLiteral("A")}));
    QCOMPARE(childCaptions(root->child(1)), (QStringList{QStringLiteral("B"), QStringLiteral("Неопределено")}));
    QCOMPARE(childCaptions(root->child(1)->child(0)), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    QVERIFY(root->child(1)->child(0)->isExpanded());
    const TMnuItem *y = MnuItemOf(root->child(1)->child(0)->child(1));
    QVERIFY(y && !y->IsGroup);
    QCOMPARE(y->ID_CFG, 4);
    QCOMPARE(y->DLLName, QStringLiteral("y.dll"));
    QVERIFY(MnuItemOf(root->child(1))->IsGroup);
    QCOMPARE(owned.size(), size_t(6));
}

void tst_Access::treeStopsAtUnknownItem()
{
    QTreeWidget tree;
    std::vector<std::unique_ptr<TMnuItem>> owned;
    const QList<TMenuCfgRow> rows{service(1, 0, 1, 10), service(2, 0, 2, 99), service(3, 0, 3, 10)};
    const QHash<int, TSrvItemRow> items{{10, {QStringLiteral("x.dll"), QStringLiteral("X")}}};
    try {
        BuildMenuTree(&tree, QStringLiteral("root"), rows, items, same, owned);
        QFAIL("an unregistered service item must stop the building");
    } catch (const std::exception &e) {
        QCOMPARE(ExceptionText(e), QStringLiteral("Не нашел ItemID=99"));
    }
    QCOMPARE(childCaptions(tree.topLevelItem(0)), QStringList{QStringLiteral("X")});
}

void tst_Access::memberWithoutLogin()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QVERIFY(!form->HasLogin());
    QVERIFY(form->actAddAccess->isEnabled());
    QVERIFY(!form->actEditAccess->isEnabled());
    QVERIFY(!form->actCloseAccess->isEnabled());
    QVERIFY(!form->actOpenAccess->isEnabled());
    QVERIFY(form->edLogin->text().isEmpty());
    // The demo administrator (member 1) works under access type 1; member 100 has none.
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 1));
    QCOMPARE(form->ShownAccessType(), 1);
    QVERIFY(findNode(form->tvMenu, QStringLiteral("Персонал")));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QCOMPARE(form->tvMenu->topLevelItemCount(), 1);
    QCOMPARE(form->tvMenu->topLevelItem(0)->text(0), QStringLiteral("Конфигурация меню"));
    QCOMPARE(form->tvMenu->topLevelItem(0)->childCount(), 0);
}

void tst_Access::rightsOfServiceEntry()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("R");
    env.giveLogin(101, login);
    env.session->execute(QStringLiteral("UPDATE %1.T_MENUCFG SET ITEMMODE = '101' WHERE ID_CFG = 100").arg(env.server.schema()));
    env.session->commit();
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 1));
    QTreeWidgetItem *tree = form->tvMenu->topLevelItem(0);
    QVERIFY(tree);
    QTreeWidgetItem *staff = findNode(form->tvMenu, QStringLiteral("Персонал"));
    QVERIFY(staff && staff->childCount() == 3);
    form->tvMenu->setCurrentItem(staff->child(0));
    QCOMPARE(form->lblLibrary->text(), QStringLiteral("KivEmployee.dll"));
    QCOMPARE(form->lvRights->count(), 2);
    QCOMPARE(form->lvRights->item(0)->text(), QStringLiteral("Добавление сотрудника"));
    QCOMPARE(form->lvRights->item(0)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(form->lvRights->item(1)->data(Qt::UserRole).toInt(), 0);
    // A group shows no rights.
    form->tvMenu->setCurrentItem(staff);
    QCOMPARE(form->lvRights->count(), 0);
    QVERIFY(form->lblLibrary->text().isEmpty());
    // Another member of the same access type: the same tree, the rights emptied.
    form->tvMenu->setCurrentItem(staff->child(0));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 101));
    QCOMPARE(form->tvMenu->topLevelItem(0), tree);
    QCOMPARE(form->lvRights->count(), 0);
}

void tst_Access::refusals_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("lockFirst");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(name))); };
        *row("own login without rights") << engine << QStringLiteral("1000") << QStringLiteral("self") << false
                                         << QStringLiteral("Доступ") << QStringLiteral("Нельзя закрыть доступ самому себе");
        *row("last administrator without rights") << engine << QStringLiteral("1000") << QStringLiteral("administrator") << false
                                                  << QStringLiteral("Доступ")
                                                  << QStringLiteral("Нельзя закрыть доступ последнему администратору");
        *row("no lock right") << engine << QStringLiteral("1101") << QStringLiteral("operator") << false
                              << QStringLiteral("Операция запрещена")
                              << QStringLiteral("2: У Вас нет прав на выполнение данной операции!");
        *row("no unlock right") << engine << QStringLiteral("1110") << QStringLiteral("operator") << true
                                << QStringLiteral("Операция запрещена")
                                << QStringLiteral("3: У Вас нет прав на выполнение данной операции!");
    }
}

void tst_Access::refusals()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    QFETCH(QString, who);
    QFETCH(bool, lockFirst);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The demo's KIVADMIN is a record without an account here: it opens nothing.
    QString login = uniqueLogin("F");
    if (who == QLatin1String("self")) {
        login = env.server.adminUser();
        env.record(100, login, 1, true);
    } else {
        env.giveLogin(100, login, 1, who == QLatin1String("administrator"));
        if (lockFirst) {
            db::Accounts(*env.session).lock(login);
            env.session->commit();
        }
    }
    TFormAccess *form = env.open(mode);
    form->setWindowTitle(QStringLiteral("Доступ"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, text);
    // The handlers themselves: the refusals hold whatever the buttons' enabling is.
    if (lockFirst)
        form->actOpenAccessExecute();
    else
        form->actCloseAccessExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().constFirst().caption, caption);
    QCOMPARE(env.locked(login), lockFirst);
}

// Administrators are known by their flag: one of two open administrators is locked, the
// other, now the last, is not.
void tst_Access::lastAdministratorKept()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString first = uniqueLogin("P");
    const QString second = uniqueLogin("Q");
    env.giveLogin(100, first, 1, true);
    env.giveLogin(101, second, 1, true);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Закрыть допуск пользователю \"%1\" ?").arg(first));
    form->actCloseAccessExecute();
    QVERIFY(env.locked(first));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 101));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нельзя закрыть доступ последнему администратору"));
    form->actCloseAccessExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!env.locked(second));
    // Nor can the data layer lock the login that works on the session.
    QCOMPARE(kivtest::errorCodeOf([&] { db::Accounts(*env.session).lock(env.server.adminUser()); }),
             db::ErrorCode::InsufficientPrivileges);
}

void tst_Access::lastAdministratorKeepsFlag_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("otherAdministrator");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":the only administrator"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":one of two administrators"))) << engine << true;
    }
}

// Change, the administrator box unticked, OK: refused for the last administrator, whose
// dialog stays open for another try; done while another administrator keeps his.
void tst_Access::lastAdministratorKeepsFlag()
{
    QFETCH(QString, engine);
    QFETCH(bool, otherAdministrator);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("A");
    env.giveLogin(100, login, 1, true);
    if (otherAdministrator)
        env.giveLogin(101, uniqueLogin("B"), 1, true);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    bool stayedOpen = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = dialogAs<TFormAccessEdit>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        edit->edPassword->setText(QStringLiteral("Other2"));
        edit->edConfirm->setText(QStringLiteral("Other2"));
        edit->chkAdmin->click();
        edit->OkBtn->click();
        stayedOpen = dialog->result() != QDialog::Accepted;
        return dialog->result();
    });
    if (!otherAdministrator)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нельзя снять флаг администратора с последнего администратора"));
    form->actEditAccess->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(stayedOpen, !otherAdministrator);
    QCOMPARE(env.value(QStringLiteral("SELECT ADMIN FROM &schema.V_SYSUSERS WHERE ID = 100")).toInt(), otherAdministrator ? 0 : 1);
}

void tst_Access::lockAndUnlock()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("L");
    env.giveLogin(100, login);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QVERIFY(form->AccountOpen());
    QVERIFY(form->actCloseAccess->isEnabled());
    QVERIFY(!form->actOpenAccess->isEnabled());
    QCOMPARE(form->btnLock->text(), form->actCloseAccess->text());

    const QString question = QStringLiteral("Закрыть допуск пользователю \"%1\" ?").arg(login);
    env.dialogs.answerMessage(win::DialogAnswer::No, question);
    form->btnLock->click();
    QVERIFY(!env.locked(login));

    env.dialogs.answerMessage(win::DialogAnswer::Yes, question);
    form->btnLock->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(env.locked(login));
    QCOMPARE(form->qEmploye->value(QStringLiteral("ID")).toInt(), 100);
    QVERIFY(!form->AccountOpen());
    QCOMPARE(form->edState->text(), QStringLiteral("Закрыт"));
    QCOMPARE(form->btnLock->text(), form->actOpenAccess->text());

    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Открыть допуск пользователю \"%1\" ?").arg(login));
    form->btnLock->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(!env.locked(login));
    QVERIFY(form->AccountOpen());
}

// A login recorded in the staff list without a database account: the lock button tells the
// operator so, and neither command makes or changes an account.
void tst_Access::lockWithoutAccount()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("N");
    env.record(100, login, 1, false);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QVERIFY(!form->AccountOpen());
    const QString text = QStringLiteral("Для логина нет учётной записи базы данных: \"%1\"").arg(login);
    env.dialogs.answerMessage(win::DialogAnswer::Ok, text).answerMessage(win::DialogAnswer::Ok, text);
    form->btnLock->click();
    form->actCloseAccessExecute();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().size(), 2);
    QVERIFY(!db::Accounts(*env.session).userExists(login));
}

void tst_Access::assignCreatesLogin_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("administrator");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":operator"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":administrator"))) << engine << true;
    }
}

// A new login gets the report role; only an administrator may pass it on. On the server
// engine the login's rights are those of its kind.
void tst_Access::assignCreatesLogin()
{
    QFETCH(QString, engine);
    QFETCH(bool, administrator);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("A");
    env.logins << login;
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = dialogAs<TFormAccessEdit>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        caption = edit->windowTitle();
        edit->show();
        QTest::keyClicks(edit->edLogin, login.toLower());
        edit->edPassword->setText(QStringLiteral(" Secret1 "));
        edit->edConfirm->setText(QStringLiteral("Secret1"));
        edit->SetAccessId(2);
        edit->chkAdmin->setChecked(administrator);
        edit->OkBtnClick();
        return dialog->result();
    });
    form->actAddAccess->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Назначение допуска"));
    db::Accounts accounts(*env.session);
    QVERIFY(accounts.userExists(login));
    QVERIFY(accounts.hasRole(login, TFormAccessEdit::ReportRole()));
    QCOMPARE(accounts.hasAdminOption(login, TFormAccessEdit::ReportRole()), administrator);
    QCOMPARE(env.value(QStringLiteral("SELECT ACCESSLIST FROM &schema.V_SYSUSERS WHERE ID = 100")).toInt(), 2);
    QCOMPARE(env.value(QStringLiteral("SELECT ADMIN FROM &schema.V_SYSUSERS WHERE LOGIN = :L"), {{QStringLiteral("L"), login}}).toInt(),
             administrator ? 1 : 0);
    QCOMPARE(form->edLogin->text(), login);
    QVERIFY(form->AccountOpen());
    // The login works with the password as typed, trimmed.
    db::Session as;
    as.connect(env.server.server(), login, QStringLiteral("Secret1"));
    QVERIFY(as.isConnected());
    const bool serverRights = engine == QLatin1String("postgres");
    QCOMPARE(kivtest::errorCodeOf([&] { as.execute(QStringLiteral("UPDATE &schema.T_MENUCFG SET SORT_ORDER = SORT_ORDER")); }),
             administrator || !serverRights ? db::ErrorCode::None : db::ErrorCode::InsufficientPrivileges);
}

void tst_Access::editorRefusals_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<int>("accessType");
    QTest::addColumn<QString>("text");
    const QString other = QStringLiteral("KIVADMIN");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(name))); };
        *row("no login") << engine << QStringLiteral("  ") << QStringLiteral("p") << QStringLiteral("p") << 1
                         << QStringLiteral("Введите логин !");
        *row("blank password") << engine << QStringLiteral("NEWONE") << QStringLiteral("  ") << QStringLiteral("p") << 1
                               << QStringLiteral("Введите пароль !");
        *row("no confirmation") << engine << QStringLiteral("NEWONE") << QStringLiteral("p") << QString() << 1
                                << QStringLiteral("Введите подтверждение пароля !");
        *row("blank confirmation") << engine << QStringLiteral("NEWONE") << QStringLiteral("p") << QStringLiteral(" ") << 1
                                   << QStringLiteral("Неверное подтверждение пароля !");
        *row("different confirmation") << engine << QStringLiteral("NEWONE") << QStringLiteral("p") << QStringLiteral("q") << 1
                                       << QStringLiteral("Неверное подтверждение пароля !");
        *row("no access type") << engine << QStringLiteral("NEWONE") << QStringLiteral("p") << QStringLiteral("p") << 0
                               << QStringLiteral("Введите тип допуска !");
        *row("registered login") << engine << other << QStringLiteral("p") << QStringLiteral("p") << 1
                                 << QStringLiteral("Пользователь с таким логином уже зарегистрирован в базе данных !");
        *row("not a user name") << engine << QStringLiteral("1NEW") << QStringLiteral("p") << QStringLiteral("p") << 1
                                << QStringLiteral("Логин должен начинаться");
    }
}

void tst_Access::editorRefusals()
{
    QFETCH(QString, engine);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(int, accessType);
    QFETCH(QString, text);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    bool stayedOpen = false;
    env.dialogs
        .runDialog([&](QDialog *dialog) {
            auto *edit = dialogAs<TFormAccessEdit>(dialog);
            if (!edit)
                return int(QDialog::Rejected);
            edit->edLogin->setText(login);
            edit->edPassword->setText(password);
            edit->edConfirm->setText(confirmation);
            edit->SetAccessId(accessType);
            edit->OkBtnClick();
            stayedOpen = edit->result() != QDialog::Accepted;
            edit->reject();
            return dialog->result();
        })
        .answerMessage(win::DialogAnswer::Ok, text);
    form->actAddAccess->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(stayedOpen);
    QCOMPARE(env.dialogs.messages().constFirst().caption, QStringLiteral("Неверные параметры"));
    QCOMPARE(env.count(QStringLiteral("SELECT COUNT(*) FROM &schema.V_SYSUSERS WHERE ID = 100")), 0);
    QVERIFY(!db::Accounts(*env.session).userExists(QStringLiteral("NEWONE")));
}

void tst_Access::changeSetsPasswordAndType()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("C");
    env.giveLogin(100, login, 1);
    // A session of the login open meanwhile: in the group with every service, it may
    // change configurations.
    db::Session before;
    before.connect(env.server.server(), login, QStringLiteral("pw"));
    const auto refusal = [&](const char *sql) {
        const int code = kivtest::errorCodeOf([&] { before.execute(QLatin1String(sql)); });
        before.rollback();
        return code;
    };
    const char *const configs = "DELETE FROM &schema.TERMINALCONFIG WHERE 1 = 0";
    const char *const terminals = "UPDATE &schema.LS_TERMINAL SET TPIDENT = TPIDENT";
    QCOMPARE(refusal(configs), db::ErrorCode::None);
    TFormAccess *form = env.open(QStringLiteral("1111"));
    QVERIFY(form->qEmploye->locate(QStringLiteral("ID"), 100));
    QStringList seen;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = dialogAs<TFormAccessEdit>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        seen << edit->windowTitle() << edit->edLogin->text() << QString::number(edit->AccessId())
             << QString::number(edit->edLogin->isEnabled());
        edit->edPassword->setText(QStringLiteral("Other2"));
        edit->edConfirm->setText(QStringLiteral("Other2"));
        edit->SetAccessId(2);
        edit->OkBtnClick();
        return dialog->result();
    });
    form->actEditAccess->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("Изменение допуска"), login, QStringLiteral("1"), QStringLiteral("0")}));
    QCOMPARE(env.value(QStringLiteral("SELECT ACCESSLIST FROM &schema.V_SYSUSERS WHERE ID = 100")).toInt(), 2);
    QCOMPARE(form->ShownAccessType(), 2);
    db::Session as;
    as.connect(env.server.server(), login, QStringLiteral("Other2"));
    QVERIFY(as.isConnected());
    // Its next statement follows the new group (terminals and points of sale) where the
    // database keeps the rights; on the embedded engine the program's checks are all.
    const bool serverRights = engine == QLatin1String("postgres");
    QCOMPARE(refusal(configs), serverRights ? db::ErrorCode::InsufficientPrivileges : db::ErrorCode::None);
    QCOMPARE(refusal(terminals), db::ErrorCode::None);
}

// Member 1 has a login already, so recording another one for it fails after the
// account was made: the account must not survive to be committed with the session.
void tst_Access::unrecordedLoginLeavesNoAccount()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString login = uniqueLogin("U");
    env.logins << login;
    env.open(QStringLiteral("1111"));
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *edit = dialogAs<TFormAccessEdit>(dialog);
        if (!edit)
            return int(QDialog::Rejected);
        edit->edLogin->setText(login);
        edit->edPassword->setText(QStringLiteral("pw"));
        edit->edConfirm->setText(QStringLiteral("pw"));
        edit->SetAccessId(1);
        edit->OkBtnClick();
        return dialog->result();
    });
    QVERIFY(kivtest::errorCodeOf([&] { TFormAccessEdit::Assign(1, env.session.get(), env.server.schema()); }) != 0);
    QCOMPARE(env.dialogs.remaining(), 0);
    env.session->commit();
    QVERIFY(!db::Accounts(*env.session).userExists(login));
    QCOMPARE(env.value(QStringLiteral("SELECT LOGIN FROM &schema.V_SYSUSERS WHERE ID = 1")).toString(), QStringLiteral("KIVADMIN"));
}

QTEST_MAIN(tst_Access)
#include "tst_access.moc"

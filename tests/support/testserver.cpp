#include "testserver.h"

#include "accounts.h"
#include "error.h"
#include "schemainstaller.h"
#include "serveradmin.h"
#include "session.h"
#include "storedproc.h"
#include "tableprivileges.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <algorithm>

namespace kivtest {

namespace {

// Names unique per test program, process and server, since tests of several engineers
// run at once against the same cluster.
QString uniqueTag()
{
    static QAtomicInt counter;
    QString app = QCoreApplication::applicationName().toLower();
    app.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return QStringLiteral("%1_%2_%3").arg(app.left(20)).arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

QStringList engines() { return {QStringLiteral("sqlite"), QStringLiteral("postgres")}; }

void addEngineColumn() { QTest::addColumn<QString>("engine"); }

void addEngineRow(const QString &engine, const QString &tag)
{
    const QString name = tag.isEmpty() ? engine : engine + u':' + tag;
    QTest::newRow(qPrintable(name)) << engine;
}

void addEngineRows()
{
    addEngineColumn();
    for (const QString &e : engines())
        addEngineRow(e);
}

TestServer::TestServer(const QString &engine, Setup setup) : m_engine(engine)
{
    kivdb::registerDatabaseObjects();
    const QString tag = uniqueTag();
    m_tag = tag.toUpper();
    m_schema = QStringLiteral("KIVT");
    m_admin = (QStringLiteral("ADM_") + tag).toUpper().left(30);
    m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (engine == QLatin1String("sqlite")) {
        m_folder = QDir::temp().filePath(QStringLiteral("kivtest_") + tag);
        m_server = m_folder;
    } else if (engine == QLatin1String("postgres")) {
        const QString base = qEnvironmentVariable("KIV_TEST_PG");
        if (base.isEmpty()) {
            m_failure = QStringLiteral("KIV_TEST_PG is not set: run the tests through scripts/test.sh, which starts "
                                       "the PostgreSQL test cluster and exports its address");
            return;
        }
        QUrl url(base);
        url.setPath(u'/' + QStringLiteral("kivt_") + tag);
        m_server = url.toString();
    } else {
        m_failure = QStringLiteral("unknown engine \"%1\"").arg(engine);
        return;
    }
    try {
        setUp(setup);
    } catch (const db::Error &e) {
        m_failure = QStringLiteral("cannot set up a %1 test server: %2").arg(engine, e.message());
    }
}

TestServer::~TestServer()
{
    if (!m_created)
        return;
    try {
        db::ServerAdmin::dropServer(m_server);
    } catch (const db::Error &e) {
        qWarning("TestServer: cannot drop %s: %s", qPrintable(m_engine), e.what());
    }
}

void TestServer::setUp(Setup setup)
{
    db::ServerAdmin::createServer(m_server);
    m_created = true;
    if (setup == Empty)
        return;
    if (setup == Install || setup == InstallDemo) {
        kivdb::InstallOptions options;
        options.server = m_server;
        options.schema = m_schema;
        options.adminUser = m_admin;
        options.adminPassword = m_password;
        options.demo = setup == InstallDemo;
        kivdb::SchemaInstaller::install(options);
        return;
    }
    db::Session owner;
    owner.connectOwner(m_server);
    db::ServerAdmin::createSchema(owner, m_schema);
    owner.commit();
    db::Accounts accounts(owner);
    accounts.createUser(m_admin, m_password, m_schema);
    accounts.grantAccountAdmin(m_admin);
    accounts.setLoginKind(m_admin, m_schema, db::LoginKind::Administrator);
    owner.commit();
}

bool TestServer::isReady() const { return m_failure.isEmpty(); }
QString TestServer::failure() const { return m_failure; }
QString TestServer::engine() const { return m_engine; }
QString TestServer::server() const { return m_server; }
QString TestServer::schema() const { return m_schema; }
QString TestServer::adminUser() const { return m_admin; }
QString TestServer::adminPassword() const { return m_password; }

std::unique_ptr<db::Session> TestServer::connectAdmin() const
{
    auto s = std::make_unique<db::Session>();
    s->connect(m_server, m_admin, m_password);
    return s;
}

std::unique_ptr<db::Session> TestServer::connectOwner() const
{
    auto s = std::make_unique<db::Session>();
    s->connectOwner(m_server);
    return s;
}

// A login's password is its name backwards with the server's: unique, and known to the
// test without keeping it.
static QString loginPassword(const QString &user, const QString &adminPassword)
{
    QString reversed = user;
    std::reverse(reversed.begin(), reversed.end());
    return reversed + u'-' + adminPassword;
}

QString TestServer::ensureLogin(const QString &prefix, db::LoginKind kind) const
{
    const QString user = (prefix + m_tag).left(30);
    if (!m_logins.contains(user)) {
        createLogin(user, loginPassword(user, m_password), kind);
        m_logins << user;
    }
    return user;
}

QString TestServer::operatorUser() const
{
    const bool made = m_logins.contains((QStringLiteral("OPR_") + m_tag).left(30));
    const QString user = ensureLogin(QStringLiteral("OPR_"), db::LoginKind::Operator);
    if (!made)
        recordOperator(user);
    return user;
}

// The operator works in an access group of its own whose menu holds every service that
// writes the schema's data, registered first where the schema has not registered it, as
// an administrator sets one up in the host: the database gives it what those services write.
void TestServer::recordOperator(const QString &user) const
{
    auto admin = connectAdmin();
    if (!admin->objectExists(QStringLiteral("T_ACCESS"), m_schema))
        return;
    QStringList services;
    for (const kivdb::ServiceWrite &w : kivdb::serviceWrites()) {
        if (!services.contains(w.serviceGuid))
            services << w.serviceGuid;
    }
    // The group and its menu are written as the menu settings write them; recording the
    // login then gives the database's rights once.
    const auto nextId = [&](const char *sequence) { return admin->nextSequenceValue(QString::fromLatin1(sequence), m_schema); };
    const qint64 group = nextId("S_ACCESS");
    admin->execute(QStringLiteral("INSERT INTO &schema.T_ACCESS (ACCESSID, NAME) VALUES (:A, :N)"),
                   {{QStringLiteral("A"), group}, {QStringLiteral("N"), OperatorGroupName}});
    for (const QString &guid : services) {
        QVariant item = admin->singleValue(QStringLiteral("SELECT MAX(ITEMID) FROM &schema.T_SRVITEMS WHERE GUID = :G"),
                                           {{QStringLiteral("G"), guid}});
        if (item.isNull()) {
            item = nextId("S_SRVITEMS");
            admin->execute(QStringLiteral("INSERT INTO &schema.T_SRVITEMS (ITEMID, GUID, DLLNAME, SRVNAME) VALUES (:I, :G, :G, :G)"),
                           {{QStringLiteral("I"), item}, {QStringLiteral("G"), guid}});
        }
        admin->execute(QStringLiteral("INSERT INTO &schema.T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, ITEMID, ITEMMODE, SORT_ORDER)"
                                      " VALUES (:ID, :A, 0, 0, :I, '1111111111', 1)"),
                       {{QStringLiteral("ID"), nextId("S_MENUCFG")}, {QStringLiteral("A"), group}, {QStringLiteral("I"), item}});
    }
    // No member of staff has a negative number: the tests' own staff and logins keep theirs.
    db::StoredProc::call(*admin, m_schema + QStringLiteral(".EMPLOYE_PACK.INS_SYSUSER"), QVariantList{-1, user, group, 0});
    admin->commit();
}
QString TestServer::operatorPassword() const { return loginPassword(operatorUser(), m_password); }

std::unique_ptr<db::Session> TestServer::connectOperator() const
{
    auto s = std::make_unique<db::Session>();
    s->connect(m_server, operatorUser(), operatorPassword());
    return s;
}

QString TestServer::loadServerUser() const { return ensureLogin(QStringLiteral("LDR_"), db::LoginKind::LoadServer); }
QString TestServer::loadServerPassword() const { return loginPassword(loadServerUser(), m_password); }

void TestServer::installSchema(bool demo)
{
    kivdb::InstallOptions options;
    options.server = m_server;
    options.schema = m_schema;
    options.adminUser = m_admin;
    options.adminPassword = m_password;
    options.demo = demo;
    kivdb::SchemaInstaller::install(options);
}

void TestServer::createLogin(const QString &user, const QString &password) const
{
    auto owner = connectOwner();
    db::Accounts accounts(*owner);
    accounts.createUser(user, password, m_schema);
    owner->commit();
}

void TestServer::createLogin(const QString &user, const QString &password, db::LoginKind kind) const
{
    auto owner = connectOwner();
    db::Accounts accounts(*owner);
    accounts.createUser(user, password, m_schema);
    accounts.setLoginKind(user, m_schema, kind);
    owner->commit();
}

int errorCodeOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const db::Error &e) {
        return e.code();
    }
    return db::ErrorCode::None;
}

} // namespace kivtest

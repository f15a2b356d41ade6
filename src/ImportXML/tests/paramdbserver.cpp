#include "paramdbserver.h"

#include "error.h"
#include "schemainstaller.h"
#include "script.h"
#include "serveradmin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

ParamDbServer::ParamDbServer(const QString &engine)
{
    kivdb::registerDatabaseObjects();
    const QString tag = QStringLiteral("imp_%1_%2").arg(QCoreApplication::applicationPid())
                            .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    m_tag = tag;
    if (engine == QLatin1String("sqlite")) {
        m_server = QDir::temp().filePath(QStringLiteral("kivtest_") + tag);
    } else {
        const QString base = qEnvironmentVariable("KIV_TEST_PG");
        if (base.isEmpty()) {
            m_failure = QStringLiteral("KIV_TEST_PG is not set: run the tests through scripts/test.sh, which starts "
                                       "the PostgreSQL test cluster and exports its address");
            return;
        }
        QUrl url(base);
        url.setPath(QStringLiteral("/kivt_") + tag);
        m_server = url.toString();
    }
    try {
        db::ServerAdmin::createServer(m_server);
        m_created = true;
        install();
    } catch (const db::Error &e) {
        m_failure = QStringLiteral("cannot set up a %1 server: %2").arg(engine, e.message());
    }
}

ParamDbServer::~ParamDbServer()
{
    m_session.reset();
    if (!m_created)
        return;
    try {
        db::ServerAdmin::dropServer(m_server);
    } catch (const db::Error &e) {
        qWarning("ParamDbServer: cannot drop the server: %s", e.what());
    }
}

// The whole schema, as every program has it: the import's closing steps read beyond the
// parameter model (a version's conversion array is found among its arrays' columns).
void ParamDbServer::install()
{
    kivdb::InstallOptions options;
    options.server = m_server;
    options.schema = m_schema;
    options.adminUser = (QStringLiteral("ADM_") + m_tag).toUpper().left(30);
    options.adminPassword = QUuid::createUuid().toString(QUuid::WithoutBraces);
    kivdb::SchemaInstaller::install(options);
    m_session = std::make_unique<db::Session>();
    m_session->connectOwner(m_server);
    m_session->setSchema(m_schema);
}

void ParamDbServer::runFile(const QString &relativePath)
{
    QFile f(QStringLiteral(KIV_SOURCE_DIR "/database/") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(db::ErrorCode::ObjectNotFound, "ParamDbServer::runFile", f.fileName());
    db::Script script(m_session.get());
    script.setSql(QString::fromUtf8(f.readAll()));
    script.execute();
    m_session->commit();
}

std::unique_ptr<db::Session> ParamDbServer::connectOther() const
{
    auto s = std::make_unique<db::Session>();
    s->connectOwner(m_server);
    s->setSchema(m_schema);
    return s;
}

/*
 * Installs a schema on a test server, fills it with one small parameter model and offers thin
 * helpers to run SQL, read one value, call a stored routine and open a row model on top. ModelEnv
 * owns the server and the one operator session its helpers share, so a change saved by one model
 * is seen by the next one opened, committed or not. The mode flag picks both the owner ids and the
 * model field they go into. A test must check that the server is ready before it uses the session,
 * which stays null otherwise.
 */
#pragma once

// A small parameter model both editor-model tests stand on: version 601 of application
// 501 with the array 800 (elements NAME 801, default "none", and COUNT 802, default
// "0"), the templates 11, 12 and 13 and the configurations 21, 22 and 23 of that
// version. Tests add what they need on top with exec().

#include "testserver.h"

#include "query.h"
#include "session.h"
#include "field.h"
#include "storedproc.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <memory>

namespace editortest {

// The SQL below repeats 601 and 800 as literals, so these constants and the inserts must change
// together.
constexpr qint64 Version = 601;
constexpr qint64 ArrayParam = 800;

struct Owners
{
    qint64 first;  // edited alone
    qint64 second; // edited with the first in a group
    qint64 other;  // never in a group
};
constexpr Owners Templates{11, 12, 13};
// Configuration 21 is made from template 11, 22 from 12 and 23 from 13.
constexpr Owners Configs{21, 22, 23};

inline const char *modeName(bool configMode)
{
    return configMode ? "config" : "template";
}

// One row per engine and mode, named "<engine>:<mode>[:<tag>]", with the columns
// "engine" and "config"; the caller streams its own columns after them.
inline QTestData &addModeRow(const QString &engine, bool config, const char *tag = nullptr)
{
    QString name = engine + QLatin1Char(':') + QLatin1String(modeName(config));
    if (tag)
        name += QLatin1Char(':') + QLatin1String(tag);
    // The caller must stream its own values in the order it added its columns, after the two
    // streamed here.
    return QTest::newRow(qPrintable(name)) << engine << config;
}

inline void addModeColumns()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("config");
}

inline void addModeRows()
{
    // Columns have to exist before the first row is added.
    addModeColumns();
    for (const QString &engine : kivtest::engines())
        for (bool config : {false, true})
            addModeRow(engine, config);
}

struct ModelEnv
{
    ModelEnv(const QString &engine, bool configMode)
        : server(engine, kivtest::TestServer::Install), config(configMode), owners(configMode ? Configs : Templates)
    {
        // An unready server ends the construction here with a null session, which call() would
        // dereference.
        if (!server.isReady())
            return;
        session = server.connectOperator();
        // Parents come before the rows that refer to them. HEADORDER makes NAME column 0 and COUNT
        // column 1 of the array.
        const QStringList model{
            "INSERT INTO &schema.APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')",
            "INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'a', 500)",
            "INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, DATECREATE) "
            "VALUES (601, 501, '1.0', 'A', '2024-01-01 00:00:00')",
            "INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (510, 501, 1, 'M')",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME) VALUES (800, 510, 1, 'A', 'LIST')",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, INARRAY) VALUES (801, 510, 2, 'P', 'NAME', 1)",
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, INARRAY) VALUES (802, 510, 3, 'P', 'COUNT', 1)",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (900, 800, 'a')",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (901, 801, 'n', 7, 'none')",
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (902, 802, 'c', 1, '0')",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (800, 601, 900)",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (801, 601, 901)",
            "INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (802, 601, 902)",
            "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 801, 1, 510)",
            "INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (900, 802, 2, 510)",
        };
        for (const QString &sql : model)
            exec(sql);
        // Inside the loop config is a configuration id and hides the member of the same name.
        for (const auto &[templ, config] : {std::pair{Templates.first, Configs.first}, {Templates.second, Configs.second},
                                            {Templates.other, Configs.other}}) {
            // One arg() fills both places of %1, so template 11 is named T11. It must exist before
            // the configuration that points to it.
            exec(QStringLiteral("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) "
                                "VALUES (%1, 'T%1', 601)")
                     .arg(templ));
            exec(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, "
                                "LOADMODE) VALUES (%1, %2, 601, 1)")
                     .arg(config)
                     .arg(templ));
        }
    }

    // Replaces &schema with the installed schema and runs in the shared session without
    // committing.
    void exec(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }

    QVariant value(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.open();
        // Gives the first column of the first row, or an invalid QVariant when the query finds
        // nothing.
        return q.isEof() ? QVariant() : q.field(0)->value();
    }

    QVariant call(const QString &routine, const QVariantMap &args)
    {
        return db::StoredProc::call(*session, server.schema() + QLatin1Char('.') + routine, args);
    }

    // Opens a model (TArrayRows, TTableCells) of the parameter for the owner, in this
    // environment's mode.
    template<class Model>
    std::unique_ptr<Model> openModel(qint64 param, qint64 owner, const QList<qint64> &group)
    {
        // The model gets a raw session pointer, so it must be gone before the environment is. Its
        // fields are set before Open(), and an empty group means the owner is edited alone.
        auto model = std::make_unique<Model>(server.schema(), session.get());
        model->ParamId = param;
        model->ConfigMode = config;
        (config ? model->ConfigId : model->TemplateId) = owner;
        model->GroupIds = group;
        model->Open();
        return model;
    }

    kivtest::TestServer server;
    // Declared after the server, so the session is destroyed before the server it is connected to.
    std::unique_ptr<db::Session> session;
    bool config;
    Owners owners;
};

} // namespace editortest

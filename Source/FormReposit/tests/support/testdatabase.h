#pragma once

// A throw-away embedded server with one schema, and a stand-in for the database
// language package: it answers the user's language from a setting, translates the
// Russian and the transliterated texts it knows (an unknown text gives an empty
// answer, as the package does) and counts the texts it was asked for.

#include "package.h"
#include "packageregistry.h"
#include "routinecall.h"
#include "serveradmin.h"
#include "session.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

struct FakeLanguage
{
    int aplLangId = 9;
    QHash<QString, QString> russian;  // Russian source text -> translation
    QHash<QString, QString> latin;    // transliterated or English source -> translation
    QStringList askedRussian;
    QStringList askedLatin;

    static FakeLanguage &instance()
    {
        static FakeLanguage language;
        return language;
    }
    void reset() { *this = FakeLanguage(); }
};

class FakeLangPack : public db::Package
{
public:
    FakeLangPack()
        : Package(QStringLiteral("LANG_PACK"))
    {
        const auto language = [](db::RoutineCall &call) {
            call.setResult(call.routineName().contains(QStringLiteral("SUB")) ? 0 : FakeLanguage::instance().aplLangId);
        };
        for (const char *name : {"GET_USER_APL_LANG_ID", "GET_USER_APL_LANG_SUB_ID", "GET_USER_REP_LANG_ID",
                                 "GET_USER_REP_LANG_SUB_ID"})
            addFunction(QString::fromLatin1(name), db::FieldType::Integer, {}, language);
        addFunction(QStringLiteral("GET_RESOURCE_APL_TXT"), db::FieldType::String, {{QStringLiteral("P_TEXT")}},
                    [](db::RoutineCall &call) {
                        FakeLanguage &l = FakeLanguage::instance();
                        const QString text = call.argString(QStringLiteral("P_TEXT"));
                        l.askedRussian << text;
                        call.setResult(l.russian.value(text));
                    });
        addFunction(QStringLiteral("GET_RESOURCE_APL_EN_TXT"), db::FieldType::String, {{QStringLiteral("P_TEXT")}},
                    [](db::RoutineCall &call) {
                        FakeLanguage &l = FakeLanguage::instance();
                        const QString text = call.argString(QStringLiteral("P_TEXT"));
                        l.askedLatin << text;
                        call.setResult(l.latin.value(text));
                    });
    }

    static void registerOnce()
    {
        db::PackageRegistry &registry = db::PackageRegistry::instance();
        if (!registry.contains(QStringLiteral("LANG_PACK")))
            registry.add(std::make_unique<FakeLangPack>());
    }
};

class TestDatabase
{
public:
    static constexpr const char *SchemaName = "KIVT";

    TestDatabase()
    {
        FakeLangPack::registerOnce();
        QVERIFY(dir.isValid());
        server = dir.filePath(QStringLiteral("server"));
        db::ServerAdmin::createServer(server);
        session.connectOwner(server);
        db::ServerAdmin::createSchema(session, QString::fromLatin1(SchemaName));
        session.setSchema(QString::fromLatin1(SchemaName));
    }

    QTemporaryDir dir;
    QString server;
    db::Session session;
};

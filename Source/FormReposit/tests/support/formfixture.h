#pragma once

// What the form tests share: a database with the language package, the module's
// translation module made from it, and a scripted dialog service.

#include "testdatabase.h"

#include "uTranslationModule.h"

#include "scripteddialogs.h"

#include <memory>

class FormFixture
{
public:
    explicit FormFixture(int langId = 25)
    {
        FakeLanguage::instance().reset();
        FakeLanguage::instance().aplLangId = langId;
        database = std::make_unique<TestDatabase>();
        CreateComLanguages(QString::fromLatin1(TestDatabase::SchemaName), &database->session);
        dialogs = std::make_unique<win::ScriptedDialogs>();
    }
    ~FormFixture()
    {
        dialogs.reset();
        ReleaseTranslationModule();
    }

    db::Session &session() { return database->session; }
    QString schema() const { return QString::fromLatin1(TestDatabase::SchemaName); }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<win::ScriptedDialogs> dialogs;
};

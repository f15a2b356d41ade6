#pragma once

// The module's translation module: one object per module, created on first need from
// the schema and session the host hands over, holding the module's language data
// module. Every text a form shows goes through it. The common library's routines of the
// same names (TranslateAplText, GetComLanguages in uComLanguages.h) work on the same
// language data module once this object exists, so texts translated either way share
// one cache of translated texts.

#include <QtCore/QPointer>
#include <QtCore/QString>

class TLanguagesDM;

namespace db {
class Session;
}

class IComLanguages
{
public:
    virtual ~IComLanguages() = default;
    virtual void TranslateAplText(QString &S, QString &Dest) = 0;
    virtual void TranslateAplTextDM(TLanguagesDM *&DM, QString &S, QString &Dest) = 0;
    virtual void TranslateAplEnText(QString &S, QString &Dest) = 0;
    virtual QString TranslateAplINIText(int &LangId, const QString &Key, const QString &Default) = 0;
    virtual TLanguagesDM *GetComLanguages() = 0;
};

class TComLanguages : public IComLanguages
{
public:
    // The language data module belongs to the application object and outlives this.
    TComLanguages(const QString &Schema, db::Session *Session);
    ~TComLanguages() override;

    void TranslateAplText(QString &S, QString &Dest) override;
    void TranslateAplTextDM(TLanguagesDM *&DM, QString &S, QString &Dest) override;
    void TranslateAplEnText(QString &S, QString &Dest) override;
    QString TranslateAplINIText(int &LangId, const QString &Key, const QString &Default) override;
    TLanguagesDM *GetComLanguages() override;

private:
    void shareWithCommonRoutines();

    QPointer<TLanguagesDM> LanguagesDM;
};

// Creates the module's translation module on the first call; later calls do nothing
// (the first schema and session win). Guarded, as modules may be entered from threads.
void CreateComLanguages(const QString &Schema, db::Session *Session);
// Throws "The translation module is not initialized!" when none was created.
IComLanguages *GetTranslationModule();
bool TranslationModuleExists();
// Frees the module's translation module, as when the module unloads.
void ReleaseTranslationModule();

// A Russian text through the translation module when it exists, else unchanged.
QString TranslatedOrSame(const QString &text);

#include "uTranslationModule.h"

#include "uComExceptions.h"
#include "uComLanguages.h"
#include "uLanguagesDM.h"
#include "uTranslationCore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <memory>

namespace {

struct ModuleTranslation
{
    QMutex lock;
    std::unique_ptr<TComLanguages> module;
};

ModuleTranslation &moduleTranslation()
{
    static ModuleTranslation state;
    return state;
}

} // namespace

TComLanguages::TComLanguages(const QString &Schema, db::Session *Session)
    : LanguagesDM(new TLanguagesDM(QCoreApplication::instance(), Schema, Session))
{
    shareWithCommonRoutines();
}

TComLanguages::~TComLanguages() = default;

void TComLanguages::shareWithCommonRoutines()
{
    // The common library's routines translate through their own unit variable; hand
    // them this module's data module so both keep one list of translated texts.
    TLanguagesDM *dm = LanguagesDM.data();
    QString none;
    QString ignored;
    ::TranslateAplTextDM(dm, none, ignored);
}

void TComLanguages::TranslateAplText(QString &S, QString &Dest)
{
    Dest = TranslateAplTextWith(LanguagesDM.data(), S);
}

void TComLanguages::TranslateAplTextDM(TLanguagesDM *&DM, QString &S, QString &Dest)
{
    LanguagesDM = DM;
    shareWithCommonRoutines();
    TranslateAplText(S, Dest);
}

void TComLanguages::TranslateAplEnText(QString &S, QString &Dest)
{
    Dest = TranslateAplEnTextWith(LanguagesDM.data(), S);
}

QString TComLanguages::TranslateAplINIText(int &LangId, const QString &Key, const QString &Default)
{
    return TranslateAplINITextFor(LangId, Key, Default);
}

TLanguagesDM *TComLanguages::GetComLanguages()
{
    return LanguagesDM.data();
}

void CreateComLanguages(const QString &Schema, db::Session *Session)
{
    ModuleTranslation &state = moduleTranslation();
    QMutexLocker locker(&state.lock);
    if (state.module)
        return;
    state.module = std::make_unique<TComLanguages>(Schema, Session);
}

IComLanguages *GetTranslationModule()
{
    ModuleTranslation &state = moduleTranslation();
    QMutexLocker locker(&state.lock);
    if (!state.module)
        throw Exception(QStringLiteral("The translation module is not initialized!"));
    return state.module.get();
}

bool TranslationModuleExists()
{
    ModuleTranslation &state = moduleTranslation();
    QMutexLocker locker(&state.lock);
    return state.module != nullptr;
}

void ReleaseTranslationModule()
{
    ModuleTranslation &state = moduleTranslation();
    QMutexLocker locker(&state.lock);
    state.module.reset();
}

QString TranslatedOrSame(const QString &text)
{
    if (!TranslationModuleExists())
        return text;
    QString s = text;
    QString dest;
    GetTranslationModule()->TranslateAplText(s, dest);
    return dest;
}

#include "uPultronCfg.h"

#include "apptranslations.h"
#include "commatext.h"
#include "dialogs.h"
#include "inifile.h"
#include "systemfolders.h"
#include "uAppLanguage.h"
#include "uPultronFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <memory>
#include <stdexcept>

const QString DefaultScheme = QStringLiteral("DORVALEX5");

namespace {

const QString START = QStringLiteral("START");
const QString CONNECTION = QStringLiteral("CONNECTION");
const QString SCHEMES = QStringLiteral("SCHEMES");
const QString FORM = QStringLiteral("FORM");

std::unique_ptr<rtl::IniFile> s_ini;
std::unique_ptr<rtl::IniFile> s_langFile;
int s_selectedLangId = 0; // the language SelectLanguage chose last; 0 before

QString folder()
{
    return QDir(win::programFolder()).absolutePath();
}

QString sectionName(int section)
{
    switch (section) {
    case WRD_HELP:
        return QStringLiteral("WRD_HELP");
    case WRD_MESSAGE:
        return QStringLiteral("WRD_MESSAGE");
    default:
        return QStringLiteral("WRD_WORDS");
    }
}

bool readFlag(const QString &key, bool def)
{
    return PultronIni().readBool(FORM, key, def);
}

void warnFileNotFound(const QString &path)
{
    const QString text = GetLangText(QStringLiteral("rstr_fmtmsg_FileIsNotFound"),
                                     RuEn(QStringLiteral("Файл \"%s\" не найден"), QStringLiteral("\"%s\" file is not found")),
                                     WRD_MESSAGE);
    MsgBox(QString(text).replace(QStringLiteral("%s"), path), QString(), win::MessageBoxFlag::IconWarning);
}

} // namespace

rtl::IniFile &PultronIni()
{
    if (!s_ini)
        s_ini = std::make_unique<rtl::IniFile>(folder() + QStringLiteral("/Pultron.ini"));
    return *s_ini;
}

void ResetPultronCfg()
{
    s_ini.reset();
    s_langFile.reset();
    s_selectedLangId = 0;
}

int SelectedLangId(int Default)
{
    return s_selectedLangId > 0 ? s_selectedLangId : GetLangId(Default);
}

int GetLangId(int Default) { return PultronIni().readInteger(START, QStringLiteral("LangID"), Default); }
QString GetServer() { return PultronIni().readString(CONNECTION, QStringLiteral("server"), QStringLiteral("DORVALEX")); }
void SetServer(const QString &Value) { PultronIni().writeString(CONNECTION, QStringLiteral("server"), Value); }
QString GetUser() { return PultronIni().readString(CONNECTION, QStringLiteral("user"), QStringLiteral("DV_USER")); }
void SetUser(const QString &Value) { PultronIni().writeString(CONNECTION, QStringLiteral("user"), Value); }
int GetHome() { return PultronIni().readInteger(CONNECTION, QStringLiteral("home"), 0); }
void SetHome(int Value) { PultronIni().writeInteger(CONNECTION, QStringLiteral("home"), Value); }
bool IsUseOCI7() { return PultronIni().readBool(CONNECTION, QStringLiteral("useoci7"), false); }
bool IsEncode() { return PultronIni().readBool(CONNECTION, QStringLiteral("encode"), false); }
bool IsStoreInReg() { return PultronIni().readBool(CONNECTION, QStringLiteral("StoreInReg"), false); }

QString GetActiveScheme()
{
    rtl::IniFile &ini = PultronIni();
    if (ini.sectionExists(SCHEMES)) {
        for (const QString &key : ini.readSection(SCHEMES)) {
            if (ini.readBool(SCHEMES, key, false))
                return key;
        }
    }
    SetActiveScheme(DefaultScheme);
    return DefaultScheme;
}

void SetActiveScheme(const QString &Scheme)
{
    rtl::IniFile &ini = PultronIni();
    if (ini.sectionExists(SCHEMES)) {
        for (const QString &key : ini.readSection(SCHEMES))
            ini.writeBool(SCHEMES, key, false);
    }
    ini.writeBool(SCHEMES, Scheme, true);
}

void AddScheme(const QString &Scheme, bool Active)
{
    if (Scheme.trimmed().isEmpty())
        throw std::logic_error("AddScheme: Scheme(sname) = ' '");
    PultronIni().writeBool(SCHEMES, Scheme, Active);
}

void GetSchemes(QStringList *SchemesList)
{
    if (!SchemesList)
        throw std::logic_error("GetSchemes: SchemesList(sList) = nil");
    *SchemesList = PultronIni().readSection(SCHEMES);
}

void DeleteScheme(const QString &Scheme) { PultronIni().deleteKey(SCHEMES, Scheme); }

bool IsHideMinimized() { return readFlag(QStringLiteral("HideMinimized"), true); }
void SetHideMinimized(bool Value) { PultronIni().writeBool(FORM, QStringLiteral("HideMinimized"), Value); }
bool IsMiniTB() { return readFlag(QStringLiteral("MiniTB"), true); }
void SetMiniTB(bool Value) { PultronIni().writeBool(FORM, QStringLiteral("MiniTB"), Value); }
bool IsCreateSeps() { return readFlag(QStringLiteral("CreateSeps"), true); }
void SetCreateSeps(bool Value) { PultronIni().writeBool(FORM, QStringLiteral("CreateSeps"), Value); }
bool IsFormTop() { return readFlag(QStringLiteral("FormTop"), false); }
void SetFormTop(bool Value) { PultronIni().writeBool(FORM, QStringLiteral("FormTop"), Value); }
bool IsViewLogo() { return readFlag(QStringLiteral("ViewLogo"), false); }
void SetViewLogo(bool Value) { PultronIni().writeBool(FORM, QStringLiteral("ViewLogo"), Value); }

QString GetAppTitle()
{
    const QString name = PultronIni().readString(QStringLiteral("LANG_REFERENCE"), QStringLiteral("CAPTION"), QString());
    if (!name.isEmpty()) {
        const QString title = GetLangText(name, QString(), WRD_WORDS);
        if (!title.isEmpty())
            return title;
    }
    const QString caption = PultronIni().readString(FORM, QStringLiteral("CAPTION"), QString());
    return caption.isEmpty() ? GetDefaultTitle() : caption;
}

QString GetLangText(const QString &Key, const QString &Default, int Section)
{
    if (!s_langFile)
        return Default;
    QString value = s_langFile->readString(sectionName(Section), Key, Default);
    if (Section == WRD_HELP && !value.trimmed().isEmpty()) {
        QString lines;
        for (const QString &item : rtl::commaTextToList(value))
            lines += item + QStringLiteral("\r\n");
        value = lines;
    }
    return value.isEmpty() ? Default : value;
}

bool IsLanguageFileOpen() { return bool(s_langFile); }
QString LanguageFileName() { return s_langFile ? s_langFile->fileName() : QString(); }

// What Qt draws itself (the buttons of message boxes, the file dialog) follows the
// host's language, and so do the system's texts that the forms library and the
// components show before a login, from the phrase collection; at the login the
// operator's language data module takes that over.
static QString withQtTexts(const QString &LangIdText)
{
    s_selectedLangId = LangIdText.toInt();
    win::AppTranslations::setLanguage(LocaleOfLanguage(LangIdText.toInt()));
    if (!IsTranslationReady())
        win::AppTranslations::setTextRoutine(&s_selectedLangId, [](const QString &source) { return TranslateHostText(source); });
    return LangIdText;
}

QString SelectLanguage(const QString &PrevIdText, const QString &NewIdText, QString &LangName)
{
    int number;
    QString name;
    if (NewIdText != QStringLiteral("-1")) {
        bool ok = false;
        number = NewIdText.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(NewIdText).toStdString());
        name = LangName;
    } else {
        number = GetLangId(25);
        name = QStringLiteral("Ru");
    }
    const QString res = folder() + QStringLiteral("/Res/");
    const QString langsPath = res + QStringLiteral("Langs.ini");
    if (QFileInfo::exists(langsPath)) {
        name = rtl::IniFile(langsPath).readString(QStringLiteral("LANGS"), QString::number(number), name);
    } else {
        warnFileNotFound(QDir::toNativeSeparators(langsPath));
        if (PrevIdText != QStringLiteral("-1"))
            return PrevIdText;
        name = QStringLiteral("Ru");
    }
    const QString langPath = res + name + QStringLiteral(".ini");
    if (QFileInfo::exists(langPath)) {
        s_langFile = std::make_unique<rtl::IniFile>(langPath);
        LangName = name;
        return withQtTexts(name == QStringLiteral("Ru") ? QStringLiteral("25") : QString::number(number));
    }
    if (number != 25)
        warnFileNotFound(QDir::toNativeSeparators(langPath));
    if (PrevIdText != QStringLiteral("-1"))
        return PrevIdText;
    LangName = QStringLiteral("Ru");
    return withQtTexts(QStringLiteral("25"));
}

bool HasLanguageTexts(int LangId)
{
    if (LangId == 25)
        return true;
    const QString res = folder() + QStringLiteral("/Res/");
    const QString langsPath = res + QStringLiteral("Langs.ini");
    if (!QFileInfo::exists(langsPath))
        return false;
    const QString name = rtl::IniFile(langsPath).readString(QStringLiteral("LANGS"), QString::number(LangId), QString());
    return !name.isEmpty() && QFileInfo::exists(res + name + QStringLiteral(".ini"));
}

void WriteLangId(int LangId)
{
    if (LangId > 0 && HasLanguageTexts(LangId))
        PultronIni().writeInteger(START, QStringLiteral("LangID"), LangId);
    else
        PultronIni().deleteKey(START, QStringLiteral("LangID"));
}

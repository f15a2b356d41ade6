#include "uTranslationCore.h"

#include "inifile.h"
#include "systemfolders.h"
#include "uAppLanguage.h"
#include "uComLanguages.h"
#include "uComFunctions.h"
#include "uLanguagesDM.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

const QString LineBreakMarker = QStringLiteral("'||chr(13)||chr(10)||'");

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Joins the lines of a multi-line text with the marker. When the first CR does not
// come before the first LF, every CR goes first (so a text of CRs alone loses them).
QString joinLines(QString s)
{
    const qsizetype cr = s.indexOf(u'\r');
    const qsizetype lf = s.indexOf(u'\n');
    if (cr >= 0 && (lf < 0 || cr >= lf))
        s.remove(u'\r');
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = s.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(LineBreakMarker);
}

QString markersToLineBreaks(QString text)
{
    return text.replace(LineBreakMarker, CrLf);
}

int windowsLanguageOf(QLocale::Language language)
{
    switch (language) {
    case QLocale::Russian: return 25;
    case QLocale::Ukrainian: return 34;
    case QLocale::Belarusian: return 35;
    case QLocale::Spanish: return 10;
    case QLocale::French: return 12;
    default: return 9;
    }
}

} // namespace

QString TranslateAplTextWith(TLanguagesDM *dm, QString &s)
{
    const QString incoming = s;
    if (!dm)
        return markersToLineBreaks(s);
    if (s.contains(u'\r') || s.contains(u'\n'))
        s = joinLines(s);
    if (dm->Translated.contains(s) || !RusCharExists(s))
        return markersToLineBreaks(incoming);
    dm->RESOURCE_APL_TXT(s);
    const QString result = s.isEmpty() ? QStringLiteral("?") + incoming : s;
    s = result;
    dm->Translated.add(s);
    return markersToLineBreaks(result);
}

QString TranslateAplEnTextWith(TLanguagesDM *dm, QString &s)
{
    if (!dm || dm->Translated.contains(s) || !EngCharExists(s))
        return s;
    const QString incoming = s;
    dm->RESOURCE_APL_EN_TXT(s);
    if (s.isEmpty())
        s = incoming;
    dm->Translated.add(s);
    return s;
}

QString TranslateDataValueWith(TLanguagesDM *dm, const QString &value)
{
    if (!dm || !dm->IsNecessaryAplTrans() || !RusCharExists(value))
        return value;
    QString s = (value.contains(u'\r') || value.contains(u'\n')) ? joinLines(value) : value;
    try {
        dm->RESOURCE_APL_TXT(s);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TranslateDataValue: ") + value + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return value;
    }
    return s.isEmpty() ? value : markersToLineBreaks(s);
}

QString TranslateAplINITextFor(int langId, const QString &key, const QString &defaultText)
{
    QString file;
    switch (langId) {
    case 9: file = QStringLiteral("Res/En.ini"); break;
    case 10: file = QStringLiteral("Res/Es.ini"); break;
    case 12: file = QStringLiteral("Res/Fr.ini"); break;
    case 25: file = QStringLiteral("Res/Ru.ini"); break;
    default: return defaultText;
    }
    const rtl::IniFile ini(QDir(win::programFolder()).filePath(file));
    return ini.readString(QStringLiteral("WRD_WORDS"), key, defaultText);
}

int GetLangGroup(quint16 langId)
{
    return (langId == 25 || langId == 34 || langId == 35) ? 25 : 9;
}

int GetSysLangGroup()
{
    return GetLangGroup(quint16(windowsLanguageOf(QLocale::system().language())));
}

namespace {

// The language group of the session's operator; the system's before a session is bound,
// so that a Russian operator on an English machine reads Russian.
int operatorLangGroup()
{
    const TLanguagesDM *dm = GetComLanguages();
    return dm ? GetLangGroup(quint16(dm->GET_USER_APL_LANG_ID())) : GetSysLangGroup();
}

} // namespace

QString CaseMessageTxt(const QString &rusText, const QString &engText)
{
    return (operatorLangGroup() != 25 && !engText.isEmpty()) ? engText : rusText;
}

QVariant CaseOfGroupLang(const QVariant &rusValue, const QVariant &engValue)
{
    return (operatorLangGroup() != 25 && engValue.isValid()) ? engValue : rusValue;
}

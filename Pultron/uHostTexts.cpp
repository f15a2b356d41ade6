#include "uHostTexts.h"

#include "dialogs.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

QString HostText(const char *Russian)
{
    return TranslateHostText(QString::fromUtf8(Russian));
}

QString FormatS(const QString &Pattern, const QString &Value)
{
    return QString(Pattern).replace(QStringLiteral("%s"), Value);
}

void RunShowingErrors(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), HostText("Ошибка"), win::MessageBoxFlag::IconError);
    }
}

QString LangWord(const char *Key, const QString &Russian, const QString &English)
{
    return GetLangText(QString::fromLatin1(Key), RuEn(Russian, English), WRD_WORDS);
}

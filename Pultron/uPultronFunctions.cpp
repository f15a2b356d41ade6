/*
 * Shows message boxes, chooses and translates the host's texts, and reaches the dialogs of one
 * library loaded at run time. A text takes one of two paths: with a language data module present
 * it is translated through that, and before then through a phrase collection. Lookups by key take
 * a built-in Russian or English text as their default. The library handle and the login flag are
 * shared by the whole process, so GridDialogsLoad must run before a procedure can be resolved,
 * while InputQueryEx also works without it through the plain dialog.
 */
#include "uPultronFunctions.h"

#include "dialogs.h"
#include "moduleloader.h"
#include "phrasecollection.h"
#include "systemfolders.h"
#include "uComLanguages.h"
#include "uLanguagesDM.h"
#include "uPultronCfg.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <stdexcept>

namespace HostTexts {
QString IncorrectService = QStringLiteral("Некорректный сервис");
QString LibraryLoadFailed = QStringLiteral("Загрузка библиотеки \"%s\" не успешна");
QString FunctionNotExists = QStringLiteral("Функция \"%s\" не существует");
QString ServiceListLoading = QStringLiteral("Загрузка списка сервисов");
QString MenuConfigChanged = QStringLiteral("Конфигурация меню была изменена");
QString AllLibraries = QStringLiteral("Список всех библиотек");
QString CurrentServices = QStringLiteral("Список сервисов текущей конфигурации");
QString ToTop = QStringLiteral("К верхнему краю");
QString HideMinimized = QStringLiteral("Скрывать свернутое");
} // namespace HostTexts

namespace {

// GetDefaultTitle reads this to choose how the product title is looked up.
bool s_loggedIn = false;
// Zero means not loaded; resolving and unloading both test for it first.
win::ModuleLoader::Handle s_gridDialogs = 0;
const QString GridDialogsFile = QStringLiteral("GridDialogs.dll");

// The shared forms library's input query, as it exports it.
using TZavInputQuery = bool (*)(const QString &Caption, const QString &Prompt, const QString &OkCaption,
                                const QString &CancelCaption, QString *Value, int MaxLen);

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

const char *const HelpEn[] = {
    "</?> - Help on parameters;",
    "</home> - 'Oracle Home' setting and exit;",
    "</scheme> - Customization of schema and exit;",
    "</scheme=?> - Dialogue of assignment of the scheme and loading;",
    "</disable_reconnect> - Forbid to modify the connection parameters and loading;",
    "</langid=xxx> - Setting the language 'xxx' (by code) and loading;",
    "<[/home=xxx] [/scheme=xxx] [/server=xxx] [/user=xxx] [/password=xxx] [/disable_reconnect] [/langid=xxx]> - Loading with parameters.",
    "",
    "The order and amount of parameters is not Important.",
    // Passwords belong in the login window, not on a command line others can read.
    "The login window is the recommended way to give the password; /password= is kept for old scripts."};

QString helpRu()
{
    return QStringList{
        QStringLiteral("</?> - Справка по параметрам;"),
        QStringLiteral("</home> - Настройка 'Oracle Home' и выход;"),
        QStringLiteral("</scheme> - Настройка схемы и выход;"),
        QStringLiteral("</scheme=?> - Диалог установки схемы и загрузка;"),
        QStringLiteral("</disable_reconnect> - Запрет на изменение соединения и загрузка;"),
        QStringLiteral("</langid=xxx> - Установка языка 'xxx' (по коду) и загрузка;"),
        QStringLiteral("<[/home=xxx] [/scheme=xxx] [/server=xxx] [/user=xxx] [/password=xxx] [/disable_reconnect] [/langid=xxx]> - Загрузка с заданными параметрами."),
        QString(),
        QStringLiteral("Порядок и количество параметров не важны."),
        QStringLiteral("Пароль рекомендуется вводить в окне входа; ключ /password= оставлен для старых сценариев.")}
        .join(QStringLiteral("\r\n"));
}

QString helpEn()
{
    // The empty entry becomes a blank line in the joined text.
    QStringList lines;
    for (const char *line : HelpEn)
        lines.append(QString::fromLatin1(line));
    return lines.join(QStringLiteral("\r\n"));
}

const QString ProductRu = QStringLiteral("КИВ: управление сетью платёжных терминалов");
const QString ProductEn = QStringLiteral("KIV: payment terminal network management");

QString formatted(const QString &pattern, const QString &a, const QString &b)
{
    // Fills the first two "%s" marks in order. The second search starts behind the inserted text,
    // so a "%s" inside that value is not taken for a mark: with "A %s B %s" and a = "x%s", first
    // is 2 and the search goes on from 2 + 3 = 5. A pattern with fewer marks simply drops the
    // extra values.
    QString text = pattern;
    const int first = text.indexOf(QStringLiteral("%s"));
    if (first >= 0)
        text.replace(first, 2, a);
    const int second = text.indexOf(QStringLiteral("%s"), first >= 0 ? first + int(a.size()) : 0);
    if (second >= 0)
        text.replace(second, 2, b);
    return text;
}

} // namespace

int MsgBox(const QString &Text, const QString &Caption, quint32 Flags)
{
    return win::Dialogs::instance().messageBox(QApplication::activeWindow(), Text, Caption, Flags);
}

int MsgBoxDef(const QString &Text, quint32 Flags)
{
    // The caption is translated at each call, so it follows the language state of that moment,
    // before a login as well as after.
    return MsgBox(Text, TranslateHostText(QStringLiteral("Извещение")), Flags);
}

QString RuEn(const QString &Russian, const QString &English)
{
    return GetLangId(25) == 25 ? Russian : English;
}

bool IsTranslationReady()
{
    return GetComLanguages() != nullptr;
}

namespace {

// Before a login the database's translations are out of reach: the host's texts come
// from the phrase collection the database's are loaded from, in the language chosen at
// start-up.
QString PhraseBeforeLogin(const QString &Text)
{
    // Russian is the source language of the host's texts, so it needs no lookup and does not cause
    // the phrase collection to be read.
    const int lang = SelectedLangId(25);
    if (lang == 25)
        return Text;
    // Built once, at the first call that needs another language, and kept until the process ends;
    // later changes to the collection are not seen. Only rows whose source is Russian are taken,
    // and of two rows with the same language and source text the later one wins.
    static const QHash<int, QHash<QString, QString>> phrases = [] {
        QHash<int, QHash<QString, QString>> byLang;
        for (const kivdb::PhraseRow &row : kivdb::PhraseCollection::fromFolder().rows())
            if (row.sourceLang == 25)
                byLang[row.lang].insert(row.sourceText, row.text);
        return byLang;
    }();
    // An unknown language gives an empty table and an unknown text gives itself, so the caller
    // gets the Russian text back in both cases.
    return phrases.value(lang).value(Text, Text);
}

} // namespace

QString TranslateHostText(const QString &Text)
{
    if (!IsTranslationReady())
        return PhraseBeforeLogin(Text);
    // The translation call works on a copy, so the caller's text stays as it was.
    QString source = Text;
    return TranslateAplText(source);
}

QString ServerShown(const QString &Server)
{
    QUrl url(Server, QUrl::StrictMode);
    // Text that does not parse strictly as a URL, has no scheme or carries no login goes back
    // exactly as given, without the rewriting that toString() could bring. This also covers plain
    // names of servers.
    if (!url.isValid() || url.scheme().isEmpty() || url.userInfo().isEmpty())
        return Server;
    url.setUserInfo(QString());
    return url.toString();
}

QString TranslateMarkedText(const QString &Text)
{
    const QString result = TranslateHostText(Text);
    // An empty translation of a text that was not empty shows as the source with a "?" in front,
    // so "Abc" becomes "?Abc" and the gap is visible on screen. An empty source stays empty.
    return result.isEmpty() && !Text.isEmpty() ? QStringLiteral("?") + Text : result;
}

void TranslateMarked(QString &Text) { Text = TranslateMarkedText(Text); }
void TranslateInPlace(QString &Text) { Text = TranslateHostText(Text); }

QString TranslateByKey(const QString &Key, bool LowerFirst, const QString &Default)
{
    TLanguagesDM *dm = GetComLanguages();
    // Without the data module Default comes back unchanged; LowerFirst has no effect on it here.
    return dm ? dm->GET_RESOURCE_APL_TXT_OF_FIELD(Key, LowerFirst, Default) : Default;
}

QString FmtParamNotExtracted(const QString &Parameter, const QString &Name)
{
    // The pattern names the parameter first and the line it was sought in second, so the arguments
    // go in the reverse of this function's own order: Name fills the first mark and Parameter the
    // second. A translated pattern must keep that order, since the marks are filled by position.
    return formatted(GetLangText(QStringLiteral("rstr_fmt_Param_Not_Extract"),
                                 RuEn(QStringLiteral("Параметр \"%s\" не извлечен из строки \"%s\""),
                                      QStringLiteral("\"%s\" parameter is not extracted from line \"%s\"")),
                                 WRD_MESSAGE),
                     Name, Parameter);
}

QString FmtParamNotCorrect(const QString &Name, const QString &Value)
{
    return formatted(GetLangText(QStringLiteral("rstr_fmt_Param_Not_Correct"),
                                 RuEn(QStringLiteral("Параметр \"%s\"(%s) - не корректен"),
                                      QStringLiteral("\"%s\" parameter(%s) - is not correct")),
                                 WRD_MESSAGE),
                     Name, Value);
}

QString GetHelpText()
{
    // The default is only a marker for one of the built-in texts. The resource may hold the same
    // marker, to choose a built-in language, or a full help text of its own.
    const QString def = RuEn(QStringLiteral("%Ru"), QStringLiteral("%En"));
    const QString text = GetLangText(QStringLiteral("rstr_HelpText"), def, WRD_HELP);
    // Trimming serves the comparison alone, so blanks around a marker do no harm; a full text is
    // returned with its own spacing.
    const QString marker = text.trimmed();
    if (marker == QStringLiteral("%Ru"))
        return helpRu();
    if (marker == QStringLiteral("%En"))
        return helpEn();
    return text;
}

QString GetDefaultTitle()
{
    // After a login the Russian title is the key for the translation; before it the title is
    // looked up by resource name, with the built-in pair as default.
    if (HostLoggedIn())
        return TranslateHostText(ProductRu);
    return GetLangText(QStringLiteral("rstrKiv"), RuEn(ProductRu, ProductEn), WRD_WORDS);
}

void TranslateHostTexts()
{
    // Each text is overwritten by its translation, so the Russian source is gone afterwards. A
    // second run would look up the translated text instead of the source, which is why this must
    // run only once.
    for (QString *text : {&HostTexts::IncorrectService, &HostTexts::LibraryLoadFailed, &HostTexts::FunctionNotExists,
                          &HostTexts::ServiceListLoading, &HostTexts::MenuConfigChanged, &HostTexts::AllLibraries,
                          &HostTexts::CurrentServices, &HostTexts::ToTop, &HostTexts::HideMinimized})
        TranslateMarked(*text);
}

void GridDialogsLoad()
{
    // A second call keeps the handle already held, so one unload is enough.
    if (s_gridDialogs)
        return;
    try {
        win::ModuleLoader &loader = win::ModuleLoader::instance();
        // The file is tested before loading so that a missing library gets its own message box,
        // while a library that is present but does not load is only logged. The name is mapped
        // first because the file on disk may be called differently from the name passed to the
        // loader.
        if (!QFileInfo::exists(QDir(win::programFolder()).filePath(win::ModuleLoader::mapFileName(GridDialogsFile)))) {
            MsgBox(QStringLiteral("Kiv: uPultronFunctions.GridDialogsLoad: GridDialogs.dll library is not found"),
                   executableName(), win::MessageBoxFlag::Ok);
            return;
        }
        s_gridDialogs = loader.load(GridDialogsFile);
        // Thrown only to reach the handler below, so a zero handle and an exception from the
        // loader end in the same log line.
        if (!s_gridDialogs)
            throw std::runtime_error(loader.errorString().toStdString());
    } catch (const std::exception &e) {
        // The host works on without the library; its prompts fall back to the plain ones.
        qWarning("uPultronFunctions.GridDialogsLoad: %s", e.what());
    }
}

void GridDialogsUnload()
{
    if (s_gridDialogs && !win::ModuleLoader::instance().unload(s_gridDialogs))
        qWarning("uPultronFunctions.GridDialogsUnload: %s", qPrintable(win::ModuleLoader::instance().errorString()));
    // Cleared even when unloading failed: from here on nothing resolves through the old handle,
    // and GridDialogsLoad may load again.
    s_gridDialogs = 0;
}

bool IsGridDialogsLoaded()
{
    return s_gridDialogs != 0;
}

bool GetGridDialogsProc(void *&Proc, const char *Name)
{
    // Cleared first, so a caller never keeps an old address after a False result.
    Proc = nullptr;
    if (!s_gridDialogs)
        return false;
    Proc = win::ModuleLoader::instance().resolve(s_gridDialogs, Name);
    if (Proc)
        return true;
    MsgBox(QStringLiteral("Kiv: uPultronFunctions.GridDialogsLoad: \"GridDialogs.dll@%1\" procedure is not found")
               .arg(QString::fromLatin1(Name)),
           executableName(), win::MessageBoxFlag::Ok);
    return false;
}

bool InputQueryEx(const QString &Caption, const QString &Prompt, const QString &OkCaption, const QString &CancelCaption,
                  QString &Value, int MaxLen)
{
    void *proc = nullptr;
    // The exported function must match TZavInputQuery exactly, since the cast cannot check it.
    // MaxLen is handed over for the library to apply. If the library is loaded but lacks the
    // procedure, a message box appears first and the plain query follows.
    if (GetGridDialogsProc(proc, "zavInputQuery"))
        return reinterpret_cast<TZavInputQuery>(proc)(Caption, Prompt, OkCaption, CancelCaption, &Value, MaxLen);
    if (!win::Dialogs::instance().inputQuery(QApplication::activeWindow(), Caption, Prompt, Value))
        return false;
    // The plain query knows no limit, so the text is cut after it is confirmed: with MaxLen 10, 14
    // characters become the first 10. Zero or less means no limit.
    if (MaxLen > 0 && Value.size() > MaxLen)
        Value.truncate(MaxLen);
    return true;
}

void SetHostLoggedIn(bool LoggedIn) { s_loggedIn = LoggedIn; }
bool HostLoggedIn() { return s_loggedIn; }

#include "logtexts.h"

#include "inifile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <atomic>
#include <mutex>

namespace {

const QHash<QString, QString> &phrases()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Connect"), QStringLiteral("соединения с БД {Connect}")},
        {QStringLiteral("Upload"), QStringLiteral("выгрузки ресурсов {Destroy}")},
        {QStringLiteral("Discon"), QStringLiteral("разрыва соединения с БД {Disconnect}")},
        {QStringLiteral("CreateFile"), QStringLiteral("создания файла загрузки ПО {fGetTaskSoftData}")},
        {QStringLiteral("QueryGetSize"), QStringLiteral("запроса размера задания для терминала {GetTaskSize}")},
        {QStringLiteral("QueryGetTask"), QStringLiteral("запроса задания для терминала {GetTaskData}")},
        {QStringLiteral("CreateTask"), QStringLiteral("создания задания для терминала {fInsTask}")},
        {QStringLiteral("CreateTaskList"),
         QStringLiteral("формирования представления списка заданий для терминала {fFrameString}")},
        {QStringLiteral("GetTaskListSize"),
         QStringLiteral("запроса размера списка заданий для терминала {GetTaskListSize}")},
        {QStringLiteral("GetTaskList"), QStringLiteral("запроса списка заданий для терминала (не XML) {GetTaskList}")},
        {QStringLiteral("ParseResult"), QStringLiteral("разбора результата выполнения {SetTaskStatus}")},
        {QStringLiteral("GetTaskListXML"), QStringLiteral("запроса списка заданий для терминала (XML) {GetXMLTaskList}")},
        {QStringLiteral("TestConnect"), QStringLiteral("проверки соединения с БД {TestConnect}")},
        {QStringLiteral("CreateFileLoadSW"), QStringLiteral("создания файла загрузки параметров {fGetTaskParamData}")},
        {QStringLiteral("GetServerVer"),
         QStringLiteral("запроса версии сервера удаленной загрузки {KivLoadServerVersion}")},
        {QStringLiteral("GetFileBody"), QStringLiteral("запроса содержания файла \"билда\" {GetFileBody}")},
        {QStringLiteral("GetFileBodySize"), QStringLiteral("запроса размера содержания файла \"билда\" {GetFileBodySize}")},
        {QStringLiteral("pClearTask"), QStringLiteral("очистки задания {pClearTask}")},
    };
    return table;
}

const QHash<QString, QString> &otherTexts()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("rsDCOMEndLoadRes"), QStringLiteral("Окончание загрузки ресурсов {Create}")},
        {QStringLiteral("rsDCOMEndinitialization"), QStringLiteral("Окончание инициализации параметров {pInit}")},
        {QStringLiteral("rsDCOMArchLogBegin"), QStringLiteral("Архивация логов, начало.")},
        {QStringLiteral("rsDCOMArchLogEnd"), QStringLiteral("Архивация логов закончена")},
        {QStringLiteral("rsDCOMArchLogError"), QStringLiteral("Ошибка подключения библиотеки архивирования")},
        {QStringLiteral("rsDCOMDelFiles"), QStringLiteral("Удаление файлов из %s")},
        {QStringLiteral("rsDCOMUploadCache"),
         QStringLiteral("{pExportXmlBlob} - если есть, то выгрузка файла кэша конфигурации}")},
        {QStringLiteral("rsDCOMEndCheckCache"),
         QStringLiteral("{pExportXmlBlob} - Окончание проверки есть ли файл кэша конфигурации")},
        {QStringLiteral("rsDCOMCacheFileSize"), QStringLiteral("Размер файла кэша конфигурации:")},
        {QStringLiteral("rsDCOMBeginExportToXML"),
         QStringLiteral("{pExportConfiguration} - Начало экспорта параметров в файл XML")},
        {QStringLiteral("rsDCOMEndExportToXML"),
         QStringLiteral("{pExportConfiguration} - окончание экспорта параметров в файл XML")},
        {QStringLiteral("rsDCOMFileisEmpty"), QStringLiteral("{GetXMLTaskList} Файл запроса заданий подан пустой")},
        {QStringLiteral("rsDCOMNoTask"), QStringLiteral("{GetXMLTaskList} Не запрошено ни одного задания")},
        {QStringLiteral("rsDCOMNoPreparetask"),
         QStringLiteral("{GetXMLTaskList} Для терминала %s нет подготовленных задач")},
        {QStringLiteral("rsDCOMRPL"), QStringLiteral("Сервер удалённой загрузки")},
        {QStringLiteral("rsDCOMUpload"), QStringLiteral("Выгрузить")},
        {QStringLiteral("rsWordError"), QStringLiteral("Ошибка")},
        {QStringLiteral("rsDCOMServerErrCreate"), QStringLiteral("Ошибка при создании объекта KivTask (Create)")},
        {QStringLiteral("rsDCOMServerErrDestroy"), QStringLiteral("Ошибка при освобождении объекта KivTask (Destroy)")},
        {QStringLiteral("rsDCOMServerErrInit"), QStringLiteral("Ошибка при инициализации сервера (pInit)")},
        {QStringLiteral("rsDCOMServerErrConnect"), QStringLiteral("Ошибка при соединении с сервером (Connect)")},
        {QStringLiteral("rsDCOMServerErrTestConnect"),
         QStringLiteral("Ошибка при тестировании соединения с сервером (TestConnect)")},
        {QStringLiteral("rsDCOMServerErrDisConnect"),
         QStringLiteral("Ошибка при разрыве соединения с сервером (DisConnect)")},
        {QStringLiteral("rsDCOMServerErrGetListSize"),
         QStringLiteral("Ошибка при получении размера списка заданий для терминала (GetTaskListSize)")},
        {QStringLiteral("rsDCOMServerErrGetList"),
         QStringLiteral("Ошибка при получении списка заданий для терминала (GetTaskList)")},
        {QStringLiteral("rsDCOMServerErrGetListXML"),
         QStringLiteral("Ошибка при получении XML списка заданий для терминала (GetXMLTaskList)")},
        {QStringLiteral("rsDCOMServerErrInsTask"), QStringLiteral("Ошибка при создании задания для терминала (fInsTask)")},
        {QStringLiteral("rsDCOMServerErrFrameStr"),
         QStringLiteral("Ошибка при формировании записи о задании для терминала (fFrameString)")},
        {QStringLiteral("rsDCOMServerErrGetTaskSize"),
         QStringLiteral("Ошибка при получении размера задания для терминала (GetTaskSize)")},
        {QStringLiteral("rsDCOMServerErrGetTaskData"),
         QStringLiteral("Ошибка при получении задания для терминала (GetTaskData)")},
        {QStringLiteral("rsDCOMServerErrGetTaskParam"),
         QStringLiteral("Ошибка при получении файла параметров ПО (fGetTaskParamData)")},
        {QStringLiteral("rsDCOMServerErrGetTaskSoft"),
         QStringLiteral("Ошибка при получении файла софта для ПО (fGetTaskSoftData)")},
        {QStringLiteral("rsDCOMServerErrSetStatus"),
         QStringLiteral("Ошибка при разборе результатов загрузки (SetTaskStatus)")},
        {QStringLiteral("rsDCOMServerErrGetFBodySize"),
         QStringLiteral("Ошибка при получении размера содержания файла \"билда\" (GetFileBodySize)")},
        {QStringLiteral("rsDCOMServerErrGetFileBody"),
         QStringLiteral("Ошибка при получении содержания файла \"билда\" (GetFileBody)")},
        {QStringLiteral("rsDCOMServerErrClearTask"), QStringLiteral("Ошибка при очистке задания (pClearTask)")},
        {QStringLiteral("rsDCOMServerErrorLoged"), QStringLiteral("Ошибка логирования (AddDebugToLogFile)")},
        {QStringLiteral("rsDCOMServerErrorConnect"), QStringLiteral("Не удается восстановить соединение с сервером БД!")},
        {QStringLiteral("rsDCOMServerErrorIdent"),
         QStringLiteral("XML-файл не является файлом идентификации терминала!")},
        {QStringLiteral("rsDCOMServerErrorLogPath"), QStringLiteral("Не удается открыть папку логирования!")},
        {QStringLiteral("rsDCOMServerErrorListPath"), QStringLiteral("Не удается открыть папку списков заданий!")},
        {QStringLiteral("rsDCOMServerErrorTaskPath"), QStringLiteral("Не удается открыть папку заданий!")},
        {QStringLiteral("rsDCOMServerErrorFilesPath"), QStringLiteral("Не удается открыть папку файлов \"билдов\"!")},
        {QStringLiteral("rsDCOMCPLErrorInit"), QStringLiteral("Ошибка инициализации настроек сервера KIV!")},
        {QStringLiteral("rsDCOMServerErrOpenRegKey"), QStringLiteral("Не могу открыть ключ реестра \"%s\"!")},
        {QStringLiteral("rsDCOMServerErrCreateRegKey"), QStringLiteral("Не могу создать ключ реестра \"%s\"!")},
        {QStringLiteral("rsDCOMServerErrCreateDir"), QStringLiteral("Не могу создать папку \"%s\"!")},
        {QStringLiteral("rsDCOMServerErrMainTagIdent"),
         QStringLiteral("Главный тэг имеет название \"%s\" вместо требуемого \"%s\"!")},
    };
    return table;
}

std::atomic<int> s_processLanguage{LogTexts::English};

// Language files are read once per folder and language: every log line asks for a text.
struct LanguageCache
{
    std::mutex mutex;
    QHash<QString, QHash<QString, QString>> sections; // file name -> key -> text
};

LanguageCache &languageCache()
{
    static LanguageCache cache;
    return cache;
}

} // namespace

QString LogTexts::builtIn(const QString &key)
{
    static const QString begin = QStringLiteral("rsDCOMBegin");
    static const QString end = QStringLiteral("rsDCOMEnd");
    if (key.startsWith(begin)) {
        const auto it = phrases().constFind(key.mid(begin.size()));
        if (it != phrases().constEnd())
            return QStringLiteral("Начало    ") + *it;
    }
    if (key.startsWith(end)) {
        const auto it = phrases().constFind(key.mid(end.size()));
        if (it != phrases().constEnd())
            return QStringLiteral("Окончание ") + *it;
    }
    return otherTexts().value(key);
}

QString LogTexts::languageFileName(int language)
{
    switch (language) {
    case English: return QStringLiteral("Res/En.ini");
    case Spanish: return QStringLiteral("Res/Es.ini");
    case French: return QStringLiteral("Res/Fr.ini");
    case Russian: return QStringLiteral("Res/Ru.ini");
    default: return {};
    }
}

QString LogTexts::text(const QString &exeFolder, int language, const QString &key, const QString &builtInText)
{
    const QString relative = languageFileName(language);
    if (relative.isEmpty())
        return builtInText;
    const QString fileName = QDir(exeFolder).filePath(relative);
    LanguageCache &cache = languageCache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.sections.find(fileName);
    if (it == cache.sections.end()) {
        QHash<QString, QString> words;
        if (QFileInfo::exists(fileName)) {
            const rtl::IniFile ini(fileName);
            const QString section = QStringLiteral("WRD_WORDS");
            for (const QString &name : ini.readSection(section))
                words.insert(name.toLower(), ini.readString(section, name, {}));
        }
        it = cache.sections.insert(fileName, words);
    }
    const auto found = it->constFind(key.toLower());
    return found == it->constEnd() ? builtInText : *found;
}

QString LogTexts::text(const QString &exeFolder, int language, const QString &key)
{
    return text(exeFolder, language, key, builtIn(key));
}

int LogTexts::processLanguage()
{
    return s_processLanguage.load();
}

void LogTexts::setProcessLanguage(int language)
{
    s_processLanguage.store(language);
}

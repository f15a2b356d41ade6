/*
 * Holds the applet's texts in four languages and translates between language ids and positions in
 * the language lists. The texts sit in one table, a row per text and a column per language; a
 * column is copied into a TAppletTexts, and callers get a reference to the set for an id. Two
 * orders must be kept in step: the Row names with the table rows, and the id list with the
 * language names shown. Unknown ids are accepted throughout, but the fallback differs from
 * function to function.
 */
#include "uAppletTexts.h"

#include <array>

namespace {

// The position here is the position in the language lists, so the order must match Language0 to
// Language3: English, French, Russian, Spanish. It is not the column order of the table.
constexpr std::array<int, 4> LanguageIds = {9, 12, 25, 10};

// One row per text, one column per language: Russian, English, Spanish, French.
enum Column { Russian, English, Spanish, French };
// Used as indexes into Table, so a new name must go to the same place as its row. RowCount stays
// last, because it gives the table its size.
enum Row {
    RowpgboxConfig, RowlaShema, RowpgboxLog, RowlaEntryParams, RowlaInternalParams, RowlaOptionParams,
    RowlaExitParams, RowlaArc, RowLabel1, RowCaption, RowLabel2, RowLabel3, RowlaServerName, RowlaCallMethod,
    RowbtnOK, RowbtnExportRegKey, RowbtnCancel, RowExportRefused,
    Language0, Language1, Language2, Language3,
    Period0, Period1, Period2,
    RowpgboxServer, RowlaAddress, RowlaPort, RowlaTlsCertificate, RowlaTlsKey,
    RowExportTitle, RowExportFilter,
    RowCount
};
using TextRow = std::array<const char *, 4>;

// A surplus row does not compile, but a forgotten one does: the rows after it move up, and the
// last is left with null pointers, which read as empty strings. Swapped rows go unnoticed by the
// compiler as well.
const std::array<TextRow, RowCount> Table = {{
    {"Параметры соединения с БД", "DB connection parameters", "Parametros de conexion con BD", "Parametres de connexion a la BD"},
    {"Схема соединения с БД", "DB connection scheme", "Esquema de conexion con BD", "Schema de connexion a la BD"},
    {"      Логирование", "      Logging", "      Alojamiento en cache", "      Journalisation"},
    {"Значения входных параметров", "IN parameter values", "Valores de parametros entrantes", "Valeurs de parametres d'entree"},
    {"Значения внутренних параметров", "Internal parameter values", "Valores de parametros interiores", "Valeurs de parametres interieurs"},
    {"Значения параметров настроек", "Configuration parameter values", "Valores de parametros de configuraciones", "Valeurs de parametres de configuration"},
    {"Значения выходных параметров", "Output parameter values", "Valores de parametros salientes", "Valeurs de parametres de sortie"},
    {"Архивация файлов  (*.log)", "File archiving (*.log)", "Compresion de archivos  (*.log)", "Archivage de fichiers (*.log)"},
    {"Период архивации", "Archiving period", "Periodo de compresion", "Periode d'archivage"},
    {"Настройка сервера KIV", "KIV server settings", "Configuracion del servidor KIV", "Parametrage du serveur KIV"},
    {"Язык логирования", "Logging language", "Idioma de alojamiento en cache", "Langage de journalisation"},
    {"Язык интерфейса пользователя", "User interface language", "Idioma de interfaz del usuario", "Langage de l'interface d'utilisateur"},
    {"Сервер БД", "DB server", "Servidor de BD", "Serveur de BD"},
    {"Вызовы методов", "Method calls", "Llamada de metodos", "Appels des methodes"},
    {"Сохранить", "Save", "Guardar", "Enregistrer"},
    {"Сохранить настройки", "Save settings", "Guardar opciones", "Enregistrer les reglages"},
    {"Отмена", "Cancel", "Cancelar", "Annulation"},
    {"Выгрузка ключа реестра невозможна, т.к. его не существует!", "The registry key cannot be uploaded as it does not exist!", "Descarga de clave del registro es imposible porque la clave no existe!", "Telechargement de la cle du registre est impossible parce qu'elle n'existe pas!"},
    {"Английский", "English", "Ingles", "Anglais"},
    {"Французкий", "French", "Frances", "Francais"},
    {"Русский", "Russian", "Ruso", "Russe"},
    {"Испанский", "Spanish", "Castellano", "Espagnol"},
    {"неделя", "week", "1 semana", "1 semaine"},
    {"2 недели", "2 weeks", "2 semanas", "2 semaines"},
    {"месяц", "Month", "Mes", "Mois"},
    {"Подключение агентов", "Agents' connection", "Conexion de los agentes", "Connexion des agents"},
    {"Адрес", "Address", "Direccion", "Adresse"},
    {"Порт", "Port", "Puerto", "Port"},
    {"Сертификат TLS (PEM)", "TLS certificate (PEM)", "Certificado TLS (PEM)", "Certificat TLS (PEM)"},
    {"Ключ TLS (PEM)", "TLS key (PEM)", "Clave TLS (PEM)", "Cle TLS (PEM)"},
    {"Сохранить настройки сервера KIV в файл", "Save KIV Load Server Settings in File", "Guardar las opciones del servidor KIV en un archivo", "Enregistrer les reglages du serveur KIV dans un fichier"},
    {"Файлы реестра (*.reg)|*.reg", "REGISTRY FILES (*.reg)|*.reg", "Archivos del registro (*.reg)|*.reg", "Fichiers du registre (*.reg)|*.reg"},
}};

// Copies one language out of the table. A new text needs a member, a row name, a table row and an
// assignment here.
TAppletTexts column(Column c)
{
    // The literals are taken as UTF-8, which the Cyrillic column depends on.
    const auto at = [c](Row r) { return QString::fromUtf8(Table[size_t(r)][size_t(c)]); };
    TAppletTexts t;
    t.pgboxConfig = at(RowpgboxConfig);
    t.laShema = at(RowlaShema);
    t.pgboxLog = at(RowpgboxLog);
    t.laEntryParams = at(RowlaEntryParams);
    t.laInternalParams = at(RowlaInternalParams);
    t.laOptionParams = at(RowlaOptionParams);
    t.laExitParams = at(RowlaExitParams);
    t.laArc = at(RowlaArc);
    t.Label1 = at(RowLabel1);
    t.Caption = at(RowCaption);
    t.Label2 = at(RowLabel2);
    t.Label3 = at(RowLabel3);
    t.laServerName = at(RowlaServerName);
    t.laCallMethod = at(RowlaCallMethod);
    t.btnOK = at(RowbtnOK);
    t.btnExportRegKey = at(RowbtnExportRegKey);
    t.btnCancel = at(RowbtnCancel);
    t.ExportRefused = at(RowExportRefused);
    // Same order as LanguageIds: for Spanish, entry 2 is Ruso and LanguageIds[2] is 25.
    t.Languages = {at(Language0), at(Language1), at(Language2), at(Language3)};
    t.Periods = {at(Period0), at(Period1), at(Period2)};
    t.pgboxServer = at(RowpgboxServer);
    t.laAddress = at(RowlaAddress);
    t.laPort = at(RowlaPort);
    t.laTlsCertificate = at(RowlaTlsCertificate);
    t.laTlsKey = at(RowlaTlsKey);
    t.ExportTitle = at(RowExportTitle);
    // The part before the bar is translated; the mask after it is the same in all four languages.
    t.ExportFilter = at(RowExportFilter);
    return t;
}

} // namespace

// Gives Russian for 25 and equally for an id it does not know, such as 7.
const TAppletTexts &TAppletTexts::ofLanguage(int langId)
{
    // The four sets are built once, on the first call, and live until the program ends, so callers
    // may keep the reference.
    static const TAppletTexts ru = column(Russian);
    static const TAppletTexts en = column(English);
    static const TAppletTexts es = column(Spanish);
    static const TAppletTexts fr = column(French);
    switch (langId) {
    case 9: return en;
    case 10: return es;
    case 12: return fr;
    default: return ru;
    }
}

// Finds the list position of an id, for example 2 for 25. An unknown id gives -1, and the caller
// has to choose what to select then.
int AppletLanguages::indexOf(int langId)
{
    for (int i = 0; i < int(LanguageIds.size()); ++i)
        if (LanguageIds[size_t(i)] == langId)
            return i;
    return -1;
}

// The way back from a list position to an id. A position out of range, including the -1 of a combo
// box with no selection, gives the first id, 9; so idAt(indexOf(7)) is 9, whereas ofLanguage(7) is
// Russian.
int AppletLanguages::idAt(int index)
{
    return index >= 0 && index < int(LanguageIds.size()) ? LanguageIds[size_t(index)] : LanguageIds[0];
}

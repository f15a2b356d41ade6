/*
 * Keeps one module-wide table of texts by key and fills it for a language from ini files or from
 * the built-in rows. Load tries the files first and turns to Rows only when no file matched. Text
 * reads the table, so it depends on an earlier Load, while Keys and RussianDefault read Rows
 * directly and work at any time.
 */
#include "uAboutTexts.h"

#include "inifile.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QHash>

#include <array>

namespace {

// The key is plain Latin-1 and the texts are UTF-8 literals, so they are decoded with different
// functions.
struct TextRow
{
    const char *key;
    const char *ru;
    const char *en;
    const char *es;
    const char *fr;
};

// The contact texts are this installation's own.
constexpr std::array<TextRow, 20> Rows = {{
    {"rstrDirectoryWithParams", "Каталог настроек \"%s\"", "Settings Folder \"%s\"", "Directorio de configuraciones \"%s\"",
     "Dossier des parametres \"%s\""},
    {"rstrNotExists", "Не существует", "Does not exist", "No existe", "N'existe pas"},
    {"rstrNotFileOfVersion", "Не является файлом версии!", "This file is not a version file!", "No es el archivo de version!",
     "N'est pas un fichier de version!"},
    {"rstrInstallProducts", "Установленные продукты", "Established SW", "Productos instalados", "Produits etablis"},
    {"rstrIternetUpdate", " Интернет: ", " Internet: ", " Internet: ", " Internet: "},
    {"rstrLocalUpdate", " Локально: ", "Locally:", "Localmente:", "Localement:"},
    {"rstrLocAutoUpdate", "Автоматическое локальное обновление", "Automatic local update", "Actualizacion local automatica",
     "Mise a jour locale automatique"},
    {"rstrCatalogWithFilesForLocalUpdate", "Каталог с файлами для локального обновления", "Folder with local update files",
     "Catalogo con archivos para actualizacion local", "Dossier avec les fichiers pour la mise a jour locale"},
    {"rstrAddress", "Служба поддержки KIV", "KIV support service", "Servicio de soporte KIV", "Service de support KIV"},
    {"rstrPhone", "тел. :", "tel.:", "tel.:", "tel.:"},
    {"rstrSupport", "Поддержка:", "Support:", "Soporte:", "Support:"},
    {"rstrAbout", "О программе", "About...", "Acerca del programa", "A propos du programme"},
    {"rstrClose", "Закрыть", "Close", "Cerrar", "Fermer"},
    {"rstrVisitCompanySite", "Посетить сайт компании", "Visit company website", "Visitar el sitio WEB de la compania",
     "Visiter le site Internet de la compagnie"},
    {"strSendLetter", "отправить письмо", "send a mail", "enviar correo", "Envoyer la lettre"},
    {"rstrtoChoice", "Выбрать", "Select", "Seleccionar", "Selectionner"},
    {"rstrProduct", "Продукт", "Product", "Producto", "Produit"},
    {"rstrVersion", "Версия", "Version", "Version", "Version"},
    {"rstrBuild", "Выпуск", "Issue date", "Release", "Date de l'edition du logiciel"},
    {"rstrLastUpdatesNotExists", "Последние обновления", "Last updates", "Ultimas actualizaciones", "Dernieres mises a jour"},
}};

// The table is built on first use, so it does not depend on the order in which static objects are
// initialised.
QHash<QString, QString> &current()
{
    static QHash<QString, QString> texts;
    return texts;
}

// Russian serves 25 and also any number without a case; Load has to turn away unsupported
// languages before it calls this.
const char *builtIn(const TextRow &row, int langId)
{
    switch (langId) {
    case 9: return row.en;
    case 10: return row.es;
    case 12: return row.fr;
    default: return row.ru;
    }
}

bool loadFiles(int langId, const QString &folder)
{
    bool loaded = false;
    // The iterator does not sort, so which of several matching files comes last depends on the
    // file system.
    QDirIterator it(folder, {QStringLiteral("ZavPultronAbout_*.ini")}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const rtl::IniFile ini(it.next());
        // A file without the number counts as 25: it is loaded for language 25 and skipped for 9.
        if (ini.readInteger(QStringLiteral("TITLE"), QStringLiteral("rstrLANGID"), 25) != langId)
            continue;
        for (const TextRow &row : Rows) {
            const QString key = QString::fromLatin1(row.key);
            // Every key is written for each matching file. If a second file lacks a key the first
            // one had, the Russian text replaces the first file's text.
            current()[key] = ini.readString(QStringLiteral("WORDS"), key, QString::fromUtf8(row.ru));
        }
        // One matching file is enough, even with no words in it; the texts are then Russian and
        // the built-in translations are not used.
        loaded = true;
    }
    return loaded;
}

} // namespace

const QStringList &AboutTexts::Keys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const TextRow &row : Rows)
            k.append(QString::fromLatin1(row.key));
        return k;
    }();
    return keys;
}

QString AboutTexts::RussianDefault(const QString &key)
{
    for (const TextRow &row : Rows)
        if (key == QLatin1String(row.key))
            return QString::fromUtf8(row.ru);
    return {};
}

QString AboutTexts::Text(const QString &key)
{
    return current().value(key);
}

void AboutTexts::Load(int langId, const QString &folder)
{
    if (loadFiles(langId, folder))
        return;
    // Without this check a language such as 7 would reach the default case of builtIn and replace
    // the current texts with Russian ones.
    if (langId != 9 && langId != 10 && langId != 12 && langId != 25)
        return;
    for (const TextRow &row : Rows)
        current()[QString::fromLatin1(row.key)] = QString::fromUtf8(builtIn(row, langId));
}

void AboutTexts::Clear()
{
    current().clear();
}

#include "uImportRun.h"

#include "uComLanguages.h"

#include <QtCore/QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcImportTr, "kiv.import.tr")

QString ImportTr(const char *text)
{
    // Russian at the source; the common library gives the operator's language. The texts
    // come from the database: when it is gone (the very failure a message may report),
    // the operator reads the source text rather than nothing.
    QString source = QString::fromUtf8(text);
    try {
        return TranslateAplText(source);
    } catch (const std::exception &e) {
        qCWarning(lcImportTr) << "ImportTr: the text stays untranslated:" << e.what();
        return source;
    }
}

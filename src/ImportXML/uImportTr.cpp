#include "uImportRun.h"

#include "uComLanguages.h"

QString ImportTr(const char *text)
{
    // Russian at the source; the common library gives the operator's language.
    QString source = QString::fromUtf8(text);
    return TranslateAplText(source);
}

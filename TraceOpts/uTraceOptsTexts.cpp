#include "uTraceOptsTexts.h"

#include "apptranslations.h"

QString TraceText(const QString &source)
{
    return win::AppTranslations::systemText("TraceOpts", source);
}

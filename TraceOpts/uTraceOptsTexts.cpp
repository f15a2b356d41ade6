#include "uTraceOptsTexts.h"

#include "apptranslations.h"

#include <QtCore/QScopeGuard>

namespace {
int s_translating = 0;
}

QString TraceText(const QString &source)
{
    // Another language reads its texts through the host's session: the monitor is not
    // to stop at the statements its own texts run (it would stop again at each).
    ++s_translating;
    const auto done = qScopeGuard([] { --s_translating; });
    return win::AppTranslations::systemText("TraceOpts", source);
}

bool IsTranslatingTraceText()
{
    return s_translating > 0;
}

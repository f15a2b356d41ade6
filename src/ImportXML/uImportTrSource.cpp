#include "uImportRun.h"

// Builds without the common library (the engine's own unit tests) show the
// source texts.
QString ImportTr(const char *text)
{
    return QString::fromUtf8(text);
}

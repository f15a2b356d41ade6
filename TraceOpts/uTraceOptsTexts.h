#pragma once

#include <QtCore/QString>

// A text of the debug options' windows in the operator's language: the program's
// translation of the Russian text, or the text itself where it has none.
QString TraceText(const QString &source);
// True while TraceText looks a text up: the statements that runs are not traced.
bool IsTranslatingTraceText();

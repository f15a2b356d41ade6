#pragma once

// Small text helpers of the host's windows.

#include <QtCore/QString>

#include <functional>

// A host text given in Russian, translated through the host's language module.
QString HostText(const char *Russian);
// Pattern with its "%s" replaced by Value.
QString FormatS(const QString &Pattern, const QString &Value);
// Runs Action; an exception it raises is shown in an error box, as the host's command
// handlers end.
void RunShowingErrors(const std::function<void()> &Action);
// A text of the language file's words section; the default is the Russian or the
// English text by [START] LangID. For windows that run before any login.
QString LangWord(const char *Key, const QString &Russian, const QString &English);

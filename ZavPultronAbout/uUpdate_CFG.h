#pragma once

#include <QtCore/QString>

// Per-product settings of the automatic local update, in "AutoUpdate_s.ini" in the
// program folder, one section per product title. A missing or unreadable file reads as
// not enabled; a write creates it.
bool IsAutoUpdateEnabled(const QString &Section);
void SetAutoUpdateEnabled(const QString &Section, bool Value);
void SetPathLocalUpdate(const QString &Section, const QString &Path);

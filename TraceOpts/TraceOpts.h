#pragma once

#include <QtCore/QtGlobal>

// The debug-options library's exports, looked up by name by a program that wants them.
#if defined(TRACEOPTS_LIBRARY)
#define TRACEOPTS_EXPORT Q_DECL_EXPORT
#else
#define TRACEOPTS_EXPORT Q_DECL_IMPORT
#endif

extern "C" {
// AppHandle: the handle of the program's main window in the window registry (0: none).
TRACEOPTS_EXPORT void _TraceOptsInitialize(quintptr AppHandle);
TRACEOPTS_EXPORT bool _CnfDebugOptions();
// Value becomes 0 when the dialog opens and 2 when the report is to be cancelled.
TRACEOPTS_EXPORT bool _CnfDebugOptionsExt(qint32 *Value);
TRACEOPTS_EXPORT bool _TraceOptsIsEnable();
TRACEOPTS_EXPORT bool _TraceOptsIsBeforeReport();
TRACEOPTS_EXPORT void _SetTraceOptsIsEnable(bool Value);
TRACEOPTS_EXPORT void _SetTraceOptsIsBeforeReport(bool Value);
}

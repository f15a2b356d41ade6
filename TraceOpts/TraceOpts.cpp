#include "TraceOpts.h"

#include "messagetarget.h"
#include "uFrmFileVerInfo.h"
#include "uSettingsFile.h"
#include "uTraceOptsModule.h"
#include "windowregistry.h"

#include <QtWidgets/QWidget>

#include <exception>

namespace {

// The library's start: the settings file exists (CAN written as False when new) and
// the library's own versions are read.
struct LibraryStart
{
    LibraryStart()
    {
        try {
            TraceSettings::EnsureFile();
        } catch (const std::exception &e) {
            qWarning("TraceOpts: %s", e.what());
        }
        TFileVerInfo::Own();
    }
};
const LibraryStart s_start;

// No exception may cross the C border: one that escapes is logged and the call fails.
template<typename Result, typename Function>
Result guarded(const char *where, Result failed, Function function)
{
    try {
        return function();
    } catch (const std::exception &e) {
        qWarning("%s: %s", where, e.what());
        return failed;
    }
}

} // namespace

void _TraceOptsInitialize(quintptr AppHandle)
{
    guarded("_TraceOptsInitialize", 0, [AppHandle] {
        win::MessageTarget *target = win::WindowRegistry::instance().target(AppHandle);
        TraceOptsModule::Initialize(dynamic_cast<QWidget *>(target));
        return 0;
    });
}

bool _CnfDebugOptions()
{
    return guarded("_CnfDebugOptions", false, [] { return TraceOptsModule::CnfDebugOptions(nullptr); });
}

bool _CnfDebugOptionsExt(qint32 *Value)
{
    return guarded("_CnfDebugOptionsExt", false, [Value] {
        int result = Value ? *Value : 0;
        const bool changed = TraceOptsModule::CnfDebugOptions(&result);
        if (Value)
            *Value = result;
        return changed;
    });
}

bool _TraceOptsIsEnable()
{
    return guarded("_TraceOptsIsEnable", false, [] { return TraceSettings::IsTraceEnable(); });
}

bool _TraceOptsIsBeforeReport()
{
    return guarded("_TraceOptsIsBeforeReport", false, [] { return TraceSettings::IsBeforeReport(); });
}

void _SetTraceOptsIsEnable(bool Value)
{
    guarded("_SetTraceOptsIsEnable", 0, [Value] {
        TraceSettings::SetTraceEnable(Value);
        TraceOptsModule::ApplyMonitorState();
        return 0;
    });
}

void _SetTraceOptsIsBeforeReport(bool Value)
{
    guarded("_SetTraceOptsIsBeforeReport", 0, [Value] {
        TraceSettings::SetBeforeReport(Value);
        return 0;
    });
}

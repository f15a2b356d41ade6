// A stand-in for the shared forms library with the exports the common library binds,
// built as "GridDialogs.so" into a folder of its own. It records what it was asked and
// can play an operator who presses Esc after a number of steps.

#include "GridDialogsExports.h"
#include "IProgress_001.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QStringList s_log;
int s_cancelAfter = -1;

class FakeProgress : public IProgress_001
{
public:
    ~FakeProgress() override { s_log << QStringLiteral("closed"); }
    bool SetProgress(const QString &text, int position) override
    {
        s_log << QStringLiteral("set %1 %2").arg(text).arg(position);
        return true;
    }
    bool SetProgressName(const QString &text) override
    {
        s_log << QStringLiteral("name ") + text;
        return true;
    }
    void SetProgressCaption(const QString &caption) override { s_log << QStringLiteral("caption ") + caption; }
    bool ResetProgress(const QString &text, int max) override
    {
        s_log << QStringLiteral("reset %1 %2").arg(text).arg(max);
        return true;
    }
    bool ResetProgressEx(const QString &caption, const QString &text, int max) override
    {
        s_log << QStringLiteral("resetex %1 %2 %3").arg(caption, text).arg(max);
        return true;
    }
    bool AdvanceProgress(const QString &text) override
    {
        s_log << QStringLiteral("advance ") + text;
        return s_cancelAfter < 0 || --s_cancelAfter > 0;
    }
    void SetProgressStep(int step) override { s_log << QStringLiteral("step %1").arg(step); }
};

} // namespace

FAKE_EXPORT bool GetIProgressEx(IProgress_001 **progress, const QString &caption, const QString &text, int max,
                                int step)
{
    s_log << QStringLiteral("open %1|%2|%3|%4").arg(caption, text).arg(max).arg(step);
    *progress = new FakeProgress;
    return true;
}

FAKE_EXPORT QWidget *ShowGIFEx(const QString &text, int top, bool processMessages)
{
    s_log << QStringLiteral("gif %1|%2|%3").arg(text).arg(top).arg(processMessages ? 1 : 0);
    return new QWidget;
}

FAKE_EXPORT void RSelect(db::DataSet *, TRSelect mode, const QString &fieldName)
{
    s_log << QStringLiteral("rselect %1 %2").arg(mode).arg(fieldName);
}

FAKE_EXPORT QStringList *FakeGridDialogs_log()
{
    return &s_log;
}

FAKE_EXPORT void FakeGridDialogs_cancelAfter(int advances)
{
    s_cancelAfter = advances;
}

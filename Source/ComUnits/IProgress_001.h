#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The progress window that the shared forms library hands out. Its Boolean operations
// return False once the operator pressed Esc in the window, which callers take as a
// request to stop. The window dies with the object: the caller deletes it (through the
// virtual destructor, so the library's own code frees it).
class IProgress_001
{
public:
    virtual ~IProgress_001() = default;

    virtual bool SetProgress(const QString &AText, int APosition) = 0;
    virtual bool SetProgressName(const QString &AText) = 0;
    virtual void SetProgressCaption(const QString &ACaption) = 0;
    virtual bool ResetProgress(const QString &AText, int AMax) = 0;
    virtual bool ResetProgressEx(const QString &ACaption, const QString &AText, int AMax) = 0;
    virtual bool AdvanceProgress(const QString &AText) = 0;
    virtual void SetProgressStep(int AStep) = 0;
};

#define IProgress_001_iid "{15853CE5-EB9D-4B40-B83D-FBDA50F31795}"
Q_DECLARE_INTERFACE(IProgress_001, IProgress_001_iid)

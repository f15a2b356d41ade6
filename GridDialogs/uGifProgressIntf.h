#pragma once

// The animated wait window that the caller polls for Esc, as every module that asks
// for it declares it. The caller deletes it when done.

#include <QtCore/QObject>
#include <QtCore/QString>

class IGifProgress
{
public:
    virtual ~IGifProgress() = default;
    virtual bool IsCancelled() = 0;
    virtual void SetText(const QString &AText) = 0;
};
#define IGifProgress_iid "{D386A6D2-F3FC-404B-8DB3-2FED828D6AF0}"
Q_DECLARE_INTERFACE(IGifProgress, IGifProgress_iid)

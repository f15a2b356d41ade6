#pragma once

#include "data_global.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace db {

class DataSet;
class Session;

// Kinds of traced events, numbered as the trace settings store them.
enum class TraceKind {
    Prepare = 0, Execute = 1, Fetch = 2, Error = 3, Stmt = 4, Connect = 5,
    Transact = 6, Blob = 7, Service = 8, Misc = 9, Params = 10
};

struct MonitorEvent
{
    TraceKind kind = TraceKind::Execute;
    QString text;          // the statement or routine name as it ran
    QString params;        // "NAME=value" lines; values of password-like names masked
    qint64 elapsedMicroseconds = -1; // -1 before the call runs
    const Session *session = nullptr;
    DataSet *dataSet = nullptr; // the data set that ran it, when one did
    QString senderName;
};

// Every statement and routine call of every session of the process, reported to the
// registered listeners while the monitor is active. Listeners run in the calling thread,
// before the call (elapsed -1) and after it.
class DATA_EXPORT SqlMonitor
{
public:
    using Listener = std::function<void(const MonitorEvent &)>;

    static SqlMonitor &instance();

    bool isActive() const;
    void setActive(bool active);
    int addListener(Listener listener); // returns an id for removeListener
    void removeListener(int id);

    void report(const MonitorEvent &event);
    static QString maskedValue(const QString &paramName, const QString &value);

private:
    SqlMonitor();
    ~SqlMonitor();
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db

#include "sqlmonitor.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <atomic>

namespace db {

struct SqlMonitor::Data
{
    std::atomic<bool> active{false};
    mutable QMutex mutex;
    QMap<int, Listener> listeners;
    int nextId = 1;
};

SqlMonitor::SqlMonitor() : d(std::make_unique<Data>()) {}
SqlMonitor::~SqlMonitor() = default;

SqlMonitor &SqlMonitor::instance()
{
    static SqlMonitor monitor;
    return monitor;
}

bool SqlMonitor::isActive() const { return d->active.load(std::memory_order_relaxed); }
void SqlMonitor::setActive(bool active) { d->active = active; }

int SqlMonitor::addListener(Listener listener)
{
    QMutexLocker lock(&d->mutex);
    const int id = d->nextId++;
    d->listeners.insert(id, std::move(listener));
    return id;
}

void SqlMonitor::removeListener(int id)
{
    QMutexLocker lock(&d->mutex);
    d->listeners.remove(id);
}

void SqlMonitor::report(const MonitorEvent &event)
{
    if (!isActive())
        return;
    QList<Listener> listeners;
    {
        QMutexLocker lock(&d->mutex);
        listeners = d->listeners.values();
    }
    // Listeners run unlocked: one may show a window or switch the monitor off.
    for (const Listener &l : listeners)
        l(event);
}

QString SqlMonitor::maskedValue(const QString &paramName, const QString &value)
{
    const QString n = paramName.toUpper();
    if (n.contains(QLatin1String("PASS")) || n.contains(QLatin1String("PWD")) || n.contains(QLatin1String("SECRET"))
        || n.contains(QLatin1String("PAROL")))
        return QStringLiteral("********");
    return value;
}

} // namespace db

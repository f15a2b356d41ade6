#include "sessionpool.h"

#include "error.h"
#include "loadservererror.h"
#include "loadserveroptions.h"
#include "session.h"

#include <QtCore/QObject>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// A session idle this long is asked whether its connection still stands before it is lent.
constexpr std::chrono::seconds CheckAfterIdle{1};

// Set on a pool's threads: work that asked its own pool for a session would wait for
// itself.
thread_local bool t_insidePool = false;

void disconnectQuietly(db::Session &session)
{
    try {
        session.disconnect();
    } catch (const std::exception &) {
        // A session whose connection is gone is disconnected all the same.
    }
}

} // namespace

// One session with its thread; everything touching the session runs there.
struct PoolSlot
{
    PoolSlot()
    {
        context.moveToThread(&thread);
        thread.setObjectName(QStringLiteral("SessionPool"));
        thread.start();
    }
    ~PoolSlot()
    {
        QMetaObject::invokeMethod(&context, [this] { session.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    QObject context;
    std::unique_ptr<db::Session> session;
    SessionPool::Login login; // what the session is logged in as
    std::chrono::steady_clock::time_point lastUsed;
    bool busy = false;        // guarded by the pool's mutex
};

class SessionPoolPrivate
{
public:
    PoolSlot *acquire(const SessionPool::Login &login);
    void release(PoolSlot *slot);
    static void serve(PoolSlot &slot, const SessionPool::Login &login, const std::function<void(db::Session &)> &work);

    std::vector<std::unique_ptr<PoolSlot>> members;
    int waitSeconds = 60;
    std::mutex mutex;
    std::condition_variable freed;
};

PoolSlot *SessionPoolPrivate::acquire(const SessionPool::Login &login)
{
    std::unique_lock lock(mutex);
    PoolSlot *chosen = nullptr;
    const bool got = freed.wait_for(lock, std::chrono::seconds(waitSeconds), [&] {
        // A free session already logged in as asked saves a login.
        for (const std::unique_ptr<PoolSlot> &slot : members) {
            if (slot->busy)
                continue;
            if (!chosen || (slot->login == login && chosen->login != login))
                chosen = slot.get();
        }
        return chosen != nullptr;
    });
    if (!got)
        throw DatabaseFailure(QStringLiteral("all %1 database sessions of the server stayed busy for %2 s")
                                  .arg(members.size())
                                  .arg(waitSeconds));
    chosen->busy = true;
    return chosen;
}

void SessionPoolPrivate::release(PoolSlot *slot)
{
    {
        std::lock_guard lock(mutex);
        slot->busy = false;
    }
    freed.notify_one();
}

// Runs on the slot's thread.
void SessionPoolPrivate::serve(PoolSlot &slot, const SessionPool::Login &login,
                               const std::function<void(db::Session &)> &work)
{
    t_insidePool = true;
    if (!slot.session)
        slot.session = std::make_unique<db::Session>();
    db::Session &session = *slot.session;
    if (session.isConnected() && slot.login != login)
        disconnectQuietly(session);
    // The database may have ended a connection that lay idle here (a restart): the call
    // that finds it so logs in anew rather than failing.
    if (session.isConnected() && std::chrono::steady_clock::now() - slot.lastUsed >= CheckAfterIdle) {
        try {
            session.singleValue(QStringLiteral("SELECT 1"));
        } catch (const std::exception &) {
            disconnectQuietly(session);
        }
    }
    if (!session.isConnected()) {
        slot.login = {};
        try {
            session.connect(login.server, login.user, login.password);
        } catch (const db::Error &e) {
            if (e.code() != db::ErrorCode::InvalidLogin)
                throw;
            throw AccountRefused(LoadServerOptions::serverShown(login.server), login.user, LoadServerSettings::defaultFileName(), e.code());
        }
        try {
            if (!login.schema.isEmpty())
                session.setSchema(login.schema);
        } catch (const std::exception &) {
            disconnectQuietly(session);
            throw;
        }
        slot.login = login;
    }
    std::exception_ptr failure;
    try {
        work(session);
    } catch (...) {
        failure = std::current_exception();
    }
    slot.lastUsed = std::chrono::steady_clock::now();
    // Whatever the work did not commit is not the next caller's.
    if (session.isConnected() && session.hasPendingChanges()) {
        try {
            session.rollback();
        } catch (const std::exception &) {
            disconnectQuietly(session);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

SessionPool::SessionPool(int size, int waitSeconds) : d(std::make_unique<SessionPoolPrivate>())
{
    d->waitSeconds = qMax(1, waitSeconds);
    for (int i = 0; i < qMax(1, size); ++i)
        d->members.push_back(std::make_unique<PoolSlot>());
}

SessionPool::~SessionPool() = default;

int SessionPool::size() const { return int(d->members.size()); }

void SessionPool::run(const Login &login, const std::function<void(db::Session &)> &work)
{
    runSpread(login, {work});
}

void SessionPool::runSpread(const Login &login, const std::vector<std::function<void(db::Session &)>> &works)
{
    if (t_insidePool)
        throw std::logic_error("SessionPool::run: called from within a session's work");
    if (works.empty())
        return;
    std::vector<PoolSlot *> lent{d->acquire(login)};
    {
        std::lock_guard lock(d->mutex);
        // Those logged in as asked first, then those not logged in yet: logging another
        // login out and this one in costs more than it spares.
        for (const bool loggedIn : {true, false}) {
            for (const std::unique_ptr<PoolSlot> &slot : d->members) {
                if (lent.size() >= works.size() || slot->busy || slot->login != (loggedIn ? login : SessionPool::Login{}))
                    continue;
                slot->busy = true;
                lent.push_back(slot.get());
            }
        }
    }
    std::vector<std::exception_ptr> failures(lent.size());
    QSemaphore ended;
    for (std::size_t i = 0; i < lent.size(); ++i) {
        PoolSlot *slot = lent[i];
        std::vector<const std::function<void(db::Session &)> *> mine{&works[i]};
        if (i == 0) {
            for (std::size_t rest = lent.size(); rest < works.size(); ++rest)
                mine.push_back(&works[rest]);
        }
        // The session is free again as soon as its works end, on its own thread, not once
        // this thread has been woken and has run again.
        const bool queued = QMetaObject::invokeMethod(&slot->context, [&, slot, mine, i] {
            for (const std::function<void(db::Session &)> *work : mine) {
                try {
                    SessionPoolPrivate::serve(*slot, login, *work);
                } catch (...) {
                    if (!failures[i])
                        failures[i] = std::current_exception();
                }
            }
            d->release(slot);
            ended.release();
        });
        if (!queued) {
            d->release(slot);
            failures[i] = std::make_exception_ptr(DatabaseFailure(QStringLiteral("a database session of the server has stopped")));
            ended.release();
        }
    }
    ended.acquire(int(lent.size()));
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

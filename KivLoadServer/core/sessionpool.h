#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Session;
}

class SessionPoolPrivate;

// The database sessions the task objects share: however many objects there are, the
// server holds at most size() logins. Each session lives on a thread of its own, where
// all work with it runs, so a session never changes threads. A session that is not
// logged in (at first, or after a failure that disconnected it) logs in when it is next
// lent, as does one that lay idle for a second or more and whose connection the database
// has ended meanwhile (a restart). Thread-safe.
class SessionPool
{
public:
    struct Login
    {
        QString server;
        QString user;
        QString password;
        QString schema; // empty: the account's default schema
        bool operator==(const Login &) const = default;
    };

    // waitSeconds: how long a caller waits for a free session before its call fails.
    explicit SessionPool(int size, int waitSeconds = 60);
    ~SessionPool();
    SessionPool(const SessionPool &) = delete;
    SessionPool &operator=(const SessionPool &) = delete;

    int size() const;

    // Lends a free session logged in as `login` to work, which runs on the session's
    // thread while the caller waits; what work throws is thrown here. What work left
    // uncommitted is rolled back before the session is lent again. When no session is
    // free within the wait, throws DatabaseFailure. Must not be called from within work.
    void run(const Login &login, const std::function<void(db::Session &)> &work);
    // Runs works at the same time, each on a session of its own, while the caller waits:
    // the first waits for a free session as run() does; a further work gets a session
    // only when one is free at once, logged in as asked or not logged in yet, and the works
    // that get none run after the first, on its session, in order.
    // Returns once every work has ended; throws the first failure.
    void runSpread(const Login &login, const std::vector<std::function<void(db::Session &)>> &works);

private:
    std::unique_ptr<SessionPoolPrivate> d;
};

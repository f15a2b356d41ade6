#include "accounts.h"

#include "engine_p.h"
#include "session.h"
#include "session_p.h"
#include "sqltext_p.h"

namespace db {

struct Accounts::Data
{
    Session *session = nullptr;

    Engine *engine(const QString &where, const QString &name) const
    {
        SessionPrivate *p = SessionPrivate::of(session, where);
        if (!Session::isValidIdentifier(name.trimmed()))
            p->fail(Error(ErrorCode::InvalidIdentifier, where, QStringLiteral("\"%1\" is not a valid user or role name").arg(name)));
        return p->engine.get();
    }

    // Locking or dropping one's own login would shut the door behind the last one who
    // could open it again.
    void refuseOwnLogin(const QString &where, const QString &user) const
    {
        SessionPrivate *p = SessionPrivate::of(session, where);
        if (user.trimmed().compare(session->userName().trimmed(), Qt::CaseInsensitive) == 0)
            p->fail(Error(ErrorCode::InsufficientPrivileges, where,
                          QStringLiteral("%1 cannot lock or drop its own login").arg(user.trimmed().toUpper())));
    }

    template<typename Fn>
    auto guarded(const QString &where, const QString &shown, Fn fn) const
    {
        SessionPrivate *p = SessionPrivate::of(session, where);
        p->report(TraceKind::Misc, shown);
        try {
            return fn();
        } catch (const Error &e) {
            p->fail(e);
        }
    }

    // Role names may be as long as the engine keeps them (group roles name the database
    // and the schema).
    Engine *roleEngine(const QString &where, const QString &role) const
    {
        SessionPrivate *p = SessionPrivate::of(session, where);
        Engine *e = p->engine.get();
        if (!sqltext::isIdentifier(role.trimmed(), guarded(where, QString(), [e] { return e->maxRoleNameLength(); })))
            p->fail(Error(ErrorCode::InvalidIdentifier, where, QStringLiteral("\"%1\" is not a valid role name").arg(role)));
        return e;
    }
};

Accounts::Accounts(Session &session) : d(std::make_unique<Data>()) { d->session = &session; }
Accounts::~Accounts() = default;

void Accounts::createUser(const QString &user, const QString &password, const QString &defaultSchema)
{
    Engine *e = d->engine(QStringLiteral("Accounts::createUser"), user);
    if (!defaultSchema.isEmpty())
        d->engine(QStringLiteral("Accounts::createUser"), defaultSchema);
    SessionPrivate *p = SessionPrivate::of(d->session, QStringLiteral("Accounts::createUser"));
    d->guarded(QStringLiteral("Accounts::createUser"), QStringLiteral("CREATE USER ") + user.toUpper(), [&] {
        p->protect(QStringLiteral("Accounts::createUser"), [&] { e->createUser(user.trimmed(), password, defaultSchema.trimmed()); });
    });
}

void Accounts::dropUser(const QString &user)
{
    Engine *e = d->engine(QStringLiteral("Accounts::dropUser"), user);
    d->refuseOwnLogin(QStringLiteral("Accounts::dropUser"), user);
    d->guarded(QStringLiteral("Accounts::dropUser"), QStringLiteral("DROP USER ") + user.toUpper(), [&] { e->dropUser(user.trimmed()); });
}

bool Accounts::userExists(const QString &user) const
{
    if (!Session::isValidIdentifier(user.trimmed()))
        return false;
    Engine *e = d->engine(QStringLiteral("Accounts::userExists"), user);
    return d->guarded(QStringLiteral("Accounts::userExists"), QString(), [&] { return e->account(user.trimmed()).exists; });
}

void Accounts::setPassword(const QString &user, const QString &password)
{
    Engine *e = d->engine(QStringLiteral("Accounts::setPassword"), user);
    d->guarded(QStringLiteral("Accounts::setPassword"), QStringLiteral("ALTER USER %1 PASSWORD ********").arg(user.toUpper()),
               [&] { e->setPassword(user.trimmed(), password); });
}

void Accounts::lock(const QString &user)
{
    Engine *e = d->engine(QStringLiteral("Accounts::lock"), user);
    d->refuseOwnLogin(QStringLiteral("Accounts::lock"), user);
    d->guarded(QStringLiteral("Accounts::lock"), QStringLiteral("ALTER USER %1 ACCOUNT LOCK").arg(user.toUpper()),
               [&] { e->setLocked(user.trimmed(), true); });
}

void Accounts::unlock(const QString &user)
{
    Engine *e = d->engine(QStringLiteral("Accounts::unlock"), user);
    d->guarded(QStringLiteral("Accounts::unlock"), QStringLiteral("ALTER USER %1 ACCOUNT UNLOCK").arg(user.toUpper()),
               [&] { e->setLocked(user.trimmed(), false); });
}

bool Accounts::isLocked(const QString &user) const
{
    Engine *e = d->engine(QStringLiteral("Accounts::isLocked"), user);
    return d->guarded(QStringLiteral("Accounts::isLocked"), QString(), [&] { return e->account(user.trimmed()).locked; });
}

void Accounts::expirePassword(const QString &user)
{
    Engine *e = d->engine(QStringLiteral("Accounts::expirePassword"), user);
    d->guarded(QStringLiteral("Accounts::expirePassword"), QStringLiteral("ALTER USER %1 PASSWORD EXPIRE").arg(user.toUpper()),
               [&] { e->setMustChange(user.trimmed(), true); });
}

bool Accounts::isPasswordExpired(const QString &user) const
{
    Engine *e = d->engine(QStringLiteral("Accounts::isPasswordExpired"), user);
    return d->guarded(QStringLiteral("Accounts::isPasswordExpired"), QString(), [&] { return e->account(user.trimmed()).mustChange; });
}

void Accounts::createRole(const QString &role)
{
    Engine *e = d->roleEngine(QStringLiteral("Accounts::createRole"), role);
    d->guarded(QStringLiteral("Accounts::createRole"), QStringLiteral("CREATE ROLE ") + role.toUpper(), [&] { e->createRole(role.trimmed()); });
}

bool Accounts::roleExists(const QString &role) const
{
    Engine *e = d->roleEngine(QStringLiteral("Accounts::roleExists"), role);
    return d->guarded(QStringLiteral("Accounts::roleExists"), QString(), [&] { return e->roleExists(role.trimmed()); });
}

void Accounts::grantRole(const QString &user, const QString &role, bool withAdminOption)
{
    Engine *e = d->engine(QStringLiteral("Accounts::grantRole"), user);
    d->roleEngine(QStringLiteral("Accounts::grantRole"), role);
    d->guarded(QStringLiteral("Accounts::grantRole"),
               QStringLiteral("GRANT %1 TO %2%3").arg(role.toUpper(), user.toUpper(), withAdminOption ? QStringLiteral(" WITH ADMIN OPTION") : QString()),
               [&] { e->grantRole(user.trimmed(), role.trimmed(), withAdminOption); });
}

void Accounts::revokeRole(const QString &user, const QString &role)
{
    Engine *e = d->engine(QStringLiteral("Accounts::revokeRole"), user);
    d->roleEngine(QStringLiteral("Accounts::revokeRole"), role);
    d->guarded(QStringLiteral("Accounts::revokeRole"), QStringLiteral("REVOKE %1 FROM %2").arg(role.toUpper(), user.toUpper()),
               [&] { e->revokeRole(user.trimmed(), role.trimmed()); });
}

bool Accounts::hasRole(const QString &user, const QString &role) const
{
    return rolesOf(user).contains(role.trimmed().toUpper());
}

bool Accounts::hasAdminOption(const QString &user, const QString &role) const
{
    Engine *e = d->engine(QStringLiteral("Accounts::hasAdminOption"), user);
    d->roleEngine(QStringLiteral("Accounts::hasAdminOption"), role);
    return d->guarded(QStringLiteral("Accounts::hasAdminOption"), QString(), [&] { return e->hasAdminOption(user.trimmed(), role.trimmed()); });
}

QStringList Accounts::rolesOf(const QString &user) const
{
    Engine *e = d->engine(QStringLiteral("Accounts::rolesOf"), user);
    return d->guarded(QStringLiteral("Accounts::rolesOf"), QString(), [&] { return e->rolesOf(user.trimmed()); });
}

void Accounts::grantAccountAdmin(const QString &user)
{
    Engine *e = d->engine(QStringLiteral("Accounts::grantAccountAdmin"), user);
    d->guarded(QStringLiteral("Accounts::grantAccountAdmin"), QStringLiteral("GRANT ACCOUNT ADMIN TO ") + user.toUpper(),
               [&] { e->grantAccountAdmin(user.trimmed()); });
}

void Accounts::setLoginKind(const QString &user, const QString &schema, LoginKind kind)
{
    static const char *const names[] = {"READER", "OPERATOR", "ADMINISTRATOR", "LOAD SERVER"};
    Engine *e = d->engine(QStringLiteral("Accounts::setLoginKind"), user);
    d->engine(QStringLiteral("Accounts::setLoginKind"), schema);
    d->guarded(QStringLiteral("Accounts::setLoginKind"),
               QStringLiteral("GRANT %1 ON %2 TO %3").arg(QLatin1String(names[int(kind)]), schema.toUpper(), user.toUpper()),
               [&] { e->setLoginKind(user.trimmed(), schema.trimmed().toUpper(), kind); });
}

void Accounts::changeExpiredPassword(const QString &server, const QString &user, const QString &oldPassword,
                                     const QString &newPassword)
{
    // The expired flag refuses a normal login, so the change logs in through the engine
    // directly, checks the old password and sets the new one. Keeping the old one is no
    // change, and would end the forced change all the same.
    if (newPassword == oldPassword)
        throw Error(ErrorCode::Unmapped, QStringLiteral("Accounts::changeExpiredPassword"),
                    QStringLiteral("the new password is the old one"));
    std::unique_ptr<Engine> engine = Engine::forServer(server);
    try {
        engine->open(user, oldPassword);
        engine->close();
        throw Error(ErrorCode::Unmapped, QStringLiteral("Accounts::changeExpiredPassword"),
                    QStringLiteral("the password of %1 has not expired").arg(user.toUpper()));
    } catch (const Error &e) {
        if (e.code() != ErrorCode::PasswordExpired)
            throw;
    }
    engine = Engine::forServer(server);
    engine->openIgnoringExpiry(user, oldPassword);
    engine->setPassword(user, newPassword);
    engine->commit();
    engine->close();
}

} // namespace db

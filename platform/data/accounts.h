#pragma once

#include "data_global.h"
#include "privileges.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace db {

class Session;

// Database logins and roles, the same calls on every engine. User names are checked
// as identifiers; passwords are never put into SQL text or any log.
// Works on the session's server; the session needs the owner's rights (connectOwner)
// or a login holding the role it grants with the admin option.
class DATA_EXPORT Accounts
{
public:
    explicit Accounts(Session &session);
    ~Accounts();

    void createUser(const QString &user, const QString &password, const QString &defaultSchema = {});
    void dropUser(const QString &user);
    bool userExists(const QString &user) const;
    void setPassword(const QString &user, const QString &password);
    void lock(const QString &user);
    void unlock(const QString &user);
    bool isLocked(const QString &user) const;
    // "Password must change": the next login fails with 28001 until the password is set.
    void expirePassword(const QString &user);
    bool isPasswordExpired(const QString &user) const;

    void createRole(const QString &role); // does nothing when the role exists
    bool roleExists(const QString &role) const;
    void grantRole(const QString &user, const QString &role, bool withAdminOption = false);
    void revokeRole(const QString &user, const QString &role);
    bool hasRole(const QString &user, const QString &role) const;
    QStringList rolesOf(const QString &user) const;
    // Whether the user may pass the role on.
    bool hasAdminOption(const QString &user, const QString &role) const;
    // Lets the user create, change and lock other logins (administrators).
    void grantAccountAdmin(const QString &user);
    // Gives the login the rights of its kind in the schema, and only those.
    void setLoginKind(const QString &user, const QString &schema, LoginKind kind);

    // Changes the password of a login whose password expired, without a session:
    // logs in with the old password and sets the new one.
    static void changeExpiredPassword(const QString &server, const QString &user,
                                      const QString &oldPassword, const QString &newPassword);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db

#pragma once

#include "data_global.h"

#include <QtCore/QString>

#include <exception>
#include <memory>

namespace db {

// Oracle error numbers: the system's texts and checks are keyed by them,
// so every engine reports its failures under these codes.
namespace ErrorCode {
constexpr int None = 0;
constexpr int UniqueViolated = 1;             // ORA-00001
constexpr int InvalidSql = 900;               // ORA-00900 (syntax and other statement errors)
constexpr int InvalidIdentifier = 904;        // ORA-00904 (unknown column, bad macro value)
constexpr int ObjectNotFound = 942;           // ORA-00942 (table or view does not exist)
constexpr int NotLoggedOn = 1012;             // ORA-01012 (no open session)
constexpr int InvalidLogin = 1017;            // ORA-01017 (wrong user or password)
constexpr int CannotInsertNull = 1400;        // ORA-01400 (missing required value)
constexpr int NotAllBound = 1008;              // ORA-01008 (a parameter has no value)
constexpr int InvalidNumber = 1722;           // ORA-01722 (type mismatch of a value)
constexpr int NoDataFound = 1403;             // ORA-01403 (single value of an empty result)
constexpr int TooManyRows = 1422;             // ORA-01422
constexpr int ParentKeyNotFound = 2291;       // ORA-02291
constexpr int ChildRecordFound = 2292;        // ORA-02292
constexpr int ConnectionLost = 3113;          // ORA-03113 (end-of-file on communication channel)
constexpr int WrongArguments = 6550;          // ORA-06550 / PLS-00306 (unknown parameter name or count)
constexpr int UnknownRoutine = 6576;          // ORA-06576 (not a valid function or procedure name)
constexpr int InsufficientPrivileges = 1031;  // ORA-01031
constexpr int AccountLocked = 28000;          // ORA-28000
constexpr int PasswordExpired = 28001;        // ORA-28001
constexpr int UnknownServer = 12154;          // ORA-12154 (could not resolve the server name)
constexpr int NoListener = 12541;             // ORA-12541 (nothing answers at the address)
constexpr int HostUnknown = 12545;            // ORA-12545 (the host does not exist)
constexpr int ResourceBusy = 54;                // ORA-00054 (locked by another session)
constexpr int NameInUse = 955;                  // ORA-00955 (name already used by an object)
constexpr int CheckViolated = 2290;           // ORA-02290
constexpr int UserExists = 1920;              // ORA-01920 (user or role name conflicts)
constexpr int UserNotFound = 1918;            // ORA-01918 (user does not exist)
constexpr int RoleNotFound = 1919;            // ORA-01919 (role does not exist)
constexpr int Unmapped = 20000;               // an engine error with no Oracle equivalent
} // namespace ErrorCode

// A failure of the data-access layer. Carries the Oracle-style code and keeps
// its texts apart: where it happened ("Query::open"), what was being done,
// the engine's own message and native code. Never carries a password.
class DATA_EXPORT Error : public std::exception
{
public:
    Error();
    Error(int code, const QString &where, const QString &what,
          const QString &engineText = {}, const QString &nativeCode = {},
          const QString &engineName = {});
    Error(const Error &other);
    Error &operator=(const Error &other);
    ~Error() override;

    bool isNull() const;
    int code() const;
    QString where() const;
    QString whatText() const;
    QString engineText() const;
    QString nativeCode() const;
    QString engineName() const;
    QString statement() const; // the SQL text that failed, when there was one
    void setStatement(const QString &sql);

    // "where: what: ORA-00942: engine text"
    QString message() const;
    // "ORA-00942"
    QString oracleCode() const;
    const char *what() const noexcept override;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Thrown by a Before... handler to cancel the operation without an error
// message, as a silent abort.
class DATA_EXPORT Abort : public std::exception
{
public:
    const char *what() const noexcept override;
};

} // namespace db

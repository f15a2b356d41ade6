#pragma once

#include "data_global.h"
#include "datatypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace db {

class RoutineCall;

struct ParamSpec
{
    QString name;
    FieldType type = FieldType::String;
    ParamDirection direction = ParamDirection::In;
    QVariant defaultValue; // used when the caller leaves the argument out
    bool hasDefault = false;
};

struct RoutineSignature
{
    QString packageName;
    QString name;
    QList<ParamSpec> params;      // declared order
    bool isFunction = false;
    FieldType resultType = FieldType::Unknown;
};

using RoutineBody = std::function<void(RoutineCall &)>;

// A database package written in C++: a named set of routines that run portable SQL on
// the caller's session. Subclasses declare their routines in the constructor:
//
//   class EmployePack : public db::Package {
//   public:
//       EmployePack() : Package("EMPLOYE_PACK") {
//           addFunction("IS_SYSUSER", FieldType::Integer, {{"P_LOGIN"}}, isSysUser);
//       }
//   };
//
// and are registered once with PackageRegistry::instance().add(...).
class DATA_EXPORT Package
{
public:
    explicit Package(const QString &name);
    virtual ~Package();
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    QString name() const; // upper case
    const RoutineSignature *signature(const QString &routine) const; // nullptr when absent
    QStringList routineNames() const;
    // Runs a routine; the caller has checked the arguments against the signature.
    void run(const QString &routine, RoutineCall &call) const;

protected:
    void addProcedure(const QString &name, const QList<ParamSpec> &params, RoutineBody body);
    void addFunction(const QString &name, FieldType resultType, const QList<ParamSpec> &params,
                     RoutineBody body);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace db

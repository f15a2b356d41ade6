#include "uOraFunctions.h"

#include "uComExceptions.h"
#include "uComFunctions.h"
#include "uComponentTag.h"
#include "uOraQuery.h"
#include "uOraStoredProc.h"

#include "error.h"
#include "param.h"
#include "session.h"

#include <QtCore/QObject>

#include <vector>

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    if (const auto *err = dynamic_cast<const db::Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

void setQueryShema(TOraQuery *query, const QString &schema)
{
    try {
        db::Macro *macro = query->findMacro(QStringLiteral("Shema"));
        if (!macro)
            macro = &query->macroByName(QStringLiteral("Schema"));
        macro->setValue(schema);
    } catch (const std::exception &e) {
        ShowText(QStringLiteral("Component: ") + query->objectName() + QStringLiteral(":\r\n")
                     + errorText(e).trimmed(),
                 mtError);
    }
}

struct SavedParam
{
    QString name;
    db::FieldType type;
    QVariant value;
    bool bound;
};

void renameStoredProc(TOraStoredProc *proc, const QString &newName)
{
    std::vector<SavedParam> saved;
    for (int i = 0; i < proc->paramCount(); ++i) {
        const db::Param &p = proc->param(i);
        saved.push_back({p.name(), p.dataType(), p.value(), p.isBound()});
    }
    proc->setStoredProcName(newName);
    try {
        proc->prepare();
        for (const SavedParam &s : saved) {
            db::Param &p = proc->paramByName(s.name);
            p.setDataType(s.type);
            if (s.bound)
                p.setValue(s.value);
        }
    } catch (const std::exception &e) {
        ShowText(proc->objectName() + QStringLiteral(": ") + errorText(e).trimmed(),
                 QStringLiteral("Conversion  of parameters"), mtError);
    }
}

} // namespace

void CheckShemaIdentifier(const QString &Schema, const QString &Where)
{
    if (!db::Session::isValidIdentifier(Schema))
        throw Exception(Where + QStringLiteral(": \"") + Schema + QStringLiteral("\" is not a schema name"));
}

void fSetShemaName(QString &Name, const QString &Schema)
{
    const qsizetype dot = Name.indexOf(u'.');
    if (dot < 0)
        throw Exception(QStringLiteral("uOraFunctions.fSetShemaName: Symbol \".\" is not found in \"") + Name
                        + QStringLiteral("\""));
    Name = Schema + Name.mid(dot);
}

void fSetSession(QObject *Owner, db::Session *Session)
{
    for (QObject *component : OwnedComponents(Owner)) {
        if (auto *query = qobject_cast<TOraQuery *>(component))
            query->setSession(Session);
        else if (auto *proc = qobject_cast<TOraStoredProc *>(component))
            proc->setSession(Session);
    }
}

void fSetShemaOfComponent(QObject *Component, const QString &Schema)
{
    if (!Component || ComponentTag(Component) != 0)
        return;
    CheckShemaIdentifier(Schema, QStringLiteral("uOraFunctions.fSetShemaOfComponent"));
    if (auto *query = qobject_cast<TOraQuery *>(Component)) {
        setQueryShema(query, Schema);
    } else if (auto *proc = qobject_cast<TOraStoredProc *>(Component)) {
        QString name = proc->storedProcName();
        fSetShemaName(name, Schema);
        if (name != proc->storedProcName())
            renameStoredProc(proc, name);
    }
}

void fSetShema(QObject *Form, const QString &Schema)
{
    if (Schema.isEmpty()) {
        ShowText(QStringLiteral("uOraFunctions.fSetShema: \r\nSchema is not define"), mtError);
        return;
    }
    CheckShemaIdentifier(Schema, QStringLiteral("uOraFunctions.fSetShema"));
    for (QObject *component : OwnedComponents(Form)) {
        try {
            fSetShemaOfComponent(component, Schema);
        } catch (Exception &e) {
            e.setMessage(component->objectName() + QStringLiteral(": ") + e.message());
            throw;
        } catch (const std::exception &e) {
            throw Exception(component->objectName() + QStringLiteral(": ") + errorText(e));
        }
    }
}

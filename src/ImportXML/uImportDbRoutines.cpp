#include "uImportDbRoutines.h"

#include "uImportErrors.h"

#include "error.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "wholerun.h"

namespace {

// The operator reads the database's own text; the full message goes with it
// only when the engine gave none.
QString messageOf(const db::Error &e)
{
    return e.engineText().isEmpty() ? e.message() : e.engineText();
}

void bind(db::StoredProc &sp, const QString &routine, const TImportArgs &args)
{
    sp.setStoredProcName(routine);
    sp.prepare();
    for (const auto &a : args) {
        db::Param *p = sp.findParam(a.first);
        if (!p)
            throw TImportDbError(QStringLiteral("TImportDbRoutines: %1 has no argument %2").arg(routine, a.first));
        if (p->direction() == db::ParamDirection::In || p->direction() == db::ParamDirection::InOut)
            p->setValue(a.second);
    }
}

} // namespace

TImportDbRoutines::TImportDbRoutines(db::Session &session) : m_session(session) {}

TImportDbRoutines::~TImportDbRoutines() = default;

QVariantMap TImportDbRoutines::call(const QString &routine, const TImportArgs &args)
{
    try {
        db::StoredProc sp(&m_session);
        bind(sp, routine, args);
        sp.execProc();
        QVariantMap out;
        out.insert(QStringLiteral("RESULT"), sp.result());
        for (int i = 0; i < sp.paramCount(); ++i) {
            const db::Param &p = sp.param(i);
            if (p.direction() == db::ParamDirection::Out || p.direction() == db::ParamDirection::InOut)
                out.insert(p.name().toUpper(), p.value());
        }
        return out;
    } catch (const db::Error &e) {
        throw TImportDbError(messageOf(e));
    }
}

QList<QVariantMap> TImportDbRoutines::rows(const QString &routine, const TImportArgs &args)
{
    try {
        db::StoredProc sp(&m_session);
        bind(sp, routine, args);
        sp.execProc();
        std::unique_ptr<db::Query> q = sp.cursor(QStringLiteral("RESULT"));
        QList<QVariantMap> result;
        if (!q->isActive())
            q->open();
        for (q->first(); !q->isEof(); q->next()) {
            QVariantMap row;
            for (int i = 0; i < q->fieldCount(); ++i)
                row.insert(q->field(i)->fieldName().toUpper(), q->field(i)->value());
            result.append(row);
        }
        return result;
    } catch (const db::Error &e) {
        throw TImportDbError(messageOf(e));
    }
}

void TImportDbRoutines::rollback()
{
    try {
        m_session.rollback();
    } catch (const db::Error &e) {
        throw TImportDbError(messageOf(e));
    }
}

void TImportDbRoutines::beginWholeRun()
{
    try {
        m_wholeRun = std::make_unique<db::WholeRun>(m_session);
    } catch (const db::Error &e) {
        throw TImportDbError(messageOf(e));
    }
}

void TImportDbRoutines::endWholeRun()
{
    m_wholeRun.reset();
}

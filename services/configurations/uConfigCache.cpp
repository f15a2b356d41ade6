/*
 * Fills, reads, marks and clears the cached parameter documents of terminals through stored
 * routines, on the session and schema given at construction. A document goes from the export into
 * a work file, from there into memory and then into the database, and that path ends its own
 * transaction with a commit or a rollback. Reading one state commits too, while writing a state,
 * marking documents stale and deleting them leave the commit to the caller. The terminal lists are
 * read whole from a cursor before they are used, so the stale marking can call further routines
 * while it walks them.
 */
#include "uConfigCache.h"

#include "uUtilityExportXML.h"

#include "GIF_frm.h"
#include "uComFunctions.h"
#include "uTranslationModule.h"

#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>

TConfigCache::TConfigCache(db::Session *Session, const QString &Schema) : m_session(Session), m_schema(Schema)
{
}

// Puts the schema in front of a package routine: with schema S, "PCK_HELPERS.F_CACHESTATUS"
// becomes "S.PCK_HELPERS.F_CACHESTATUS".
QString TConfigCache::routine(const char *Name) const
{
    return m_schema + QLatin1Char('.') + QLatin1String(Name);
}

// The document goes through a folder of this process's own in the temporary folder:
// two hosts caching the same configuration never share a file, and the program folder
// need not be writable.
bool TConfigCache::EditTemplateBLOB(int ConfigId, const QString &TerminalId, const QString &Caption)
{
    try {
        // A terminal whose cached document is current is done: the export writes nothing for it.
        if (GetCacheStatus(*m_session, m_schema, ConfigId, TerminalId))
            return true;
        // The folder and the document in it are deleted when this object leaves scope, on a return
        // and on an exception alike. The file object is declared later and so is destroyed, and
        // closed, first.
        const QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("CasheConfig-XXXXXX")));
        if (!folder.isValid())
            throw std::runtime_error(QStringLiteral("cannot create a work folder in %1: %2")
                                         .arg(QDir::tempPath(), folder.errorString())
                                         .toStdString());
        const QString fileName = folder.filePath(QStringLiteral("Config_%1.xml").arg(ConfigId));
        QString failure;
        // Held by a smart pointer so that an exception from the export takes the wait window down
        // as well; the reset after the export removes it before the document is stored.
        std::unique_ptr<TGIFFrm> wait(ShowGIF(TranslatedOrSame(QStringLiteral("Подождите, идёт кэширование")) + QStringLiteral("\n\r")
                                              + TranslatedOrSame(QStringLiteral("конфигурации...")) + QStringLiteral("\r\n")
                                              + Caption));
        pExportConfiguration(*m_session, m_schema, ConfigId, Caption, ExportMode::Cache, fileName, TerminalId, &failure);
        wait.reset();
        QFile file(fileName);
        // An error text from the export and a file that cannot be opened both count as failure,
        // and the export's own text is preferred. The exception ends in the handler below, so it
        // is logged and rolled back like a database error.
        if (!failure.isEmpty() || !file.open(QIODevice::ReadOnly))
            throw std::runtime_error((failure.isEmpty() ? QStringLiteral("no document was written") : failure).toStdString());
        const QByteArray document = file.readAll();
        file.close();
        db::StoredProc::call(*m_session, routine("PCK_EXPORTXML.P_UPDCASHEBLOB"),
                             QVariantMap{{QStringLiteral("ATERMINALCONFIGID"), ConfigId},
                                         {QStringLiteral("ATERMINALID"), TerminalId},
                                         {QStringLiteral("BLOB_VALUE"), document}});
        // Ends the session's whole transaction, so changes the caller left pending on this session
        // are committed along with the document.
        m_session->commit();
        return true;
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmConfiguration.EditTemplateBLOB: %1.%2: %3").arg(ConfigId).arg(TerminalId, QString::fromUtf8(e.what())));
        // The rollback also reaches beyond this method: whatever was uncommitted on the session
        // before the call is lost.
        m_session->rollback();
        return false;
    }
}

int TConfigCache::IsCached(int ConfigId, const QString &TerminalId)
{
    // The routine takes the terminal as a number: " 1205 " is sent as 1205, and text that is not a
    // number is sent as 0.
    const int state = db::StoredProc::call(*m_session, routine("PCK_HELPERS.F_CACHESTATUS"),
                                           QVariantMap{{QStringLiteral("ACONFIG"), ConfigId},
                                                       {QStringLiteral("ATERMINAL"), TerminalId.trimmed().toLongLong()}})
                          .toInt();
    m_session->commit();
    // Keeps the windows painting during a long run over many terminals. Queued events can run
    // handlers here, so callers must allow for their own state changing during the call.
    QCoreApplication::processEvents();
    return state;
}

void TConfigCache::CachedStatus(int ConfigId, int TerminalId, int State)
{
    db::StoredProc::call(*m_session, routine("PCK_HELPERS.P_UPDATECACHESTATUS"),
                         QVariantMap{{QStringLiteral("ATCONFIG"), ConfigId},
                                     {QStringLiteral("ATERMINALID"), TerminalId},
                                     {QStringLiteral("AISCACHED"), State}});
    QCoreApplication::processEvents();
}

void TConfigCache::MarkStaleAfterBodyEdit(const QList<int> &Configs, bool OnlyArrayChanged,
                                          const QList<qint32> &ChangedTerminals)
{
    // With OnlyArrayChanged and changed terminals 5 and 7, a configuration holding 7 and 9 gets
    // only 7 marked, whatever state it had. Without it, the states decide: Current becomes Stale,
    // while None and Stale stay as they are.
    for (int config : Configs) {
        const QList<QPair<int, int>> terminals = GetTerminalGroupList(config);
        if (OnlyArrayChanged) {
            // The list comes from the lead configuration; a terminal another configuration
            // of the group lacks has no document there.
            const auto inGroup = [&terminals](qint32 terminal) {
                return std::any_of(terminals.cbegin(), terminals.cend(),
                                   [terminal](const QPair<int, int> &t) { return t.first == terminal; });
            };
            for (qint32 terminal : ChangedTerminals)
                if (inGroup(terminal))
                    CachedStatus(config, terminal, Stale);
            continue;
        }
        for (const auto &[terminal, state] : terminals)
            if (state == Current)
                CachedStatus(config, terminal, Stale);
    }
}

// Runs a function with one parameter and hands its returned cursor to the caller, who owns the
// query and reads it after the local procedure object is gone.
std::unique_ptr<db::Query> TConfigCache::cursorOf(const char *Routine, const QString &Param, int ConfigId) const
{
    db::StoredProc proc(m_session);
    proc.setStoredProcName(routine(Routine));
    proc.prepare();
    proc.setParamValue(Param, ConfigId);
    proc.execProc();
    return proc.cursor(QStringLiteral("RESULT"));
}

QList<QPair<int, int>> TConfigCache::GetTerminalGroupList(int ConfigId)
{
    std::unique_ptr<db::Query> rows = cursorOf("PCK_TERMINALCONFIG.f_getTGTerminalList", QStringLiteral("AConfig"), ConfigId);
    QList<QPair<int, int>> list;
    // A null in either column reads as 0.
    for (rows->first(); !rows->isEof(); rows->next())
        list.append({rows->value(QStringLiteral("TERMINALID")).toInt(), rows->value(QStringLiteral("CACHESTATE")).toInt()});
    return list;
}

// Gives the terminals as text, the form in which EditTemplateBLOB and IsCached take them.
QStringList TConfigCache::TerminalsOf(int ConfigId)
{
    std::unique_ptr<db::Query> rows = cursorOf("pck_CONFIG.f_GetTermByConfig", QStringLiteral("AConfigId"), ConfigId);
    QStringList terminals;
    for (rows->first(); !rows->isEof(); rows->next())
        terminals << rows->value(QStringLiteral("TERMINALID")).toString();
    return terminals;
}

// Not committed here, so a caller can still take the deletion back with a rollback.
void TConfigCache::DeleteTerminalCache(int ConfigId, int TerminalId)
{
    db::StoredProc::call(*m_session, routine("PCK_TERMINALCONFIG.P_DELCACHECONFIG"),
                         QVariantMap{{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("ATERMINALID"), TerminalId}});
}

void TConfigCache::DeleteGroupCache(int ConfigId)
{
    db::StoredProc::call(*m_session, routine("PCK_TERMINALCONFIG.p_DelGroupCacheConfig"),
                         QVariantMap{{QStringLiteral("AConfig"), ConfigId}});
}

#pragma once

#include "uImportDatabase.h"
#include "uImportTypes.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class TImportOperator;
class XmlDomNode;

// A text shown to the operator, in the operator's language. Every message of
// the import passes through here before its values are filled in.
QString ImportTr(const char *text);

// Counters shown in the import window.
struct TImportCounters
{
    int Modules = 0;
    int Sections = 0;
    int Params = 0;
    int Arrays = 0;
    int Tables = 0;
};

// The state one import run shares between its readers, and the small helpers
// every reader uses to convert texts and call the database.
class TImportRun
{
public:
    TImportRun(TImportDatabase &db, TImportOperator &op) : m_db(db), m_op(op) {}

    TImportDatabase &db() { return m_db; }
    TImportOperator &op() { return m_op; }

    // Calls a routine; a database failure passes on as a load error.
    QVariantMap call(const QString &routine, const TImportArgs &args);
    // Calls a routine; a database failure becomes a message error with the
    // database's text, which the operator reads as it stands.
    QVariantMap callShown(const QString &routine, const TImportArgs &args);
    int callId(const QString &routine, const TImportArgs &args);
    int callIdShown(const QString &routine, const TImportArgs &args);

    // Decimal text to integer; anything else is a load error.
    static int toInt(const QString &text);
    // An element's text as an integer, NULL when the element is absent.
    static QVariant intOrNull(const XmlDomNode &node);
    // Text of an element, NULL when the element is absent.
    static QVariant textOrNull(const XmlDomNode &node);
    static QVariant nullIfNone(int id) { return id == -1 ? QVariant() : QVariant(id); }
    // "Открыт тэг "%s", но вложенный тэг не "%s", а "%s"!"
    static QString tagMessage(const QString &open, const QString &expected, const QString &found);
    // Fills the "%s" places of a database message with the given texts, one by
    // one, without reading the message as a format.
    static QString fillPlaceholders(QString message, const QStringList &values);

    // Run state. Every run starts from clearState(): nothing of an earlier run in the
    // same window (its module, its order counters, the type interfaces of its arrays)
    // may reach the next one, whose rows would otherwise land on the earlier version's.
    void clearState();

    int AppId = -1;
    int AppType = -1;
    QString AppName;
    TArrVer Versions;
    TImportCounters Counters;
    int ModuleId = -1;
    int SectionOrder = 0;
    int ElementOrder = 0;
    TArrTempTypif Typifs;

    // File-operation mode.
    bool FileOperation = false;
    int TemplateId = -1;
    int XmlParamId = -1;

    // Ids of the imported versions, in order.
    QList<int> versionIds() const;
    // The text of the last imported version followed by its letter (1.05a).
    QString lastVersionText() const;
    int lastVersionId() const;

    int typifOf(int paramId) const;
    void addTypif(int paramId, int typifId);

private:
    TImportDatabase &m_db;
    TImportOperator &m_op;
};

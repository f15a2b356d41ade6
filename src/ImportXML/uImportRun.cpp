#include "uImportRun.h"

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "xmldomdocument.h"

void TImportRun::clearState()
{
    AppId = -1;
    AppType = -1;
    AppName.clear();
    Versions.clear();
    Counters = {};
    ModuleId = -1;
    SectionOrder = 0;
    ElementOrder = 0;
    Typifs.clear();
    FileOperation = false;
    TemplateId = -1;
    XmlParamId = -1;
}

QVariantMap TImportRun::call(const QString &routine, const TImportArgs &args)
{
    return m_db.call(routine, args);
}

QVariantMap TImportRun::callShown(const QString &routine, const TImportArgs &args)
{
    try {
        return m_db.call(routine, args);
    } catch (const TImportDbError &e) {
        throw EImportMessage(e.text());
    }
}

int TImportRun::callId(const QString &routine, const TImportArgs &args)
{
    return call(routine, args).value(QStringLiteral("RESULT")).toInt();
}

int TImportRun::callIdShown(const QString &routine, const TImportArgs &args)
{
    return callShown(routine, args).value(QStringLiteral("RESULT")).toInt();
}

int TImportRun::toInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EImportFailure(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QVariant TImportRun::intOrNull(const XmlDomNode &node)
{
    return node.isNull() ? QVariant() : QVariant(toInt(node.text()));
}

QVariant TImportRun::textOrNull(const XmlDomNode &node)
{
    return node.isNull() ? QVariant() : QVariant(node.text());
}

QString TImportRun::tagMessage(const QString &open, const QString &expected, const QString &found)
{
    return ImportTr("Открыт тэг \"%1\", но вложенный тэг не \"%2\", а \"%3\"!").arg(open, expected, found);
}

QString TImportRun::fillPlaceholders(QString message, const QStringList &values)
{
    qsizetype from = 0;
    for (const QString &value : values) {
        const qsizetype at = message.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        message.replace(at, 2, value);
        from = at + value.size();
    }
    return message;
}

QList<int> TImportRun::versionIds() const
{
    return LinkedVersionIds(nullptr, Versions);
}

QString TImportRun::lastVersionText() const
{
    if (Versions.isEmpty())
        return {};
    return VersionText(Versions, int(Versions.size()) - 1) + Versions.last().Letter;
}

int TImportRun::lastVersionId() const
{
    return Versions.isEmpty() ? -1 : Versions.last().Id;
}

int TImportRun::typifOf(int paramId) const
{
    for (const TRecTempTypif &t : Typifs) {
        if (t.ParamId == paramId)
            return t.TypifId;
    }
    return -1;
}

void TImportRun::addTypif(int paramId, int typifId)
{
    if (typifOf(paramId) == -1)
        Typifs.append({paramId, typifId});
}

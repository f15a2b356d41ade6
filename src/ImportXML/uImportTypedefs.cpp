#include "uImportTypedefs.h"

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "uImportRun.h"
#include "xmldomdocument.h"

namespace {

const QString kName = QStringLiteral("name");

} // namespace

void TImportTypedefs::importTypedefs(const XmlDomNode &typedefs)
{
    const XmlDomNode ext = typedefs.child(QStringLiteral("extended_types"));
    if (!ext.isNull()) {
        for (const XmlDomNode &t : ext.children()) {
            if (t.name() != QLatin1String("extended_type"))
                throw EImportMessage(TImportRun::tagMessage(ext.name(), QStringLiteral("extended_type"), t.name()));
            importExtendedType(t);
        }
    }
    const XmlDomNode enums = typedefs.child(QStringLiteral("enums"));
    if (!enums.isNull()) {
        for (const XmlDomNode &e : enums.children()) {
            if (e.name() != QLatin1String("enum"))
                throw EImportMessage(TImportRun::tagMessage(enums.name(), QStringLiteral("enum"), e.name()));
            importEnum(e);
        }
    }
}

void TImportTypedefs::importExtendedType(const XmlDomNode &type)
{
    const QVariantMap ins = m_run.callShown(QStringLiteral("pck_Config.f_InsExtType"),
        {{"ATYPENAME", type.attribute(kName)}, {"AAPPTYPE", m_run.AppType},
         {"ATYPEDESC", type.childText("description")}, {"APARENT", type.childText("type")}});
    QVariant define = -1, len, min, max;
    for (const XmlDomNode &c : type.children()) {
        if (c.name() == QLatin1String("definition"))
            define = importDefinition(c);
        else if (c.name() == QLatin1String("length"))
            len = TImportRun::toInt(c.text());
        else if (c.name() == QLatin1String("min"))
            min = TImportRun::toInt(c.text());
        else if (c.name() == QLatin1String("max"))
            max = TImportRun::toInt(c.text());
    }
    // Each version of the file has the type as a file of that version alone would give it.
    for (int ver : m_run.versionIds())
        m_run.callShown(QStringLiteral("pck_Config.p_InsExtType_Ver"),
            {{"ATYPEID", ins.value("RESULT")}, {"AAPPVER", ver}, {"AAPPTYPE", m_run.AppType},
             {"APARENT", ins.value("APARENT")}, {"ADEFINE", define}, {"ALENVAL", len}, {"AMINVAL", min},
             {"AMAXVAL", max}});
}

void TImportTypedefs::importEnum(const XmlDomNode &en)
{
    const QVariantMap ins = m_run.callShown(QStringLiteral("pck_Config.f_InsEnum"),
        {{"ATYPENAME", en.attribute(kName)}, {"AAPPTYPE", m_run.AppType},
         {"ATYPEDESC", en.childText("description")}, {"ATYPEPARENT", en.childText("type")}});
    const int enumId = ins.value("RESULT").toInt();
    for (int ver : m_run.versionIds())
        m_run.call(QStringLiteral("pck_Config.p_InsEnum_Ver"),
            {{"ATYPEID", enumId}, {"AAPPVER", ver}, {"AAPPTYPE", m_run.AppType},
             {"ATYPEPARENT", ins.value("ATYPEPARENT")}, {"ALENVAL", TImportRun::intOrNull(en.child("length"))},
             {"AMINVAL", TImportRun::intOrNull(en.child("min"))}, {"AMAXVAL", TImportRun::intOrNull(en.child("max"))}});
    for (const XmlDomNode &c : en.children()) {
        if (c.name() == QLatin1String("item"))
            importItem(c, enumId);
    }
}

void TImportTypedefs::importItem(const XmlDomNode &item, int enumId)
{
    const int itemId = m_run.callId(QStringLiteral("pck_Config.f_InsItem"),
        {{"AENUM", enumId}, {"AINDX", TImportRun::toInt(item.attribute("index"))}, {"ANAME", item.attribute(kName)},
         {"ADESC", item.childText("description")}, {"AVAL", item.childText("value")},
         {"AVER", m_run.lastVersionId()}});
    // The last version child counts.
    XmlDomNode version;
    for (const XmlDomNode &c : item.children()) {
        if (c.name() == QLatin1String("version"))
            version = c;
    }
    TArrVer nested;
    if (!version.isNull()) {
        ParseVersionList(version, nested);
        MatchVersions(nested, m_run.Versions);
    }
    for (int ver : LinkedVersionIds(version.isNull() ? nullptr : &nested, m_run.Versions))
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVerItem"), {{"AITEM", itemId}, {"AVER", ver}});
}

int TImportTypedefs::insertElement(const QString &action, const QString &type, const QString &first,
                                   const QString &second)
{
    return m_run.callId(QStringLiteral("pck_Config.f_InsDefineElement"),
                        {{"AACTION", action}, {"ATYPE", type}, {"ACLMNF", first}, {"ACLMNS", second}});
}

int TImportTypedefs::importDefinition(const XmlDomNode &definition)
{
    const QList<XmlDomNode> rules = definition.children();
    int count = 0;
    for (const XmlDomNode &r : rules)
        count += r.name() == QLatin1String("notation") ? 1 : int(r.children().size());
    if (count == 0)
        throw EImportMessage(
            ImportTr("Открыт тэг \"%1\", должен быть хоть один вложенный тэг!").arg(definition.name()));

    // Children of a rule other than range and value, and rules other than
    // accept, except and notation, mean nothing and are skipped.
    QList<int> elements;
    for (const XmlDomNode &r : rules) {
        const QString name = r.name();
        if (name == QLatin1String("notation")) {
            elements << insertElement(QStringLiteral("NOTAT"), QStringLiteral("NOTAT"), r.childText("value"),
                                      r.childText("image"));
            continue;
        }
        if (name != QLatin1String("accept") && name != QLatin1String("except"))
            continue;
        const QString action = name == QLatin1String("accept") ? QStringLiteral("ACCEPT") : QStringLiteral("EXCEPT");
        for (const XmlDomNode &v : r.children()) {
            if (v.name() == QLatin1String("range"))
                elements << insertElement(action, QStringLiteral("RANGE"), v.childText("min"), v.childText("max"));
            else if (v.name() == QLatin1String("value"))
                elements << insertElement(action, QStringLiteral("VALUE"), v.text(), QString());
        }
    }
    const int defineId = m_run.callId(QStringLiteral("pck_Config.f_InsDefinition"), {});
    for (int element : elements)
        m_run.call(QStringLiteral("pck_Config.p_InsDefineAfter"), {{"ADEFINE", defineId}, {"AELEMENT", element}});
    return defineId;
}

#include "uImportSections.h"

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "uImportOperator.h"
#include "uImportRun.h"
#include "uImportTables.h"
#include "uImportTypedefs.h"
#include "xmldomdocument.h"

namespace {

bool is(const XmlDomNode &n, const char *name)
{
    return n.name() == QLatin1String(name);
}

QVariant sectionOrNull(int section)
{
    return section >= 1 ? QVariant(section) : QVariant();
}

// -1 stands for "no enclosing array"; any other value is a parameter id.
QVariant parentOrNull(int parent)
{
    return parent == -1 ? QVariant() : QVariant(parent);
}

// The parameter's own version list matched to the imported versions, or every
// imported version when it has none.
QList<int> parameterVersions(TImportRun &run, const XmlDomNode &node)
{
    XmlDomNode version;
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "version"))
            version = c;
    }
    if (version.isNull())
        return run.versionIds();
    TArrVer nested;
    ParseVersionList(version, nested);
    MatchVersions(nested, run.Versions);
    return LinkedVersionIds(&nested, run.Versions);
}

} // namespace

void TImportSections::ImportSection(const XmlDomNode &node, int parent)
{
    m_run.SectionOrder += 1;
    QVariant name, oldName, index;
    int hidden = 0;
    for (const auto &a : node.attributes()) {
        if (a.name == QLatin1String("name"))
            name = a.value;
        else if (a.name == QLatin1String("index"))
            index = TImportRun::toInt(a.value);
        else if (a.name == QLatin1String("old_name"))
            oldName = a.value;
        else if (a.name == QLatin1String("hidden") && a.value == QLatin1String("1"))
            hidden = 1;
    }
    // A section must carry its own name; an absent index stays empty rather
    // than repeating the index of the section stored before it.
    if (name.isNull())
        throw EImportFailure(QStringLiteral("TImportSections::ImportSection: a section needs a name"));
    if (oldName.isNull())
        oldName = name;
    const int sectionId = m_run.callIdShown(QStringLiteral("pck_Config.f_InsSection"),
        {{"ANAME", name}, {"AOLDNAME", oldName}, {"ADESC", node.childText("description")}, {"AINDX", index},
         {"AORDER", m_run.SectionOrder}, {"AMODULE", m_run.ModuleId}, {"APARENT", parent}});
    m_run.Counters.Sections += 1;
    for (int ver : m_run.versionIds())
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVersionSection"),
                   {{"AVER", ver}, {"ASEC", sectionId}, {"AHIDE", hidden}});

    for (const XmlDomNode &c : node.children()) {
        if (is(c, "parameter"))
            ImportParameter(0, -1, c, {}, sectionId);
        else if (is(c, "section"))
            ImportSection(c, sectionId);
        else if (is(c, "array"))
            ImportArray(c, sectionId);
        else if (is(c, "table"))
            m_tables.ImportTable(0, -1, c, {}, sectionId, nullptr);
    }
}

TPoolPlacement TImportSections::readTarget(const XmlDomNode &target)
{
    TPoolPlacement p;
    const auto attrs = target.attributes();
    if (attrs.isEmpty())
        return p;
    p.PoolId = TImportRun::toInt(target.attribute("pool_ID"));
    p.PoolIndex = TImportRun::toInt(target.attribute("index"));
    for (const auto &a : attrs) {
        if (a.name != QLatin1String("bit_index"))
            continue;
        bool ok = false;
        const int bit = a.value.trimmed().toInt(&ok);
        if (!ok || bit < 0 || bit > 7)
            throw EImportMessage(ImportTr("Ошибочно значение атрибута bit_index = %1!").arg(a.value));
        p.PoolBitIndex = bit;
        break;
    }
    return p;
}

int TImportSections::ImportParameter(int inArray, int parent, const XmlDomNode &node, TImportFlags flags,
                                     int section)
{
    m_run.op().processEvents();
    m_run.ElementOrder += 1;
    int templ = 1, hide = 0;
    bool reference = false;
    for (const auto &a : node.attributes()) {
        if (a.name == QLatin1String("reference"))
            reference = true;
        else if (a.name == QLatin1String("template") && a.value == QLatin1String("FALSE"))
            templ = 0;
        else if (a.name == QLatin1String("hidden") && a.value == QLatin1String("1"))
            hide = 1;
    }
    if (flags.Template != -1)
        templ = flags.Template;
    if (flags.Hidden != -1)
        hide = flags.Hidden;
    if (reference)
        return importReference(inArray, parent, node, templ, hide, section);
    return importPlain(inArray, parent, node, templ, hide, section);
}

int TImportSections::importReference(int inArray, int parent, const XmlDomNode &node, int templ, int hide,
                                     int section)
{
    QVariantMap a{{"ANAME", {}}, {"ACONFIG", {}}, {"AREF", {}}, {"ADESC", {}}, {"ATYPENAME", {}}, {"APADD", {}},
                  {"ALENVAL", {}}, {"AMINVAL", {}}, {"AMAXVAL", {}}, {"ADEFVAL", {}}, {"AACTVAL", {}},
                  {"ADEFINE", {}}};
    TPoolPlacement pool;
    for (const auto &at : node.attributes()) {
        if (at.name == QLatin1String("name"))
            a["ANAME"] = at.value;
        else if (at.name == QLatin1String("ID"))
            a["ACONFIG"] = TImportRun::toInt(at.value);
        else if (at.name == QLatin1String("reference"))
            a["AREF"] = TImportRun::toInt(at.value);
    }
    for (const XmlDomNode &c : node.children()) {
        const QString n = c.name();
        if (n == QLatin1String("description")) a["ADESC"] = c.text();
        else if (n == QLatin1String("type")) a["ATYPENAME"] = c.text();
        else if (n == QLatin1String("padding")) a["APADD"] = c.text();
        else if (n == QLatin1String("length")) a["ALENVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("min")) a["AMINVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("max")) a["AMAXVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("default")) a["ADEFVAL"] = c.text();
        else if (n == QLatin1String("value")) a["AACTVAL"] = c.text();
        else if (n == QLatin1String("definition")) a["ADEFINE"] = m_typedefs.importDefinition(c);
        else if (n == QLatin1String("target")) pool = readTarget(c);
    }
    const QList<int> versions = parameterVersions(m_run, node);
    const int refId = m_run.callIdShown(QStringLiteral("pck_Config.f_InsRefParam"),
        {{"AMODULE", m_run.ModuleId}, {"ASECTION", sectionOrNull(section)}, {"ACONFIG", a["ACONFIG"]},
         {"ANAME", a["ANAME"]}, {"ADESC", a["ADESC"]}, {"ATYPENAME", a["ATYPENAME"]}, {"ADEFVAL", a["ADEFVAL"]},
         {"AACTVAL", a["AACTVAL"]}, {"APADD", a["APADD"]}, {"ADEFINE", a["ADEFINE"]}, {"ALENVAL", a["ALENVAL"]},
         {"AMINVAL", a["AMINVAL"]}, {"AMAXVAL", a["AMAXVAL"]}, {"ATEMPL", templ}, {"AHIDE", hide},
         {"AINARRAY", inArray}, {"APOOLID", pool.PoolId}, {"APOOLIND", pool.PoolIndex},
         {"APOOLBITIND", pool.PoolBitIndex}, {"APARENT", parentOrNull(parent)}, {"AORDER", m_run.ElementOrder},
         {"AREF", a["AREF"]}});
    for (int ver : versions)
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVerParamRefDef"), {{"AREF", refId}, {"AVER", ver}});
    return -1;
}

int TImportSections::importPlain(int inArray, int parent, const XmlDomNode &node, int templ, int hide, int section)
{
    QVariant define, len, min, max, padding, actual;
    TPoolPlacement pool;
    for (const XmlDomNode &c : node.children()) {
        const QString n = c.name();
        if (n == QLatin1String("definition")) define = m_typedefs.importDefinition(c);
        else if (n == QLatin1String("target")) pool = readTarget(c);
        else if (n == QLatin1String("length")) len = TImportRun::toInt(c.text());
        else if (n == QLatin1String("min")) min = TImportRun::toInt(c.text());
        else if (n == QLatin1String("max")) max = TImportRun::toInt(c.text());
        else if (n == QLatin1String("padding")) padding = c.text();
        else if (n == QLatin1String("value")) actual = c.text();
    }
    const QList<int> versions = parameterVersions(m_run, node);
    const TImportArgs args{
        {"ATYPE", node.childText("type")}, {"AAPPTYPE", m_run.AppType}, {"AAPPVER", m_run.lastVersionId()},
        {"AMODULE", m_run.ModuleId}, {"ANAME", node.attribute("name")}, {"ADESC", node.childText("description")},
        {"ADEFINE", define}, {"ALENVAL", len}, {"AMINVAL", min}, {"AMAXVAL", max},
        {"ADEFVAL", node.childText("default")}, {"AACTUALVAL", actual}, {"ATEMPL", templ}, {"AHIDE", hide},
        {"APADDING", padding}, {"ASECTION", sectionOrNull(section)},
        {"ACONFIG", TImportRun::toInt(node.attribute("ID"))}, {"APOOLID", pool.PoolId},
        {"APOOLIND", pool.PoolIndex}, {"APOOLBITIND", pool.PoolBitIndex}, {"AINARRAY", inArray},
        {"APARENT", parentOrNull(parent)}, {"AORDER", m_run.ElementOrder}};
    QVariantMap out;
    try {
        out = m_run.call(QStringLiteral("pck_Config.p_InsParam"), args);
    } catch (const TImportDbError &e) {
        throw EImportMessage(TImportRun::fillPlaceholders(e.text(), {m_run.lastVersionText(), m_run.AppName}));
    }
    m_run.Counters.Params += 1;
    const int typif = out.value("ATYPIFOUT").toInt();
    const int paramId = out.value("APARAMOUT").toInt();
    try {
        linkParam(typif, paramId, versions);
    } catch (const TImportDbError &e) {
        throw EImportMessage(e.text());
    }
    return paramId;
}

void TImportSections::linkParam(int typif, int param, const QList<int> &versions)
{
    for (int ver : versions)
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVerParamDef"),
                   {{"ATYPIF", typif}, {"APARAM", param}, {"AVER", ver}});
}

void TImportSections::ImportArray(const XmlDomNode &node, int section)
{
    ImportArrayStruct(0, node.child("array_element_struct"), section, {}, 0, -1);
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "array_element_data"))
            ImportArrayData(c, section, -1, 0);
    }
}

void TImportSections::ImportArrayStruct(int inArray, const XmlDomNode &node, int section, TImportFlags flags,
                                        int parentTypif, int parent)
{
    m_run.ElementOrder += 1;
    const int order = m_run.ElementOrder;
    int templ = 1, hide = 0;
    QVariant name, config, qnt, maxQnt, isPool, poolId, poolInd;
    for (const auto &a : node.attributes()) {
        const QString &n = a.name;
        if (n == QLatin1String("name")) name = a.value;
        else if (n == QLatin1String("ID")) config = TImportRun::toInt(a.value);
        else if (n == QLatin1String("number")) qnt = TImportRun::toInt(a.value);
        else if (n == QLatin1String("max_number")) maxQnt = TImportRun::toInt(a.value);
        else if (n == QLatin1String("template") && a.value == QLatin1String("FALSE")) templ = 0;
        else if (n == QLatin1String("hidden") && a.value == QLatin1String("1")) hide = 1;
        else if (n == QLatin1String("is_pool") && a.value == QLatin1String("1")) isPool = 1;
        else if (n == QLatin1String("pool_ID")) poolId = TImportRun::toInt(a.value);
        else if (n == QLatin1String("index")) poolInd = TImportRun::toInt(a.value);
    }
    if (m_run.FileOperation && config.toInt() == m_run.XmlParamId
        && m_run.ModuleId == m_run.callId(QStringLiteral("pck_ftp.f_getFtpModuleId"), {}))
        name = QStringLiteral("Collection of parameters");
    if (flags.Template != -1)
        templ = flags.Template;
    if (flags.Hidden != -1)
        hide = flags.Hidden;

    const QVariantMap out = m_run.call(QStringLiteral("pck_Config.p_InsArrayStruct"),
        {{"ANAME", name}, {"ACONFIG", config}, {"ADESC", node.childText("description")}, {"ASEC", section},
         {"AMODULE", m_run.ModuleId}, {"AINARRAY", inArray}, {"APARENT", parentOrNull(parent)}, {"AORDER", order},
         {"AELEMENTQNT", qnt}, {"AMAXQNT", maxQnt}, {"AISPOOL", isPool}, {"APOOLID", poolId},
         {"APOOLIND", poolInd}, {"ATEMPL", templ}, {"AHIDE", hide}});
    m_run.Counters.Arrays += 1;
    const int arrayParam = out.value("APARAMOUT").toInt();
    const int typif = out.value("ATYPIFOUT").toInt();

    if (m_run.FileOperation) {
        // The command collection may be loaded for the version already: then
        // only its rows are added, its definition stays as it is.
        const bool loaded = m_run.call(QStringLiteral("pck_config.f_ParamIsLoaded"),
            {{"AParamId", arrayParam}, {"AVersion", m_run.lastVersionId()}}).value("RESULT").toBool();
        if (loaded) {
            m_run.addTypif(arrayParam, typif);
            return;
        }
    } else {
        linkParam(typif, arrayParam, m_run.versionIds());
    }
    m_run.addTypif(arrayParam, typif);

    if (parent != -1)
        m_run.call(QStringLiteral("pck_Config.p_InsArrayHead"),
                   {{"ATYPIF", parentTypif}, {"APARENT", parent}, {"ACHILD", arrayParam},
                    {"AMODULE", m_run.ModuleId}, {"APOOLID", {}}, {"AISINCINDEX", {}}, {"APOOLBITIND", {}}});
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "target"))
            m_run.call(QStringLiteral("pck_Config.p_InsArrayStructPool"),
                       {{"ATYPIF", typif}, {"AMODULE", m_run.ModuleId},
                        {"APOOLID", TImportRun::toInt(c.attribute("pool_ID"))},
                        {"ASTARTIND", TImportRun::toInt(c.attribute("first_index"))}});
    }
    const TImportFlags inner{hide, templ};
    for (const XmlDomNode &c : node.children()) {
        if (is(c, "parameter"))
            importArrayChildParam(c, arrayParam, typif, inner, section);
        else if (is(c, "array_element_struct"))
            ImportArrayStruct(1, c, section, inner, typif, arrayParam);
    }
}

void TImportSections::importArrayChildParam(const XmlDomNode &child, int arrayParam, int arrayTypif,
                                            TImportFlags flags, int section)
{
    m_run.addTypif(arrayParam, arrayTypif);
    const int paramId = ImportParameter(1, arrayParam, child, flags, section);
    // A reference parameter has no parameter of its own to head a column.
    if (paramId == -1)
        return;
    QVariant poolId, bitInd, incIndex;
    for (const XmlDomNode &c : child.children()) {
        if (!is(c, "target_array"))
            continue;
        for (const auto &a : c.attributes()) {
            if (a.name == QLatin1String("pool_ID"))
                poolId = TImportRun::toInt(a.value);
            else if (a.name == QLatin1String("bit_index"))
                bitInd = TImportRun::toInt(a.value);
            else if (a.name == QLatin1String("inc_index") && a.value == QLatin1String("0"))
                incIndex = 0;
        }
    }
    m_run.call(QStringLiteral("pck_Config.p_InsArrayHead"),
               {{"ATYPIF", arrayTypif}, {"APARENT", arrayParam}, {"ACHILD", paramId}, {"AMODULE", m_run.ModuleId},
                {"APOOLID", poolId}, {"AISINCINDEX", incIndex}, {"APOOLBITIND", bitInd}});
}

void TImportSections::ImportArrayData(const XmlDomNode &node, int section, int parent, int parentLink)
{
    if (m_run.FileOperation) {
        importFileOperationRow(node);
        return;
    }
    const int rowNum = TImportRun::toInt(node.attribute("index"));
    const int arrayParam = m_run.callId(QStringLiteral("pck_Config.f_ParamConfigIDToID"),
        {{"ACONFIG", TImportRun::toInt(node.attribute("ID"))}, {"AMODULE", m_run.ModuleId},
         {"APARENT", parentOrNull(parent)}});
    for (const XmlDomNode &c : node.children()) {
        const bool param = is(c, "parameter");
        const bool nested = is(c, "array_element_data");
        if (!param && !nested)
            continue;
        const int link = m_run.callId(QStringLiteral("pck_Config.f_GetArrRLink"),
            {{"APARAMID", arrayParam}, {"ATYPIF", m_run.typifOf(arrayParam)},
             {"APARENT", parentLink == 0 ? QVariant() : QVariant(parentLink)}, {"AROWNUM", rowNum}});
        if (nested)
            ImportArrayData(c, section, arrayParam, link);
        m_run.call(QStringLiteral("pck_Config.p_InsArrayRow"),
                   {{"APARAM", TImportRun::toInt(c.attribute("ID"))}, {"AMODULE", m_run.ModuleId},
                    {"APARENT", arrayParam}, {"AVAL", nested ? QVariant() : QVariant(c.childText("value"))},
                    {"AROWNUM", rowNum}, {"ALINKID", link}});
    }
}

void TImportSections::importFileOperationRow(const XmlDomNode &node)
{
    // One data element is one row of the template's file-operation array.
    int rowId = -1;
    for (const XmlDomNode &c : node.children()) {
        if (rowId == -1)
            rowId = m_run.callId(QStringLiteral("pck_template.f_GetFileOperationNextRowId"),
                                 {{"ATemplate", m_run.TemplateId}});
        if (!is(c, "parameter"))
            continue;
        m_run.call(QStringLiteral("pck_TEMPLATE.p_AddFileOperationArrayRow"),
                   {{"ATemplate", m_run.TemplateId}, {"AParam_Config", TImportRun::toInt(c.attribute("ID"))},
                    {"AModule", m_run.ModuleId}, {"ARowNum", rowId}, {"AValue", c.childText("value")}});
    }
}

#include "uImportTables.h"

#include "uDictionaryTags.h"
#include "uImportErrors.h"
#include "uImportRun.h"
#include "uImportTypedefs.h"
#include "xmldomdocument.h"

namespace {

bool is(const XmlDomNode &n, const char *name)
{
    return n.name() == QLatin1String(name);
}

QString kindOf(const XmlDomNode &n)
{
    const QString kind = n.attribute("type");
    return kind.isEmpty() ? QStringLiteral("const") : kind;
}

int requiredInt(const XmlDomNode &parent, const char *child, const char *leaf)
{
    const XmlDomNode n = parent.child(child).child(leaf);
    if (n.isNull())
        throw EImportFailure(QStringLiteral("TImportTables: table \"%1\" has no %2/%3")
                                 .arg(parent.attribute("name"), QLatin1String(child), QLatin1String(leaf)));
    return TImportRun::toInt(n.text());
}

// Sets an argument when the head's value is not null.
void takeIfSet(QVariantMap &args, const char *name, const QVariant &value)
{
    if (!value.isNull())
        args[QLatin1String(name)] = value;
}

} // namespace

int TImportTables::ImportTable(int inTable, int parentTable, const XmlDomNode &node, TImportFlags flags,
                               int section, const TArrVer *parentVersions)
{
    m_run.Counters.Tables += 1;
    m_run.ElementOrder += 1;
    Table t;
    t.Section = section;
    int templ = 1, hide = 0;
    bool generated = false;
    QVariant name;
    for (const auto &a : node.attributes()) {
        if (a.name == QLatin1String("data_auto") && a.value == QLatin1String("1"))
            generated = true;
        else if (a.name == QLatin1String("name"))
            name = a.value;
        else if (a.name == QLatin1String("ID"))
            t.ConfigId = TImportRun::toInt(a.value);
        else if (a.name == QLatin1String("template") && a.value == QLatin1String("FALSE"))
            templ = 0;
        else if (a.name == QLatin1String("hidden") && a.value == QLatin1String("1"))
            hide = 1;
    }
    t.Flags = {flags.Hidden != -1 ? flags.Hidden : hide, flags.Template != -1 ? flags.Template : templ};

    const QVariantMap out = m_run.callShown(QStringLiteral("pck_Config.p_InsTable"),
        {{"ANAME", name}, {"ACONFIG", t.ConfigId}, {"ADESC", node.childText("description")}, {"ASEC", section},
         {"AMODULE", m_run.ModuleId}, {"AINTABLE", inTable},
         {"APARENT", parentTable == -1 ? QVariant() : QVariant(parentTable)}, {"AORDER", m_run.ElementOrder},
         {"ATEMPL", t.Flags.Template}, {"AHIDE", t.Flags.Hidden}});
    t.ParamId = out.value("APARAMOUT").toInt();
    t.TypifId = out.value("ATYPIFOUT").toInt();
    t.ColMax = requiredInt(node, "colnum", "max");
    t.StrMax = requiredInt(node, "strnum", "max");
    m_run.call(QStringLiteral("pck_Config.p_InsTableDefine"),
               {{"ATYPIF", t.TypifId}, {"ACOLMIN", requiredInt(node, "colnum", "min")}, {"ACOLMAX", t.ColMax},
                {"ASTRMIN", requiredInt(node, "strnum", "min")}, {"ASTRMAX", t.StrMax}});

    if (inTable == 1 && parentVersions) {
        t.HasVersions = true;
        t.Versions = *parentVersions;
        MatchVersions(t.Versions, m_run.Versions);
    } else {
        for (const XmlDomNode &c : node.children()) {
            if (!is(c, "version"))
                continue;
            t.HasVersions = true;
            ParseVersionList(c, t.Versions);
            MatchVersions(t.Versions, m_run.Versions);
        }
    }
    for (int ver : linkedVersions(t))
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVerParamDef"),
                   {{"ATYPIF", t.TypifId}, {"APARAM", t.ParamId}, {"AVER", ver}});

    for (const XmlDomNode &c : node.children()) {
        if (is(c, "target"))
            t.Targets.append({TImportRun::toInt(c.attribute("pool_ID")), TImportRun::toInt(c.attribute("first_index"))});
    }
    ImportTableTitle(t, node.child("title"));
    if (generated)
        ImportAutoTableData(t);
    else
        ImportTableData(t, node.child("data"));
    return t.ParamId;
}

QList<int> TImportTables::linkedVersions(const Table &t) const
{
    return LinkedVersionIds(t.HasVersions && !t.Versions.isEmpty() ? &t.Versions : nullptr, m_run.Versions);
}

void TImportTables::ImportTableTitle(Table &t, const XmlDomNode &title)
{
    for (const XmlDomNode &head : title.children()) {
        if (!is(head, "head"))
            continue;
        TRecTableTitle rec;
        rec.Column = TImportRun::toInt(head.attribute("column"));
        QVariant oldName = head.attribute("name");
        for (const auto &a : head.attributes()) {
            if (a.name == QLatin1String("old_name")) oldName = a.value;
            else if (a.name == QLatin1String("name")) rec.Name = a.value;
            else if (a.name == QLatin1String("bit_index")) rec.BitIndex = TImportRun::toInt(a.value);
            else if (a.name == QLatin1String("inc_index") && a.value == QLatin1String("0")) rec.IncIndex = 0;
            else if (a.name == QLatin1String("hidden") && a.value == QLatin1String("1")) rec.Hidden = 1;
        }
        m_run.call(QStringLiteral("pck_Config.p_InsTableHead"),
                   {{"APARAM", t.ParamId}, {"ATYPIF", t.TypifId}, {"AOLDNAME", oldName},
                    {"ANAME", head.attribute("name")}, {"ACOLNO", rec.Column},
                    {"ADESC", head.childText("description")}});
        for (const XmlDomNode &c : head.children()) {
            const QString n = c.name();
            if (n == QLatin1String("type")) rec.Type = c.text();
            else if (n == QLatin1String("min")) { rec.Min = TImportRun::toInt(c.text()); rec.MinKind = kindOf(c); }
            else if (n == QLatin1String("max")) { rec.Max = TImportRun::toInt(c.text()); rec.MaxKind = kindOf(c); }
            else if (n == QLatin1String("length")) rec.Length = TImportRun::toInt(c.text());
            else if (n == QLatin1String("default")) { rec.Default = c.text(); rec.DefaultKind = kindOf(c); }
            else if (n == QLatin1String("value")) { rec.Value = c.text(); rec.ValueKind = kindOf(c); }
            else if (n == QLatin1String("padding")) rec.Padding = c.text();
            else if (n == QLatin1String("definition")) rec.Definition = m_typedefs.importDefinition(c);
            else if (n == QLatin1String("target")) rec.Target = c.attribute("pool_ID");
            else if (n == QLatin1String("description")) rec.Description = c.text();
        }
        t.Titles.append(rec);
    }
}

const TRecTableTitle *TImportTables::headOfColumn(const Table &t, int column) const
{
    for (const TRecTableTitle &rec : t.Titles) {
        if (rec.Column == column)
            return &rec;
    }
    return nullptr;
}

void TImportTables::insertCell(const Table &t, const QVariant &child, int column, int row, const QString &padding)
{
    m_run.call(QStringLiteral("pck_Config.p_InsTableCell"),
               {{"ATYPIF", t.TypifId}, {"ACHILD", child}, {"APARENT", t.ParamId}, {"ACOLNO", column},
                {"ASTRNO", row}, {"APADD", padding}});
}

void TImportTables::ImportTableData(Table &t, const XmlDomNode &data)
{
    for (const XmlDomNode &cell : data.children()) {
        if (!is(cell, "table_cell"))
            continue;
        const int column = TImportRun::toInt(cell.attribute("column"));
        // A cell with neither a parameter nor a table stores no child.
        int child = -1;
        for (const XmlDomNode &c : cell.children()) {
            if (is(c, "table")) {
                const TArrVer *versions = t.HasVersions && !t.Versions.isEmpty() ? &t.Versions : &m_run.Versions;
                child = ImportTable(1, t.ParamId, c, t.Flags, t.Section, versions);
            } else if (is(c, "parameter")) {
                child = ImportTableCellParam(t, c, column);
            }
        }
        insertCell(t, TImportRun::nullIfNone(child), column, TImportRun::toInt(cell.attribute("string")),
                   cell.childText("padding"));
    }
}

int TImportTables::insertCellParam(Table &t, const TImportArgs &args)
{
    const QVariantMap out = m_run.call(QStringLiteral("pck_Config.p_InsParam"), args);
    m_run.Counters.Params += 1;
    const int paramId = out.value("APARAMOUT").toInt();
    for (int ver : linkedVersions(t))
        m_run.call(QStringLiteral("pck_Config.p_InsLinkVerParamDef"),
                   {{"ATYPIF", out.value("ATYPIFOUT")}, {"APARAM", paramId}, {"AVER", ver}});
    return paramId;
}

namespace {

TImportArgs paramArgs(const QVariantMap &v)
{
    static const char *const order[] = {"ATYPE", "AAPPTYPE", "AAPPVER", "AMODULE", "ANAME", "ADESC", "ADEFINE",
                                        "ALENVAL", "AMINVAL", "AMAXVAL", "ADEFVAL", "AACTUALVAL", "ATEMPL",
                                        "AHIDE", "APADDING", "ASECTION", "ACONFIG", "APOOLID", "APOOLIND",
                                        "APOOLBITIND", "AINARRAY", "APARENT", "AORDER"};
    TImportArgs args;
    for (const char *name : order)
        args.append({QLatin1String(name), v.value(QLatin1String(name))});
    return args;
}

} // namespace

int TImportTables::ImportTableCellParam(Table &t, const XmlDomNode &node, int column)
{
    // A reference inside a table cell has no parameter to point the cell at.
    if (node.hasAttribute("reference"))
        return -1;
    QVariantMap a{{"ASECTION", t.Section >= 1 ? QVariant(t.Section) : QVariant()}, {"ATEMPL", t.Flags.Template},
                  {"AHIDE", t.Flags.Hidden}, {"AINARRAY", 1}, {"AMODULE", m_run.ModuleId},
                  {"ACONFIG", TImportRun::toInt(node.attribute("ID"))}, {"APARENT", t.ParamId},
                  {"AAPPTYPE", m_run.AppType}, {"AAPPVER", m_run.lastVersionId()}};
    if (const TRecTableTitle *h = headOfColumn(t, column)) {
        takeIfSet(a, "ANAME", h->Name);
        takeIfSet(a, "ADESC", h->Description);
        takeIfSet(a, "ATYPE", h->Type);
        takeIfSet(a, "ADEFVAL", h->Default);
        takeIfSet(a, "AACTUALVAL", h->Value);
        takeIfSet(a, "APADDING", h->Padding);
        takeIfSet(a, "ADEFINE", h->Definition);
        takeIfSet(a, "ALENVAL", h->Length);
        takeIfSet(a, "AMINVAL", h->Min);
        takeIfSet(a, "AMAXVAL", h->Max);
    }
    for (const XmlDomNode &c : node.children()) {
        const QString n = c.name();
        if (n == QLatin1String("type")) a["ATYPE"] = c.text();
        else if (n == QLatin1String("default")) a["ADEFVAL"] = c.text();
        else if (n == QLatin1String("value")) a["AACTUALVAL"] = c.text();
        else if (n == QLatin1String("padding")) a["APADDING"] = c.text();
        else if (n == QLatin1String("length")) a["ALENVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("min")) a["AMINVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("max")) a["AMAXVAL"] = TImportRun::toInt(c.text());
        else if (n == QLatin1String("definition")) a["ADEFINE"] = m_typedefs.importDefinition(c);
        else if (n == QLatin1String("target")) {
            const TPoolPlacement p = TImportSections::readTarget(c);
            a["APOOLID"] = p.PoolId;
            a["APOOLIND"] = p.PoolIndex;
            a["APOOLBITIND"] = p.PoolBitIndex;
        }
    }
    return insertCellParam(t, paramArgs(a));
}

void TImportTables::ImportAutoTableData(Table &t)
{
    int configId = t.ConfigId;
    for (int row = 1; row <= t.StrMax; ++row) {
        for (int col = 1; col <= t.ColMax; ++col) {
            ++configId;
            // Column c is the head whose column number is c, for the flags,
            // the pool and the values alike.
            const TRecTableTitle *head = headOfColumn(t, col);
            const TRecTableTitle empty;
            const TRecTableTitle &h = head ? *head : empty;
            const int hidden = (t.Flags.Hidden == 1 || h.Hidden == 1) ? 1 : 0;
            QString poolIndex;
            if (h.Target != QLatin1String("0")) {
                const int pool = TImportRun::toInt(h.Target);
                TRecTarget *target = nullptr;
                for (TRecTarget &tg : t.Targets) {
                    if (tg.PoolId == pool) {
                        target = &tg;
                        break;
                    }
                }
                if (!target)
                    throw EImportFailure(QStringLiteral("TImportTables: column %1 of table %2 names pool %3, "
                                                        "which the table has no target for")
                                             .arg(col).arg(t.ConfigId).arg(pool));
                poolIndex = QString::number(target->NextIndex);
                if (h.IncIndex == 1)
                    target->NextIndex += 1;
            }
            const int child = CreateAutoCellParam(t, configId, col, h, poolIndex, hidden);
            insertCell(t, TImportRun::nullIfNone(child), col, row, QString());
        }
    }
}

int TImportTables::CreateAutoCellParam(Table &t, int configId, int column, const TRecTableTitle &head,
                                       const QString &poolIndex, int hidden)
{
    Q_UNUSED(column);
    QVariantMap a{{"ASECTION", t.Section >= 1 ? QVariant(t.Section) : QVariant()}, {"ATEMPL", t.Flags.Template},
                  {"AHIDE", hidden}, {"AINARRAY", 1}, {"AMODULE", m_run.ModuleId}, {"ACONFIG", configId},
                  {"APARENT", t.ParamId}, {"AAPPTYPE", m_run.AppType}, {"AAPPVER", m_run.lastVersionId()}};
    takeIfSet(a, "ANAME", head.Name);
    takeIfSet(a, "ADESC", head.Description);
    takeIfSet(a, "ATYPE", head.Type);
    takeIfSet(a, "ADEFVAL", head.Default);
    takeIfSet(a, "AACTUALVAL", head.Value);
    takeIfSet(a, "APADDING", head.Padding);
    takeIfSet(a, "ADEFINE", head.Definition);
    takeIfSet(a, "ALENVAL", head.Length);
    takeIfSet(a, "AMINVAL", head.Min);
    takeIfSet(a, "AMAXVAL", head.Max);
    if (head.Target != QLatin1String("0")) {
        a["APOOLID"] = TImportRun::toInt(head.Target);
        a["APOOLIND"] = poolIndex;
        if (head.BitIndex != -1)
            a["APOOLBITIND"] = head.BitIndex;
    }
    return insertCellParam(t, paramArgs(a));
}

/*
 * Fills an inspector with navigation rows taken from tree nodes and value rows taken from
 * parameter records. A record becomes a ParamRowSpec, and kindOf() picks the row kind from it for
 * both shownValue() and addParam(), so the text prepared by one suits the row made by the other.
 * Rows for parameters are also entered in m_specs, which specOf() searches. Leading rows are meant
 * to be added before the parameters and trailing rows after them.
 */
#include "bodyrows.h"

#include "inspector.h"
#include "paramsource.h"
#include "paramvalue.h"
#include "uOverloadInspClass.h"
#include "uTranslationModule.h"
#include "uTreeItems.h"

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The tag carries the ID by which BodyNavigator finds the node of a navigation row. Returning the
// concrete type lets callers go on without a cast.
template<typename Row>
Row *describe(Row *row, qint32 id, const QString &name, const QString &desc)
{
    row->setTag(id);
    row->setCaption(name);
    row->setHint(desc);
    return row;
}

template<typename Row>
Row *addValueRow(Inspector *inspector, const ParamRowSpec &spec)
{
    Row *row = describe(inspector->add<Row>(), spec.paramId, spec.name, spec.desc);
    GetBaseTypeRec(spec.baseType, row->BaseType);
    row->ParamTypeID = spec.paramTypeId;
    return row;
}

// Null and text that is no whole number both mean no limit: "15" gives 15, while null gives the
// value passed as none.
qint64 limitOf(const QVariant &value, qint64 none)
{
    bool ok = false;
    const qint64 limit = value.toLongLong(&ok);
    return value.isNull() || !ok ? none : limit;
}

} // namespace

// A column absent from the record reads as a null value, so numbers become 0, texts become empty
// and the limits become open.
ParamRowSpec ParamRowSpec::fromRecord(const QVariantMap &record)
{
    ParamRowSpec spec;
    spec.paramId = record.value(QStringLiteral("PARAMID")).toInt();
    spec.name = record.value(QStringLiteral("PARAMNAME")).toString();
    spec.desc = record.value(QStringLiteral("PARAMDESC")).toString();
    spec.baseType = record.value(QStringLiteral("BASETYPE")).toInt();
    spec.paramTypeId = record.value(QStringLiteral("PARAMTYPEID")).toInt();
    spec.isEnum = record.value(QStringLiteral("ISENUM")).toInt() != 0;
    spec.lenVal = record.value(QStringLiteral("LENVAL")).toInt();
    spec.limits.Min = limitOf(record.value(QStringLiteral("MINVAL")), NoLowerLimit);
    spec.limits.Max = limitOf(record.value(QStringLiteral("MAXVAL")), NoUpperLimit);
    return spec;
}

// The enum flag is tested first, so an enumerated parameter gets a button even when its base type
// is boolean.
ParamRowKind BodyRows::kindOf(bool isEnum, int baseType)
{
    if (isEnum)
        return ParamRowKind::Button;
    return baseType == pbtBool ? ParamRowKind::Check : ParamRowKind::Text;
}

// A button shows the name of the stored item, a check keeps the stored text because addParam()
// compares it with TextOne, and the rest goes through the base type's display form.
QString BodyRows::shownValue(const ParamRowSpec &spec, const QString &stored, const ParamSource &source, qint32 versionId)
{
    switch (kindOf(spec.isEnum, spec.baseType)) {
    case ParamRowKind::Button:
        return source.itemName(spec.paramTypeId, versionId, stored);
    case ParamRowKind::Check:
        return stored;
    case ParamRowKind::Text:
        break;
    }
    return ParamValue::shownForm(spec.defs, spec.baseType, stored);
}

void BodyRows::clear()
{
    m_inspector->clearRows();
    // The map is keyed by row address, so an entry left behind could be found for a later row at
    // the same address.
    m_specs.clear();
}

void BodyRows::addLeadingRows(QTreeWidgetItem *node)
{
    const TTreeItem *item = TTreeNode::ItemOf(node);
    if (!item)
        return;
    // The application gets no back row, and all its children are offered as modules.
    if (item->Kind == tikApplication) {
        addNavigation(node, node->childCount());
        return;
    }
    addBack(node);
    // A module offers its first section only; the tree shows the others.
    if (item->Kind == tikModule)
        addNavigation(node, qMin(1, node->childCount()));
}

void BodyRows::addTrailingRows(QTreeWidgetItem *node)
{
    // Kept apart from the leading rows so that a section's child sections can follow its own
    // parameters.
    if (const TTreeItem *item = TTreeNode::ItemOf(node); item && item->Kind == tikSection)
        addNavigation(node, node->childCount());
}

TConfBack *BodyRows::addBack(QTreeWidgetItem *node)
{
    auto *back = m_inspector->add<TConfBack>();
    // Null for a top-level node; BodyNavigator then refuses to open the row, and the caption stays
    // empty.
    back->BackNode = node->parent();
    back->setCaption(node->parent() ? node->parent()->text(0) : QString());
    back->setHint(tr_(u"Перейти на уровень выше"));
    return back;
}

void BodyRows::addNavigation(QTreeWidgetItem *node, int count)
{
    // The parent's kind decides the row type for all children: modules under the application,
    // sections elsewhere. The node and its children must carry an item, and count must not exceed
    // the number of children.
    const bool modules = TTreeNode::ItemOf(node)->Kind == tikApplication;
    for (int i = 0; i < count; ++i) {
        const TTreeItem *child = TTreeNode::ItemOf(node->child(i));
        InspectorRow *row = modules ? static_cast<InspectorRow *>(m_inspector->add<TConfApp>())
                                    : m_inspector->add<TConfSection>();
        describe(row, child->Id, child->Name, child->Desc);
    }
}

InspectorRow *BodyRows::addParam(const ParamRowSpec &spec, const QString &shown)
{
    InspectorRow *row = nullptr;
    switch (kindOf(spec.isEnum, spec.baseType)) {
    case ParamRowKind::Button:
        row = addValueRow<TConfBtn>(m_inspector, spec);
        // The text is an item's name and not the stored value, so it is not edited in place.
        row->setReadOnly(true);
        row->setText(shown);
        break;
    case ParamRowKind::Check:
        row = addValueRow<TConfCheck>(m_inspector, spec);
        // Only text equal to TextOne sets the check; empty or other text leaves it clear.
        row->setChecked(shown == TextOne);
        break;
    case ParamRowKind::Text: {
        auto *text = addValueRow<TConfText>(m_inspector, spec);
        text->setText(shown);
        text->SetLineCount(GetLineCount(shown));
        text->setMaxLength(ParamValue::maxLength(spec.baseType, spec.lenVal));
        row = text;
        break;
    }
    }
    m_specs.insert(row, spec);
    return row;
}

InspectorRow *BodyRows::addEditorRow(const ParamRowSpec &spec, bool table)
{
    InspectorRow *row = table ? static_cast<InspectorRow *>(m_inspector->add<TConfTable>()) : m_inspector->add<TConfArray>();
    describe(row, spec.paramId, spec.name, spec.desc);
    // The row shows a fixed text in place of a value, the same for arrays and tables; only the row
    // type tells them apart.
    row->setText(tr_(u"<ТАБЛИЦА>"));
    row->setReadOnly(true);
    m_specs.insert(row, spec);
    return row;
}

const ParamRowSpec *BodyRows::specOf(const InspectorRow *row) const
{
    const auto it = m_specs.constFind(row);
    // Navigation rows have no entry and give null. The pointer leads into the map, so it must not
    // be kept past clear() or the adding of further rows.
    return it == m_specs.cend() ? nullptr : &*it;
}

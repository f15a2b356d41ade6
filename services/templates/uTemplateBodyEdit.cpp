#include "uTemplateBodyEdit.h"

#include "inspector.h"
#include "uOverloadInspClass.h"
#include "uSelectItemVal.h"
#include "uTreeItems.h"

#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int BaseInt = 1;
constexpr int BaseUInt = 2;
constexpr int BaseStr = 3;
constexpr int BaseBool = 4;
constexpr int BaseBin = 5;

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

const TConfValueInfo *valueInfo(const InspectorRow *row)
{
    return dynamic_cast<const TConfValueInfo *>(row);
}

QString binaryError(const char16_t *text, const QString &value)
{
    return tr_(text).replace(QStringLiteral("%s"), value) + QLatin1Char('\n')
        + tr_(u"Будет сохранено последнее корректное значение");
}

} // namespace

TfmTemplateBodyEdit::TfmTemplateBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmTemplateBodyEdit"));
    setMinimumSize(630, 360);
    buildForm();
}

TfmTemplateBodyEdit::~TfmTemplateBodyEdit()
{
    // The inspector's rows refer to nothing of the tree, but its handlers refer to us.
    dxinspParams->clearRows();
}

void TfmTemplateBodyEdit::buildForm()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barBody"));
    bar->setWindowTitle(QStringLiteral("Shablon"));
    acCloseOnSave = new QAction(QStringLiteral("Vykhod pri sokhranenii"), this);
    acCloseOnSave->setObjectName(QStringLiteral("acCloseOnSave"));
    acCloseOnSave->setCheckable(true);
    bar->addAction(acCloseOnSave);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    tvTree = new QTreeWidget(splitter);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    auto *right = new QSplitter(Qt::Vertical, splitter);
    dxinspParams = new Inspector(right);
    dxinspParams->setObjectName(QStringLiteral("dxinspParams"));
    lblDesc = new QLabel(right);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblDesc->setMinimumHeight(31);
    lblDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblRules = new QLabel(right);
    lblRules->setObjectName(QStringLiteral("lblRules"));
    lblRules->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblRules->hide();
    splitter->setStretchFactor(1, 1);
    right->setStretchFactor(0, 1);
    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));

    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, bar);
    box->insertWidget(1, splitter, 1);
    box->insertWidget(2, lblPath);
    OkBtn->setText(QStringLiteral("Primenit'"));

    connect(tvTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { FillInspector(node); }); });
    dxinspParams->onRowFocused = [this](InspectorRow *row) { ShowRowDescription(row); };
    dxinspParams->onKeyFilter = [this](InspectorRow *row, QChar key) { return AcceptKey(row, key); };
    dxinspParams->onRowActivated = [this](InspectorRow *row) { guarded([this, row] { ActivateRow(row); }); };
    dxinspParams->onButtonClick = [this](InspectorRow *row) { guarded([this, row] { ChooseValue(row); }); };
    dxinspParams->onEdited = [this](InspectorRow *row) {
        guarded([this, row] {
            if (auto *text = dynamic_cast<TConfText *>(row))
                AcceptText(text);
            else if (dynamic_cast<TConfCheck *>(row))
                WriteValue(row, row->text());
        });
    };
}

void TfmTemplateBodyEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    SetupItemTree(tvTree, IsGroup());
    BuildTree();
    OkBtn->setEnabled(false);
}

namespace {

QList<QVariantMap> rowsOf(db::Session *session, const QString &schema, const QString &sql, const QVariantMap &params)
{
    db::Query q(session);
    q.setSql(sql);
    q.setMacro(QStringLiteral("shema"), schema);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParamValue(it.key(), it.value());
    q.open();
    QList<QVariantMap> rows;
    for (q.first(); !q.isEof(); q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.field(i)->fieldName().toUpper(), q.field(i)->value());
        rows << row;
    }
    return rows;
}

} // namespace

void TfmTemplateBodyEdit::BuildTree()
{
    dxinspParams->clearRows();
    m_params.clear();
    tvTree->clear();
    const QVariantMap template_{{QStringLiteral("T"), TemplateId}};
    const QList<QVariantMap> modules = rowsOf(FormSession(), FormShema(),
                                              QStringLiteral("SELECT MODULEID, MODULENAME, MODULEDESC FROM &shema.V_TEMPLATEMODULE "
                                                             "WHERE TEMPLATECONFIGID = :T ORDER BY MODULEID_CONFIG"),
                                              template_);
    if (modules.isEmpty())
        return;
    const QList<QVariantMap> app = rowsOf(FormSession(), FormShema(),
                                          QStringLiteral("SELECT APPID, APPNAME, APPVERSION, APPDESC FROM &shema.V_TEMPLATE "
                                                         "WHERE TEMPLATECONFIGID = :T"),
                                          template_);
    const QVariantMap a = app.value(0);
    auto *root = new TTreeNode(tvTree, std::make_unique<TTreeItem>(
                                           a.value(QStringLiteral("APPID")).toInt(),
                                           a.value(QStringLiteral("APPNAME")).toString() + QLatin1Char(' ')
                                               + a.value(QStringLiteral("APPVERSION")).toString(),
                                           a.value(QStringLiteral("APPDESC")).toString(), tikApplication, 0, 0));
    for (const QVariantMap &m : modules) {
        const qint32 moduleId = m.value(QStringLiteral("MODULEID")).toInt();
        if (!exists("f_ExistParamInModule", "AMODULE", moduleId))
            continue;
        auto *node = new TTreeNode(root, std::make_unique<TTreeItem>(moduleId, m.value(QStringLiteral("MODULENAME")).toString(),
                                                                     m.value(QStringLiteral("MODULEDESC")).toString(),
                                                                     tikModule, 0, 0));
        addSections(node, moduleId, QVariant());
    }
    root->setExpanded(true);
    tvTree->setFocus();
    SelectNode(root->childCount() > 0 ? root->child(0) : root);
}

void TfmTemplateBodyEdit::addSections(QTreeWidgetItem *Parent, qint32 ModuleId, const QVariant &ParentSection)
{
    const QString sql = ParentSection.isNull()
                            ? QStringLiteral("SELECT * FROM &shema.V_MODULESECTION WHERE MODULEID = :M "
                                             "AND APPLICATIONVERSIONID = :V AND PARENTID IS NULL ORDER BY SECTIONORDER")
                            : QStringLiteral("SELECT * FROM &shema.V_SECTION WHERE PARENTID = :M "
                                             "AND APPLICATIONVERSIONID = :V ORDER BY SECTIONORDER");
    const QVariantMap params{{QStringLiteral("M"), ParentSection.isNull() ? QVariant(ModuleId) : ParentSection},
                             {QStringLiteral("V"), VersionId}};
    for (const QVariantMap &s : rowsOf(FormSession(), FormShema(), sql, params)) {
        const qint32 sectionId = s.value(QStringLiteral("PARAMSECTIONID")).toInt();
        if (!exists("f_ExistParamInTreeSection", "ASEC", sectionId))
            continue;
        auto *node = new TTreeNode(Parent, std::make_unique<TTreeItem>(
                                               sectionId, s.value(QStringLiteral("PARAMSECTIONNAME")).toString(),
                                               s.value(QStringLiteral("PARAMSECTIONDESC")).toString(), tikSection, 0, 0));
        addSections(node, ModuleId, sectionId);
    }
}

bool TfmTemplateBodyEdit::exists(const char *Function, const char *Arg, qint32 Id)
{
    return db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TEMPLATE.") + QLatin1String(Function),
                                QVariantMap{{QStringLiteral("ATEMPL"), TemplateId}, {QLatin1String(Arg), Id}})
               .toInt()
        != 0;
}

void TfmTemplateBodyEdit::SelectNode(QTreeWidgetItem *Node)
{
    tvTree->setCurrentItem(Node);
}

QString TfmTemplateBodyEdit::nodePath(QTreeWidgetItem *Node) const
{
    QStringList names;
    for (QTreeWidgetItem *n = Node; n; n = n->parent())
        names.prepend(n->text(0));
    return names.join(QLatin1Char('\\'));
}

QString TfmTemplateBodyEdit::RulesText(const TParamConfArr &Defs)
{
    if (Defs.isEmpty())
        return QString();
    QStringList lines;
    const auto listRules = [&](const char16_t *title, const QString &area) {
        lines << tr_(title);
        for (const TParamConf &d : Defs)
            if (d.ActionArea == area)
                lines << (d.DefineType == QLatin1String("RANGE") ? d.ColumnFirst + QStringLiteral(" - ") + d.ColumnSecond
                                                                  : d.ColumnFirst);
    };
    listRules(u"-- Допустимые значения --", QStringLiteral("ACCEPT"));
    listRules(u"-- Недопустимые значения --", QStringLiteral("EXCEPT"));
    lines << tr_(u"-- Представления значений --");
    for (const TParamConf &d : Defs)
        if (d.ActionArea == QLatin1String("NOTAT") && d.DefineType == QLatin1String("NOTAT"))
            lines << d.ColumnFirst + tr_(u" в виде ") + d.ColumnSecond;
    return lines.join(QLatin1Char('\n'));
}

bool TfmTemplateBodyEdit::AcceptKey(InspectorRow *Row, QChar Key)
{
    const auto *text = dynamic_cast<TConfText *>(Row);
    if (!text)
        return true;
    if (const TParamConfArr &defs = m_params.value(Row).Defs; !defs.isEmpty()) {
        QChar key = Key;
        if (!CheckNotationKey(defs, key))
            return true;
        if (key.isNull())
            return false;
    }
    const bool digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    switch (text->BaseType.Code) {
    case BaseUInt:
        return digit;
    case BaseInt:
        return digit || Key == QLatin1Char('-');
    default:
        return true;
    }
}

void TfmTemplateBodyEdit::ShowRowDescription(InspectorRow *Row)
{
    lblDesc->setText(Row->hint());
    const auto info = m_params.constFind(Row);
    const QString rules = info != m_params.cend() ? RulesText(info->Defs) : QString();
    lblRules->setText(rules);
    lblRules->setVisible(!rules.isEmpty());
}

void TfmTemplateBodyEdit::FillInspector(QTreeWidgetItem *Node)
{
    dxinspParams->clearRows();
    m_params.clear();
    lblRules->hide();
    const TTreeItem *item = TTreeNode::ItemOf(Node);
    if (!item)
        return;
    lblDesc->setText(item->Desc);
    lblPath->setText(nodePath(Node));
    lblPath->setToolTip(lblPath->text());
    const auto addNavigation = [this](InspectorRow *row, const TTreeItem *target) {
        row->setCaption(target->Name);
        row->setTag(target->Id);
        row->setHint(target->Desc);
    };
    if (item->Kind == tikApplication) {
        for (int i = 0; i < Node->childCount(); ++i)
            addNavigation(dxinspParams->add<TConfApp>(), TTreeNode::ItemOf(Node->child(i)));
        return;
    }
    auto *back = dxinspParams->add<TConfBack>();
    back->BackNode = Node->parent();
    back->setCaption(Node->parent() ? Node->parent()->text(0) : QString());
    back->setHint(tr_(u"Перейти на уровень выше"));
    if (item->Kind == tikSection)
        fillSection(Node);
    const int sections = item->Kind == tikModule ? qMin(1, Node->childCount()) : Node->childCount();
    for (int i = 0; i < sections; ++i)
        addNavigation(dxinspParams->add<TConfSection>(), TTreeNode::ItemOf(Node->child(i)));
}

void TfmTemplateBodyEdit::fillSection(QTreeWidgetItem *Node)
{
    const QList<QVariantMap> params =
        rowsOf(FormSession(), FormShema(),
               QStringLiteral("SELECT * FROM &shema.V_TEMPLSECPARAMS WHERE TEMPLATECONFIGID = :T AND SECTIONID = :S "
                              "ORDER BY PARAMORDER, PARAMID"),
               {{QStringLiteral("T"), TemplateId}, {QStringLiteral("S"), TTreeNode::ItemOf(Node)->Id}});
    for (const QVariantMap &p : params)
        addParamRow(p);
}

TParamConfArr TfmTemplateBodyEdit::definitions(const QVariant &DefinitionId)
{
    TParamConfArr defs;
    if (DefinitionId.isNull())
        return defs;
    for (const QVariantMap &d : rowsOf(FormSession(), FormShema(),
                                       QStringLiteral("SELECT ACTIONAREA, DEFINETYPE, COLUMNFIRST, COLUMNSECOND "
                                                      "FROM &shema.V_DEFINITIONDATA WHERE DEFINEID = :D ORDER BY ELEMENTORDER"),
                                       {{QStringLiteral("D"), DefinitionId}}))
        defs << TParamConf{d.value(QStringLiteral("ACTIONAREA")).toString(), d.value(QStringLiteral("DEFINETYPE")).toString(),
                           d.value(QStringLiteral("COLUMNFIRST")).toString(), d.value(QStringLiteral("COLUMNSECOND")).toString()};
    return defs;
}

QString TfmTemplateBodyEdit::itemName(qint32 ParamTypeId, const QString &Index)
{
    bool number = false;
    const qint64 index = Index.toLongLong(&number);
    if (!number)
        return Index;
    const QList<QVariantMap> items =
        rowsOf(FormSession(), FormShema(),
               QStringLiteral("SELECT ITEMNAME FROM &shema.V_ITEM WHERE TYPEID = :T AND APPLICATIONVERSIONID = :V "
                              "AND ITEMINDEX = :I"),
               {{QStringLiteral("T"), ParamTypeId}, {QStringLiteral("V"), VersionId}, {QStringLiteral("I"), index}});
    return items.isEmpty() ? Index : items.first().value(QStringLiteral("ITEMNAME")).toString();
}

void TfmTemplateBodyEdit::addParamRow(const QVariantMap &Param)
{
    const qint32 paramId = Param.value(QStringLiteral("PARAMID")).toInt();
    const int baseType = Param.value(QStringLiteral("BASETYPE")).toInt();
    const bool shownDefault = IsGroup() && !m_edited.contains(paramId);
    const QString value = Param.value(shownDefault ? QStringLiteral("DEFAULTVALUE") : QStringLiteral("PARAMVALUE")).toString();
    ParamInfo info;
    info.Defs = definitions(Param.value(QStringLiteral("DEFINITIONID")));
    const QVariant min = Param.value(QStringLiteral("MINVAL"));
    const QVariant max = Param.value(QStringLiteral("MAXVAL"));
    info.Limits.Min = min.isNull() ? NoLowerLimit : min.toLongLong();
    info.Limits.Max = max.isNull() ? NoUpperLimit : max.toLongLong();
    InspectorRow *row = nullptr;
    TConfValueInfo *values = nullptr;
    if (Param.value(QStringLiteral("ISENUM")).toInt() != 0) {
        auto *button = dxinspParams->add<TConfBtn>();
        button->setReadOnly(true);
        button->setText(itemName(Param.value(QStringLiteral("PARAMTYPEID")).toInt(), value));
        row = button;
        values = button;
    } else if (baseType == BaseBool) {
        auto *check = dxinspParams->add<TConfCheck>();
        check->setChecked(value == TextOne);
        row = check;
        values = check;
    } else {
        auto *text = dxinspParams->add<TConfText>();
        QString shown = value;
        if (!info.Defs.isEmpty()) {
            if (baseType == BaseStr)
                ApplyNotationText(info.Defs, value, shown, true);
            else
                ApplyNotation(info.Defs, value, shown, true);
        }
        text->setText(shown);
        text->SetLineCount(GetLineCount(shown));
        row = text;
        values = text;
    }
    GetBaseTypeRec(baseType, values->BaseType);
    values->ParamTypeID = Param.value(QStringLiteral("PARAMTYPEID")).toInt();
    row->setTag(paramId);
    row->setCaption(Param.value(QStringLiteral("PARAMNAME")).toString());
    row->setHint(Param.value(QStringLiteral("PARAMDESC")).toString());
    info.Shown = row->text();
    m_params.insert(row, info);
}

void TfmTemplateBodyEdit::AcceptText(TConfText *Row)
{
    const ParamInfo &info = m_params[Row];
    const int type = Row->BaseType.Code;
    const QString typed = Row->text();
    QString stored = typed;
    QString shown = typed;
    if (!info.Defs.isEmpty()) {
        if (type == BaseStr) {
            ApplyNotationText(info.Defs, typed, stored, false);
            ApplyNotationText(info.Defs, stored, shown, true);
        } else {
            ApplyNotation(info.Defs, typed, stored, false);
        }
    }
    if (type == BaseInt || type == BaseUInt) {
        CheckMinMaxMsg(info.Limits, stored);
        if (info.Defs.isEmpty())
            shown = stored;
    }
    if (type == BaseBin) {
        if (stored.size() % 2 != 0)
            throw EMyException(binaryError(u"Длина бинарного значения \"%s\" не кратна 2!", stored));
        if (stored.contains(QLatin1Char('\r')) || stored.contains(QLatin1Char('\n')))
            throw EMyException(binaryError(u"Значение \"%s\" задано не правильно!", stored));
    }
    WriteValue(Row, stored);
    Row->setText(shown);
    m_params[Row].Shown = shown;
}

void TfmTemplateBodyEdit::ChooseValue(InspectorRow *Row)
{
    const TConfValueInfo *values = valueInfo(Row);
    if (!values || !dynamic_cast<TConfBtn *>(Row))
        return;
    const ParamInfo &info = m_params[Row];
    TRecMinMaxVar limits;
    GetDefinitionLimits(info.Limits, info.Defs, limits);
    QString name;
    QString index;
    if (!TfmSelectItemVal::Choose(this, FormShema(), FormSession(), values->ParamTypeID, VersionId, Row->caption(),
                                  Row->text(), limits, name, index))
        return;
    if (name == Row->text() && !IsGroup())
        return;
    Row->setText(name);
    WriteValue(Row, index);
}

// In a group every template gets the value, and the edited parameter's nodes are marked.
void TfmTemplateBodyEdit::WriteValue(InspectorRow *Row, const QString &Value)
{
    const QString routine = FormShema() + QStringLiteral(".PCK_TEMPLATE.p_UpdTemplBody");
    const QList<qint32> targets = IsGroup() ? GroupIds : QList<qint32>{TemplateId};
    for (qint32 templateId : targets)
        db::StoredProc::call(*FormSession(), routine,
                             QVariantMap{{QStringLiteral("APARAM"), Row->tag()},
                                         {QStringLiteral("ATEMPL"), templateId},
                                         {QStringLiteral("AVALUE"), Value}});
    if (IsGroup()) {
        m_edited.insert(Row->tag());
        if (auto *node = dynamic_cast<TTreeNode *>(tvTree->currentItem()))
            node->MarkChanged();
    }
    OkBtn->setEnabled(true);
}

QTreeWidgetItem *TfmTemplateBodyEdit::findNode(qint32 Id, quint8 Kind) const
{
    for (QTreeWidgetItemIterator it(tvTree); *it; ++it)
        if (const TTreeItem *item = TTreeNode::ItemOf(*it); item && item->Id == Id && item->Kind == Kind)
            return *it;
    return nullptr;
}

void TfmTemplateBodyEdit::ActivateRow(InspectorRow *Row)
{
    QTreeWidgetItem *target = nullptr;
    if (auto *back = dynamic_cast<TConfBack *>(Row))
        target = back->BackNode;
    else if (dynamic_cast<TConfSection *>(Row))
        target = findNode(Row->tag(), tikSection);
    else if (dynamic_cast<TConfApp *>(Row))
        target = findNode(Row->tag(), tikModule);
    else if (dynamic_cast<TConfBtn *>(Row))
        ChooseValue(Row);
    if (target)
        SelectNode(target);
}

void TfmTemplateBodyEdit::accept()
{
    guarded([this] {
        if (dxinspParams->hasFocus()) {
            if (InspectorRow *row = dxinspParams->focusedRow(); row && row->isCategory())
                ActivateRow(row);
            return;
        }
        FormSession()->commit();
        Saved = true;
        if (acCloseOnSave->isChecked()) {
            TKivDlgBaseForm::accept();
            return;
        }
        OkBtn->setEnabled(false);
        if (IsGroup())
            BuildTree();
    });
}

void TfmTemplateBodyEdit::reject()
{
    guarded([this] { FormSession()->rollback(); });
    TKivDlgBaseForm::reject();
}

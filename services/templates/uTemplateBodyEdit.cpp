#include "uTemplateBodyEdit.h"

#include "bodynavigator.h"
#include "bodyrows.h"
#include "bodytree.h"
#include "inspector.h"
#include "paramsource.h"
#include "paramvalue.h"
#include "uOverloadInspClass.h"
#include "uSelectItemVal.h"
#include "uTreeItems.h"

#include "uTranslationModule.h"

#include "session.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

const TConfValueInfo *valueInfo(const InspectorRow *row)
{
    return dynamic_cast<const TConfValueInfo *>(row);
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
    m_rows->clear();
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

    m_rows = std::make_unique<BodyRows>(dxinspParams);
    m_navigator = std::make_unique<BodyNavigator>(tvTree, dxinspParams);
    m_navigator->installKeys([this] { OkBtn->click(); }, [this] { CancelBtn->click(); });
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

ParamSource TfmTemplateBodyEdit::source() const
{
    return ParamSource(FormSession(), FormShema());
}

void TfmTemplateBodyEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    SetupItemTree(tvTree, IsGroup());
    BuildTree();
    OkBtn->setEnabled(false);
}

void TfmTemplateBodyEdit::BuildTree()
{
    m_rows->clear();
    m_navigator->forget();
    const ParamSource src = source();
    const QVariantMap template_{{QStringLiteral("T"), TemplateId}};
    QList<BodyModule> modules;
    for (const QVariantMap &m : src.rows(QStringLiteral("SELECT MODULEID, MODULENAME, MODULEDESC FROM &shema.V_TEMPLATEMODULE "
                                                       "WHERE TEMPLATECONFIGID = :T ORDER BY MODULEID_CONFIG"),
                                         template_))
        modules << BodyModule{m.value(QStringLiteral("MODULEID")).toInt(), m.value(QStringLiteral("MODULENAME")).toString(),
                              m.value(QStringLiteral("MODULEDESC")).toString()};
    const QVariantMap a = modules.isEmpty() ? QVariantMap()
                                            : src.rows(QStringLiteral("SELECT APPID, APPNAME, APPVERSION, APPDESC "
                                                                      "FROM &shema.V_TEMPLATE WHERE TEMPLATECONFIGID = :T"),
                                                       template_)
                                                  .value(0);
    BodyTree tree(src, VersionId);
    tree.moduleShown = [this](qint32 id) { return exists("f_ExistParamInModule", "AMODULE", id); };
    tree.sectionShown = [this](qint32 id) { return exists("f_ExistParamInTreeSection", "ASEC", id); };
    QTreeWidgetItem *root = tree.build(
        tvTree,
        std::make_unique<TTreeItem>(a.value(QStringLiteral("APPID")).toInt(),
                                    a.value(QStringLiteral("APPNAME")).toString() + QLatin1Char(' ')
                                        + a.value(QStringLiteral("APPVERSION")).toString(),
                                    a.value(QStringLiteral("APPDESC")).toString(), tikApplication, 0, 0),
        modules);
    if (!root)
        return;
    tvTree->setFocus();
    SelectNode(BodyTree::startNode(root));
}

bool TfmTemplateBodyEdit::exists(const char *Function, const char *Arg, qint32 Id)
{
    return source()
               .call(QStringLiteral("PCK_TEMPLATE.") + QLatin1String(Function),
                     {{QStringLiteral("ATEMPL"), TemplateId}, {QLatin1String(Arg), Id}})
               .toInt()
        != 0;
}

void TfmTemplateBodyEdit::SelectNode(QTreeWidgetItem *Node)
{
    tvTree->setCurrentItem(Node);
}

bool TfmTemplateBodyEdit::AcceptKey(InspectorRow *Row, QChar Key)
{
    const auto *text = dynamic_cast<TConfText *>(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    return !text || !spec || ParamValue::acceptsKey(spec->defs, text->BaseType.Code, Key);
}

void TfmTemplateBodyEdit::ShowRowDescription(InspectorRow *Row)
{
    lblDesc->setText(Row->hint());
    const ParamRowSpec *spec = valueInfo(Row) ? m_rows->specOf(Row) : nullptr;
    const QString rules = spec ? ParamValue::rulesText(spec->defs) : QString();
    lblRules->setText(rules);
    lblRules->setVisible(!rules.isEmpty());
}

void TfmTemplateBodyEdit::FillInspector(QTreeWidgetItem *Node)
{
    m_rows->clear();
    lblRules->hide();
    const TTreeItem *item = TTreeNode::ItemOf(Node);
    if (!item)
        return;
    lblDesc->setText(item->Desc);
    lblPath->setText(BodyTree::pathOf(Node));
    lblPath->setToolTip(lblPath->text());
    m_rows->addLeadingRows(Node);
    if (item->Kind == tikSection)
        fillSection(Node);
    m_rows->addTrailingRows(Node);
}

void TfmTemplateBodyEdit::fillSection(QTreeWidgetItem *Node)
{
    const QList<QVariantMap> params =
        source().rows(QStringLiteral("SELECT * FROM &shema.V_TEMPLSECPARAMS WHERE TEMPLATECONFIGID = :T AND SECTIONID = :S "
                                     "ORDER BY PARAMORDER, PARAMID"),
                      {{QStringLiteral("T"), TemplateId}, {QStringLiteral("S"), TTreeNode::ItemOf(Node)->Id}});
    for (const QVariantMap &p : params)
        addParamRow(p);
}

void TfmTemplateBodyEdit::addParamRow(const QVariantMap &Param)
{
    const ParamSource src = source();
    ParamRowSpec spec = ParamRowSpec::fromRecord(Param);
    spec.defs = src.definitions(Param.value(QStringLiteral("DEFINITIONID")));
    const bool shownDefault = IsGroup() && !m_edited.contains(spec.paramId);
    const QString value = Param.value(shownDefault ? QStringLiteral("DEFAULTVALUE") : QStringLiteral("PARAMVALUE")).toString();
    m_rows->addParam(spec, BodyRows::shownValue(spec, value, src, VersionId));
}

void TfmTemplateBodyEdit::AcceptText(TConfText *Row)
{
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!spec)
        return;
    const int type = Row->BaseType.Code;
    TypedValue value = ParamValue::fromTyped(spec->defs, type, Row->text());
    if (ParamValue::isNumber(type)) {
        CheckMinMaxMsg(spec->limits, value.stored);
        if (spec->defs.isEmpty())
            value.shown = value.stored;
    }
    if (type == pbtBin)
        ParamValue::checkBinary(value.stored);
    WriteValue(Row, value.stored);
    Row->setText(value.shown);
}

void TfmTemplateBodyEdit::ChooseValue(InspectorRow *Row)
{
    const TConfValueInfo *values = valueInfo(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!values || !spec || !dynamic_cast<TConfBtn *>(Row))
        return;
    TRecMinMaxVar limits;
    GetDefinitionLimits(spec->limits, spec->defs, limits);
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
    const QList<qint32> targets = IsGroup() ? GroupIds : QList<qint32>{TemplateId};
    const ParamSource src = source();
    for (qint32 templateId : targets)
        src.call(QStringLiteral("PCK_TEMPLATE.p_UpdTemplBody"), {{QStringLiteral("APARAM"), Row->tag()},
                                                                 {QStringLiteral("ATEMPL"), templateId},
                                                                 {QStringLiteral("AVALUE"), Value}});
    if (IsGroup()) {
        m_edited.insert(Row->tag());
        if (auto *node = dynamic_cast<TTreeNode *>(tvTree->currentItem()))
            node->MarkChanged();
    }
    OkBtn->setEnabled(true);
}

void TfmTemplateBodyEdit::ActivateRow(InspectorRow *Row)
{
    if (!m_navigator->open(Row) && dynamic_cast<TConfBtn *>(Row))
        ChooseValue(Row);
}

void TfmTemplateBodyEdit::accept()
{
    guarded([this] {
        if (dxinspParams->hasFocus()) {
            m_navigator->open(dxinspParams->focusedRow());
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

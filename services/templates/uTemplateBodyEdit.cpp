/*
 * Keeps an editing session on one template's parameter values, or on those of a group, in which
 * choosing a tree node fills the inspector and a finished edit goes straight to the database.
 * BuildTree makes the tree and selects a start node, the selection signal leads to FillInspector,
 * and the inspector's callbacks lead through checks or choosers to WriteValue. TemplateId,
 * VersionId and GroupIds have to be set before the window is shown, because FormShow builds from
 * them. The writes stay uncommitted in the shared session until accept commits them or reject
 * returns to m_cancelPoint. The shown node is shared state: a group edit marks it, so pending text
 * is posted before it changes.
 */
#include "uTemplateBodyEdit.h"

#include "bodypanels.h"
#include "bodynavigator.h"
#include "bodyrows.h"
#include "bodytree.h"
#include "inspector.h"
#include "inspectorstylebox.h"
#include "paramsource.h"
#include "paramvalue.h"
#include "uArray.h"
#include "uOverloadInspClass.h"
#include "uSelectItemVal.h"
#include "uTable.h"
#include "uTreeItems.h"

#include "uKivDataModule.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "session.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// Gives null for a row that carries no value information, and for a null row too, so callers test
// the result instead of the row's kind.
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
    // The opener is a replaceable member, so EditArrayOrTable depends on its signature alone and
    // not on the two editor classes.
    OpenEditor = [this](InspectorRow *Row, bool Table, const QString &Caption) {
        return Table ? openCellEditor<TfmTable>(Row, Caption) : openCellEditor<TfmArray>(Row, Caption);
    };
    // The return point is taken before the window can write anything, so a Cancel without any
    // Apply goes back to the state at opening.
    m_cancelPoint.Take(Session);
}

// Serves both editors, which need the same members: GroupIds, VersionId, TemplateId, ParamId and
// Saved. The editor gets this window's session, so what it writes there belongs to the same
// transaction that Apply commits or Cancel undoes.
template<typename Editor>
bool TfmTemplateBodyEdit::openCellEditor(InspectorRow *Row, const QString &Caption)
{
    std::unique_ptr<Editor> editor(CreateForm<Editor>(this, FormSession(), FormShema()));
    editor->GroupIds = GroupIds;
    editor->VersionId = VersionId;
    editor->TemplateId = TemplateId;
    editor->ParamId = Row->tag();
    editor->setWindowTitle(Caption);
    win::Dialogs::instance().exec(editor.get());
    // Saved is read after the modal loop has ended and while the editor still exists; the dialog's
    // own result code is not used.
    return editor->Saved;
}

TfmTemplateBodyEdit::~TfmTemplateBodyEdit()
{
    // The inspector's rows refer to nothing of the tree, but its handlers refer to us.
    m_rows->clear();
}

// The panels come first, because the actions, the row builder and the navigator all take pointers
// to them. The event handlers are connected last, when the objects they call exist.
void TfmTemplateBodyEdit::buildForm()
{
    const BodyPanels panels = BodyPanels::create(this, QStringLiteral("dxinspParams"), QStringLiteral("lblDesc"),
                                                 QStringLiteral("lblRules"));
    QSplitter *splitter = panels.splitter;
    paTree = panels.treePanel;
    btnHideTree = panels.hideTree;
    tvTree = panels.tree;
    laHeader_Name = panels.nameHeader;
    laHeader_Value = panels.valueHeader;
    dxinspParams = panels.inspector;
    lblDesc = panels.desc;
    lblRules = panels.rules;
    QPalette inspectorColours = dxinspParams->palette();
    // The inspector's text takes the colour the palette gives to window text, so its values match
    // the labels around them.
    inspectorColours.setColor(QPalette::Text, inspectorColours.color(QPalette::WindowText));
    dxinspParams->setPalette(inspectorColours);
    paLegend = createLegend();
    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));

    // The cast relies on the base dialog having a vertical box layout. The splitter, legend and
    // path go in at 0, 1 and 2; createActions then puts the toolbar at 0, which moves them to 1, 2
    // and 3, above whatever the base placed there.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, splitter, 1);
    box->insertWidget(1, paLegend);
    box->insertWidget(2, lblPath);
    OkBtn->setText(QStringLiteral("Primenit'"));
    createActions();

    m_rows = std::make_unique<BodyRows>(dxinspParams);
    m_navigator = std::make_unique<BodyNavigator>(tvTree, dxinspParams);
    // Apply is disabled until something is written, yet Enter still navigates through it.
    m_navigator->installKeys([this] { accept(); }, [this] { reject(); });
    // The signal also passes the previous node, which the handler leaves out. SelectNode raises it
    // as well as the operator's click, so both ways fill the inspector through the same path.
    connect(tvTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { FillInspector(node); }); });
    dxinspParams->onRowFocused = [this](InspectorRow *row) { ShowRowDescription(row); };
    dxinspParams->onKeyFilter = [this](InspectorRow *row, QChar key) { return AcceptKey(row, key); };
    dxinspParams->onRowActivated = [this](InspectorRow *row) { guarded([this, row] { ActivateRow(row); }); };
    // Both calls are made for any button: ChooseValue returns at once unless the row is a
    // TConfBtn, and EditArrayOrTable unless it is an array or table row.
    dxinspParams->onButtonClick = [this](InspectorRow *row) {
        guarded([this, row] {
            ChooseValue(row);
            EditArrayOrTable(row);
        });
    };
    // A text row goes through conversion and checks, while a check row's text is already the value
    // to store and is written as it stands.
    dxinspParams->onEdited = [this](InspectorRow *row) {
        guarded([this, row] {
            if (auto *text = dynamic_cast<TConfText *>(row))
                AcceptText(text);
            else if (dynamic_cast<TConfCheck *>(row))
                WriteValue(row, row->text());
        });
    };
}

void TfmTemplateBodyEdit::createActions()
{
    auto *bar = new QToolBar(QStringLiteral("Vizualizatsija"), this);
    bar->setObjectName(QStringLiteral("barView"));
    // The initial state is set before any handler is connected, so building the actions neither
    // hides a panel nor starts a query.
    const auto toggle = [this](const char *name, const char *caption, bool checked) {
        auto *action = new QAction(QLatin1String(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    acViewDesc = toggle("acViewDesc", "Opisanie parametra", true);
    acViewTree = toggle("acViewTree", "Derevo", true);
    acViewLegend = toggle("acViewLegend", "Legenda", true);
    acViewChangeParam = toggle("acViewChangeParam", "Izmenennye parametry", false);
    acCloseOnSave = toggle("acCloseOnSave", "Vykhod pri sokhranenii", false);
    bar->addAction(acViewDesc);
    dxbarInspStyle = new InspectorStyleBox(dxinspParams, bar);
    bar->addWidget(dxbarInspStyle);
    bar->addActions({acViewTree, acViewLegend, acViewChangeParam, acCloseOnSave});
    // The bar creates a button when the action is added to it, so widgetForAction has something to
    // return only after addActions.
    bar->widgetForAction(acViewChangeParam)->setObjectName(QStringLiteral("dxbtnShowUpdParam"));
    bar->widgetForAction(acCloseOnSave)->setObjectName(QStringLiteral("dxbtnCloseOnSave"));
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);

    connect(acViewDesc, &QAction::toggled, this, [this](bool on) {
        lblDesc->setVisible(on);
        // Turning descriptions on must not bring up an empty rules label, so the label also needs
        // text.
        lblRules->setVisible(on && !lblRules->text().isEmpty());
    });
    connect(acViewTree, &QAction::toggled, this, [this](bool on) {
        paTree->setVisible(on);
        // Focus moves to the inspector when the tree goes, so the keyboard does not stay with a
        // hidden widget.
        if (!on)
            dxinspParams->setFocus();
    });
    connect(btnHideTree, &QToolButton::clicked, acViewTree, [this] { acViewTree->setChecked(false); });
    connect(acViewLegend, &QAction::toggled, this, [this] { applyLegend(); });
    // Before the window is visible a toggle builds nothing; FormShow does the first build itself.
    connect(acViewChangeParam, &QAction::toggled, this, [this] {
        if (isVisible())
            guarded([this] { BuildTree(); });
    });
}

// A sample of the changed nodes' colour with its caption.
QWidget *TfmTemplateBodyEdit::createLegend()
{
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("paLegend"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(4, 2, 4, 2);
    auto *sample = new QLabel(legend);
    sample->setObjectName(QStringLiteral("shLegend"));
    sample->setFixedSize(24, 14);
    // A label does not paint its background by default, so without this the sample's Window colour
    // would not appear.
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, QColor(QRgb(ChangedNodeColor)));
    sample->setPalette(palette);
    row->addWidget(sample);
    auto *caption = new QLabel(tr_(u"Измененный параметр"), legend);
    caption->setObjectName(QStringLiteral("laLegend"));
    row->addWidget(caption, 1);
    return legend;
}

// Only a group edit colours nodes, so only it has a legend.
void TfmTemplateBodyEdit::applyLegend()
{
    // Called from FormShow and not from the constructor, since GroupIds is filled in between and
    // decides the answer.
    acViewLegend->setVisible(IsGroup());
    paLegend->setVisible(IsGroup() && acViewLegend->isChecked());
}

ParamSource TfmTemplateBodyEdit::source() const
{
    return ParamSource(FormSession(), FormShema());
}

// The tree is set up for single or group use before it is filled, and Apply is disabled after the
// build, when nothing has been written yet.
void TfmTemplateBodyEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    SetupItemTree(tvTree, IsGroup());
    {
        // With signals blocked, resetting the view cannot start a build of its own, which would
        // double the one below. The blocker's scope ends before BuildTree, so later toggles are
        // heard again.
        const QSignalBlocker released(acViewChangeParam);
        acViewChangeParam->setChecked(false);
    }
    BuildTree();
    applyLegend();
    OkBtn->setEnabled(false);
    TranslateServiceBars(this);
}

void TfmTemplateBodyEdit::BuildTree()
{
    // Posting may call AcceptText and, in a group, MarkEdited, which needs the shown node and its
    // row. So it comes first, and the node, the rows and the navigator's memory are dropped after
    // it, before the tree replaces the nodes they refer to.
    dxinspParams->postEdit();
    m_shownNode = nullptr;
    m_rows->clear();
    m_navigator->forget();
    const ParamSource src = source();
    const QList<BodyModule> modules = BodyTree::modulesOf(
        src.rows(QStringLiteral("SELECT MODULEID, MODULENAME, MODULEDESC FROM &shema.V_TEMPLATEMODULE "
                                "WHERE TEMPLATECONFIGID = :T ORDER BY MODULEID_CONFIG"),
                 {{QStringLiteral("T"), TemplateId}}));
    // The changed-parameters view asks the same about changed parameters only.
    const bool changed = acViewChangeParam->isChecked();
    // The two callbacks decide which modules and sections appear. Each asks the database about one
    // id, with the question fixed by the view chosen when the build began.
    BodyTree tree(src, VersionId);
    tree.moduleShown = [this, changed](qint32 id) {
        return exists(changed ? "F_EXISTUPDPARAMINMODULE" : "f_ExistParamInModule", "AMODULE", id);
    };
    tree.sectionShown = [this, changed](qint32 id) {
        return exists(changed ? "F_EXISTUPDPARAMINTREESECTION" : "f_ExistParamInTreeSection", "ASEC", id);
    };
    QTreeWidgetItem *root = tree.build(tvTree, BodyTree::templateApplication(src, TemplateId), modules);
    // Without a root there is no node to select, and the inspector stays empty.
    if (!root)
        return;
    tvTree->setFocus();
    SelectNode(BodyTree::startNode(root));
}

// Asks a PCK_TEMPLATE function whether something exists for TemplateId; any non-zero number means
// yes, and a null result converts to 0, so no. In a group the question still concerns TemplateId
// alone, not the other members.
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

// Filters keys as they are typed, and can refuse one only on a text row with a known
// specification. The whole value is checked later by AcceptText.
bool TfmTemplateBodyEdit::AcceptKey(InspectorRow *Row, QChar Key)
{
    const auto *text = dynamic_cast<TConfText *>(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    return !text || !spec || ParamValue::acceptsKey(spec->defs, text->BaseType.Code, Key);
}

void TfmTemplateBodyEdit::ShowRowDescription(InspectorRow *Row)
{
    // With descriptions switched off the labels keep their former text.
    if (!acViewDesc->isChecked())
        return;
    lblDesc->setText(Row->hint());
    // Rows without value information have no definitions, so their rules text is empty and the
    // label is hidden.
    const ParamRowSpec *spec = valueInfo(Row) ? m_rows->specOf(Row) : nullptr;
    const QString rules = spec ? ParamValue::rulesText(spec->defs) : QString();
    lblRules->setText(rules);
    lblRules->setVisible(!rules.isEmpty());
}

void TfmTemplateBodyEdit::FillInspector(QTreeWidgetItem *Node)
{
    // What was typed in the node left belongs to that node's parameter.
    dxinspParams->postEdit();
    // Set after the pending edit is posted, so in a group that edit colours the node being left
    // and not the one being entered.
    m_shownNode = Node;
    m_rows->clear();
    lblRules->hide();
    const TTreeItem *item = TTreeNode::ItemOf(Node);
    if (!item)
        return;
    lblDesc->setText(item->Desc);
    lblPath->setText(BodyTree::pathOf(Node));
    lblPath->setToolTip(lblPath->text());
    m_rows->addLeadingRows(Node);
    // Parameters are queried for sections alone; other nodes show just the leading and trailing
    // rows.
    if (item->Kind == tikSection)
        fillSection(Node);
    m_rows->addTrailingRows(Node);
}

// Lists the plain parameters first, then arrays, then tables, each list in its query's order.
// Every record passes through listed before a row is made for it.
void TfmTemplateBodyEdit::fillSection(QTreeWidgetItem *Node)
{
    const ParamSource src = source();
    const QVariantMap key{{QStringLiteral("T"), TemplateId}, {QStringLiteral("S"), TTreeNode::ItemOf(Node)->Id}};
    // EDIT is 1 for a parameter a group edit of this session wrote.
    for (const QVariantMap &p : src.rows(QStringLiteral("SELECT tsp.*, CASE WHEN x.PARAMID IS NULL THEN 0 ELSE 1 END AS EDIT "
                                                       "FROM &shema.V_TEMPLSECPARAMS tsp "
                                                       "LEFT JOIN &shema.X$TEMPGROUPPARAMEDIT x ON x.PARAMID = tsp.PARAMID "
                                                       "AND x.IDTYPE = 'PARAM_TEMPLATE' "
                                                       "WHERE tsp.TEMPLATECONFIGID = :T AND tsp.SECTIONID = :S "
                                                       "ORDER BY tsp.PARAMORDER, tsp.PARAMID"),
                                         key))
        if (listed(p.value(QStringLiteral("PARAMID")).toInt()))
            addParamRow(p);
    const std::pair<const char *, bool> editors[] = {{"V_TEMPLSECARRAY", false}, {"V_TEMPLSECTABLE", true}};
    for (const auto &[view, table] : editors) {
        // A view's name cannot be a bind variable, so it is put into the text from the two fixed
        // names above, while the template and section stay bound.
        const QString sql = QStringLiteral("SELECT * FROM &shema.%1 WHERE TEMPLATECONFIGID = :T AND SECTIONID = :S "
                                           "ORDER BY PARAMID_CONFIG, PARAMID")
                                .arg(QLatin1String(view));
        for (const QVariantMap &p : src.rows(sql, key))
            if (listed(p.value(QStringLiteral("PARAMID")).toInt()))
                m_rows->addEditorRow(ParamRowSpec::fromRecord(p), table);
    }
}

// In the changed-parameters view only changed parameters are listed.
bool TfmTemplateBodyEdit::listed(qint32 ParamId)
{
    // The test of the view comes first, so the ordinary view makes no database call here; the
    // changed-parameters view makes one for each parameter.
    return !acViewChangeParam->isChecked() || exists("F_EXISTUPDPARAM", "APARAM", ParamId);
}

void TfmTemplateBodyEdit::addParamRow(const QVariantMap &Param)
{
    const ParamSource src = source();
    ParamRowSpec spec = ParamRowSpec::fromRecord(Param);
    spec.defs = src.definitions(Param.value(QStringLiteral("DEFINITIONID")));
    // A group starts from the default because its templates may hold different values. With
    // PARAMVALUE 5 and DEFAULTVALUE 3, a group shows 3 while EDIT is 0 and 5 once MarkEdited has
    // made it 1; a single template shows 5 either way.
    const bool shownDefault = IsGroup() && Param.value(QStringLiteral("EDIT")).toInt() != 1;
    const QString value = Param.value(shownDefault ? QStringLiteral("DEFAULTVALUE") : QStringLiteral("PARAMVALUE")).toString();
    m_rows->addParam(spec, BodyRows::shownValue(spec, value, src, VersionId));
}

// Turns typed text into two forms, one to store and one to show. The checks stand before
// WriteValue, so one that throws leaves both the database and the Apply button as they were.
void TfmTemplateBodyEdit::AcceptText(TConfText *Row)
{
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!spec)
        return;
    const int type = Row->BaseType.Code;
    TypedValue value = ParamValue::fromTyped(spec->defs, type, Row->text());
    if (ParamValue::isNumber(type)) {
        // The number's form is checked before its range, since the limits are compared with the
        // stored text.
        ParamValue::checkNumberText(type, value.stored);
        CheckMinMaxMsg(spec->limits, value.stored);
        // With no definitions the row shows the stored form; with them it keeps the shown form
        // that fromTyped produced.
        if (spec->defs.isEmpty())
            value.shown = value.stored;
    }
    if (type == pbtBin)
        ParamValue::checkBinary(value.stored);
    WriteValue(Row, value.stored);
    // The row is rewritten after the database call, so a failed write leaves the operator's own
    // text in place.
    Row->setText(value.shown);
}

void TfmTemplateBodyEdit::ChooseValue(InspectorRow *Row)
{
    const TConfValueInfo *values = valueInfo(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!values || !spec || !dynamic_cast<TConfBtn *>(Row))
        return;
    // The chooser gets one set of limits, worked out from the parameter's own limits together with
    // its definitions.
    TRecMinMaxVar limits;
    GetDefinitionLimits(spec->limits, spec->defs, limits);
    QString name;
    QString index;
    if (!TfmSelectItemVal::Choose(this, FormShema(), FormSession(), values->ParamTypeID, VersionId, Row->caption(),
                                  Row->text(), limits, name, index))
        return;
    // Choosing the same name again changes nothing for one template. In a group it is still
    // written, because the row may show the default while some templates hold another value.
    if (name == Row->text() && !IsGroup())
        return;
    // The row shows the name, but the database gets the index: choosing "On" with index "1" shows
    // On and passes 1 as AVALUE.
    Row->setText(name);
    WriteValue(Row, index);
}

// In a group every template gets the value, and the edited parameter's nodes are marked.
void TfmTemplateBodyEdit::WriteValue(InspectorRow *Row, const QString &Value)
{
    // GroupIds {4, 7, 9} gives three calls with the same value; with an empty list there is one
    // call, for TemplateId.
    const QList<qint32> targets = IsGroup() ? GroupIds : QList<qint32>{TemplateId};
    const ParamSource src = source();
    for (qint32 templateId : targets)
        src.call(QStringLiteral("PCK_TEMPLATE.p_UpdTemplBody"), {{QStringLiteral("APARAM"), Row->tag()},
                                                                 {QStringLiteral("ATEMPL"), templateId},
                                                                 {QStringLiteral("AVALUE"), Value}});
    if (IsGroup())
        MarkEdited(Row->tag());
    // Reached when all the calls have returned without an exception, so Apply is enabled by a
    // completed write.
    OkBtn->setEnabled(true);
}

// A group edit shows the parameter's own value from now on (the session keeps the mark)
// and colours the way to it.
void TfmTemplateBodyEdit::MarkEdited(qint32 ParamId)
{
    // The type text must match the one in fillSection's join, or the parameter would go on showing
    // its default after the edit.
    source().call(QStringLiteral("pck_Param.p_TempParamEdit"),
                  {{QStringLiteral("P_PARAMID"), ParamId}, {QStringLiteral("P_IDTYPE"), QStringLiteral("PARAM_TEMPLATE")}});
    // The shown node may be null, as it is during a rebuild; the cast then gives null and nothing
    // is coloured.
    if (auto *node = dynamic_cast<TTreeNode *>(m_shownNode))
        node->MarkChanged();
}

void TfmTemplateBodyEdit::EditArrayOrTable(InspectorRow *Row)
{
    const bool table = dynamic_cast<TConfTable *>(Row) != nullptr;
    if (!table && !dynamic_cast<TConfArray *>(Row))
        return;
    // The question is put to the database just for an array in a group; tables, and arrays of a
    // single template, go straight to the editor.
    if (IsGroup() && !table && dmKivDataModule()->IsRubberArray(FormSession(), FormShema(), Row->tag(), VersionId)) {
        win::Dialogs::instance().messageBox(this, tr_(u"Групповое редактирование таблиц переменной длины запрещено!"),
                                            tr_(u"Шаблоны конфигурации"), win::MessageBoxFlag::IconInformation);
        return;
    }
    if (!OpenEditor)
        throw EMyException(QStringLiteral("TfmTemplateBodyEdit.EditArrayOrTable: no array or table editor"));
    // An editor closed without saving changes neither the Apply button nor the marks.
    if (!OpenEditor(Row, table, tr_(u"Таблица") + QLatin1Char('"') + Row->caption() + QLatin1Char('"')))
        return;
    OkBtn->setEnabled(true);
    if (IsGroup())
        MarkEdited(Row->tag());
}

void TfmTemplateBodyEdit::ActivateRow(InspectorRow *Row)
{
    // Rows that lead to another node are tried first; a row the navigator does not open is treated
    // as a value to choose or edit.
    if (m_navigator->open(Row))
        return;
    ChooseValue(Row);
    EditArrayOrTable(Row);
}

void TfmTemplateBodyEdit::accept()
{
    guarded([this] {
        // Enter reaches this method from the inspector too, where it opens the focused row and
        // commits nothing.
        if (dxinspParams->hasFocus()) {
            m_navigator->open(dxinspParams->focusedRow());
            return;
        }
        FormSession()->commit();
        // A commit discards the transaction's savepoints, so the old return point is declared
        // ended before a new one is taken below. Cancel after an Apply therefore undoes just what
        // followed that Apply.
        m_cancelPoint.Ended();
        Saved = true;
        if (acCloseOnSave->isChecked()) {
            TKivDlgBaseForm::accept();
            return;
        }
        m_cancelPoint.Take(FormSession());
        OkBtn->setEnabled(false);
        // Lets the disabled button be painted before a group's rebuild starts its queries.
        QCoreApplication::processEvents();
        if (IsGroup())
            BuildTree();
    });
}

// Only what this editor wrote since it opened (or since the last Apply) is undone: the
// shared session may hold work of the main window the operator was told is done.
void TfmTemplateBodyEdit::reject()
{
    guarded([this] { m_cancelPoint.Rollback(); });
    // Stands outside the guarded call, so an error handled there does not keep the window open.
    TKivDlgBaseForm::reject();
}

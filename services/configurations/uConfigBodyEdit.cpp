/*
 * Edits the parameter values of one terminal configuration, or of a whole group at once, through a
 * tree of modules and sections and an inspector that lists the rows of the selected node.
 * Selecting a node refills the inspector; a value accepted there goes straight to the session,
 * uncommitted, and enables OK. Saving writes the load flags, marks the outdated cached documents
 * and commits in one transaction, while cancelling rolls back to the last cancel point. The ids,
 * version and group must be set before FormShow, which looks up the template and builds the tree
 * from them.
 */
#include "uConfigBodyEdit.h"

#include "uConfigCache.h"

#include "uParamLoadController.h"
#include "uTerminalGroupDescr.h"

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

#include "uComFunctions.h"
#include "uKivDataModule.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"
#include "session.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace {

// The length is not passed, so fromUtf16 reads up to the terminating zero; only zero-terminated
// literals may be given here.
QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// Kept untranslated and passed through tr_ where a box is shown, so no translation is looked up
// during static initialisation.
const char16_t *const s_caption = u"Группа терминалов";
// Used both for the rows and for the legend's swatch, so the legend explains the colour the rows
// really carry: light green for a value written by a group edit, grey for a template row.
const QColor s_edited(0x80, 0xFF, 0x80);
const QColor s_template(0x80, 0x80, 0x80);
// Room for the load flag in front of every caption.
const QString s_flagRoom = QStringLiteral("   ");

// Gives null for a row class without value information, and for a null row, so callers test the
// result before they use it.
const TConfValueInfo *valueInfo(const InspectorRow *row)
{
    return dynamic_cast<const TConfValueInfo *>(row);
}

// The check state is set before the caller connects anything, so the starting value runs no
// handler. The owner, as QObject parent, deletes the action.
QAction *checkAction(QWidget *owner, const char *name, const char *caption, bool checked)
{
    auto *action = new QAction(QLatin1String(caption), owner);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// The value views of a section, for the configuration and for its template.
struct ValueView
{
    // The view name and the order list are pasted into the SQL text, because neither can be a bind
    // variable. They must therefore stay constants and never come from input.
    const char *name;
    TfmConfigBodyEdit::ValueKind kind;
    const char *order;
};
// The order of the entries is the order on screen: fillSection runs the views one after another,
// so a section shows its plain parameters first, then its arrays, then its tables.
constexpr ValueView s_configViews[] = {
    {"V_CONFIGSECPARAMS", TfmConfigBodyEdit::ValueKind::Plain, "v.PARAMORDER, v.PARAMID"},
    {"V_CONFIGSECARRAY", TfmConfigBodyEdit::ValueKind::Array, "v.PARAMID_CONFIG"},
    {"V_CONFIGSECTABLE", TfmConfigBodyEdit::ValueKind::Table, "v.PARAMID_CONFIG"},
};
constexpr ValueView s_templateViews[] = {
    {"V_TEMPLSECPARAMS", TfmConfigBodyEdit::ValueKind::Plain, "v.PARAMORDER, v.PARAMID"},
    {"V_TEMPLSECARRAY", TfmConfigBodyEdit::ValueKind::Array, "v.PARAMID_CONFIG"},
    {"V_TEMPLSECTABLE", TfmConfigBodyEdit::ValueKind::Table, "v.PARAMID_CONFIG"},
};

// The rows of a view for one template.
QString templateSqlOf(const ValueView &View)
{
    // The session's edit marks are not joined here, as addValueRows paints template rows grey
    // without asking for them.
    return QStringLiteral("SELECT * FROM &shema.%1 v WHERE v.TEMPLATECONFIGID = :ID AND v.SECTIONID = :S ORDER BY %2")
        .arg(QLatin1String(View.name), QLatin1String(View.order));
}

// The rows of a view for one configuration; EDIT is 1 for a parameter a group edit of
// this session wrote, so a reopened editor still shows the value written.
QString configSqlOf(const ValueView &View)
{
    // The outer join keeps parameters without a mark, which come back with EDIT 0. The test on
    // IDTYPE has to stay in the join condition: in the WHERE clause it would drop exactly those
    // rows, since x.IDTYPE is null for them.
    return QStringLiteral("SELECT v.*, CASE WHEN x.PARAMID IS NULL THEN 0 ELSE 1 END AS EDIT FROM &shema.%1 v "
                          "LEFT JOIN &shema.X$TEMPGROUPPARAMEDIT x ON x.PARAMID = v.PARAMID AND x.IDTYPE = 'PARAM_CONFIG' "
                          "WHERE v.TERMINALCONFIGID = :ID AND v.SECTIONID = :S ORDER BY %2")
        .arg(QLatin1String(View.name), QLatin1String(View.order));
}

// A record without an EDIT column counts as not edited, because the missing value converts to 0.
bool isEdited(const QVariantMap &Record)
{
    return Record.value(QStringLiteral("EDIT")).toInt() == 1;
}

} // namespace

TfmConfigBodyEdit::TfmConfigBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmConfigBodyEdit"));
    SetAplTranslation(true);
    setMinimumSize(630, 360);
    buildForm();
    // Has to come before the operator's first write, as a cancel takes back only what was written
    // after this point.
    m_cancelPoint.Take(Session);
}

TfmConfigBodyEdit::~TfmConfigBodyEdit()
{
    // The inspector's handlers refer to this form.
    m_rows->clear();
}

void TfmConfigBodyEdit::buildForm()
{
    const BodyPanels panels = BodyPanels::create(this, QStringLiteral("dxinspArea"), QStringLiteral("reDesc"),
                                                 QStringLiteral("reRules"));
    QSplitter *splitter = panels.splitter;
    btnHideTree = panels.hideTree;
    tvTree = panels.tree;
    laHeader_Name = panels.nameHeader;
    laHeader_Value = panels.valueHeader;
    dxinspArea = panels.inspector;
    reDesc = panels.desc;
    reRules = panels.rules;
    lblPath = new QLabel(this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    // The inspector must exist by now, because the style box in the toolbar is bound to it.
    buildToolBars();
    buildLegend();

    // The cast is unchecked, so the base form must already have installed a vertical layout.
    // Inserting at 0 to 4 puts the bars, panels, legend and path above whatever that layout holds,
    // and the stretch of 1 lets the splitter grow with the window.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barView);
    box->insertWidget(1, barLoad);
    box->insertWidget(2, splitter, 1);
    box->insertWidget(3, pnLegend);
    box->insertWidget(4, lblPath);
    OkBtn->setText(QStringLiteral("Primenit'"));
    CancelBtn->setText(QStringLiteral("Otmenit'"));

    Controller = new TdmParamLoadController(this, dxinspArea);
    Controller->OnNotify = [this](bool done) {
        if (!done)
            return;
        // A changed load flag changes what every terminal is sent.
        setModified(true);
        // Stays set until the next save, so a later edit of the terminal-group array cannot turn
        // OnlyArrayChanged on again.
        m_otherChange = true;
        OnlyArrayChanged = false;
    };
    Controller->IsNested = [this](const InspectorRow *row) { return IsTemplateRow(row); };
    connectInspector();
}

// Actions get their check states before the handlers are connected at the end. That order matters:
// the handlers use the legend widgets and the load controller, which buildForm creates only after
// this method.
void TfmConfigBodyEdit::buildToolBars()
{
    barView = new QToolBar(this);
    barView->setObjectName(QStringLiteral("barView"));
    barView->setWindowTitle(QStringLiteral("Vizualizatsija"));
    acViewDesc = checkAction(this, "acViewDesc", "Opisanie parametra", true);
    acViewTree = checkAction(this, "acViewTree", "Derevo", true);
    acViewLegend = checkAction(this, "acViewLegend", "Legenda", true);
    acViewTemplParams = checkAction(this, "acViewTemplParams", "SHablonnye parametry", false);
    acViewUpdateParams = checkAction(this, "acViewUpdateParams", "Izmenennye parametry", false);
    acCloseOnSave = checkAction(this, "acCloseOnSave", "Vykhod pri sokhranenii", false);
    auto *styles = new InspectorStyleBox(dxinspArea, barView);
    cbInspStyle = styles->combo();
    barView->addAction(acViewDesc);
    barView->addWidget(styles);
    barView->addActions({acViewTree, acViewLegend, acViewTemplParams, acViewUpdateParams, acCloseOnSave});

    barLoad = new QToolBar(this);
    barLoad->setObjectName(QStringLiteral("barLoad"));
    barLoad->setWindowTitle(tr_(u"Выгрузка параметров"));
    acSwitchONAll = new QAction(tr_(u"Включить все параметры"), this);
    acSwitchONAll->setObjectName(QStringLiteral("acSwitchONAll"));
    acSwitchOFFAll = new QAction(tr_(u"Выключить все параметры"), this);
    acSwitchOFFAll->setObjectName(QStringLiteral("acSwitchOFFAll"));
    barLoad->addActions({acSwitchONAll, acSwitchOFFAll});

    connect(acViewDesc, &QAction::toggled, this, [this](bool on) {
        reDesc->setVisible(on);
        // Switching the description back on restores reDesc alone; the rules reappear when
        // ShowRowDescription next runs for a row that has some.
        if (!on)
            reRules->hide();
    });
    connect(acViewTree, &QAction::toggled, this, [this](bool on) {
        // Hides the whole panel around the button, then moves the focus to the inspector so that
        // it does not stay in a hidden tree.
        btnHideTree->parentWidget()->setVisible(on);
        dxinspArea->setFocus();
    });
    // The button toggles the action instead of hiding the panel itself, which keeps the action's
    // check mark and the panel in step.
    connect(btnHideTree, &QToolButton::clicked, acViewTree, &QAction::toggle);
    connect(acViewLegend, &QAction::toggled, this, [this] { applyLegend(); });
    connect(acViewTemplParams, &QAction::toggled, this, [this] {
        // The legend follows the action at once, but the tree is rebuilt only outside FormShow,
        // which builds it itself.
        applyLegend();
        if (!m_showing)
            guarded([this] { BuildTree(); });
    });
    connect(acViewUpdateParams, &QAction::toggled, this, [this] {
        guarded([this] {
            // Read again before the rebuild, because both the application node and the template
            // rows are fetched by TemplateId.
            TemplateId = source().call(QStringLiteral("PCK_TERMINALCONFIG.f_ConfigToTempl"), {{QStringLiteral("ACONFIG"), ConfigId}})
                             .toInt();
            BuildTree();
            applyLegend();
        });
    });
    const auto switchAll = [this](bool on) {
        guarded([this, on] {
            on ? Controller->SwitchOnAll() : Controller->SwitchOffAll();
            // Hands the section in view to the controller again after its flags were switched.
            // With a module or the application selected there is no section to hand over.
            if (const TTreeItem *item = TTreeNode::ItemOf(tvTree->currentItem()); item && item->Kind == tikSection)
                Controller->SelectSection(item->Id);
        });
    };
    connect(acSwitchONAll, &QAction::triggered, this, [switchAll] { switchAll(true); });
    connect(acSwitchOFFAll, &QAction::triggered, this, [switchAll] { switchAll(false); });
}

void TfmConfigBodyEdit::buildLegend()
{
    pnLegend = new QWidget(this);
    pnLegend->setObjectName(QStringLiteral("pnLegend"));
    auto *row = new QHBoxLayout(pnLegend);
    row->setContentsMargins(4, 2, 4, 2);
    shLegend = new QFrame(pnLegend);
    shLegend->setObjectName(QStringLiteral("shLegend"));
    shLegend->setFixedSize(24, 12);
    shLegend->setFrameShape(QFrame::Box);
    // Without this the frame would not paint the Window colour that applyLegend puts into its
    // palette.
    shLegend->setAutoFillBackground(true);
    lblLegend = new QLabel(pnLegend);
    lblLegend->setObjectName(QStringLiteral("lblLegend"));
    row->addWidget(shLegend);
    row->addWidget(lblLegend, 1);
}

void TfmConfigBodyEdit::connectInspector()
{
    m_rows = std::make_unique<BodyRows>(dxinspArea);
    m_navigator = std::make_unique<BodyNavigator>(tvTree, dxinspArea);
    // The keys click the buttons rather than call accept and reject, so a disabled button stays in
    // force: click does nothing on OK while there is nothing to save.
    m_navigator->installKeys([this] { OkBtn->click(); }, [this] { CancelBtn->click(); });
    connect(tvTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { FillInspector(node); }); });
    dxinspArea->onRowFocused = [this](InspectorRow *row) { ShowRowDescription(row); };
    dxinspArea->installEventFilter(this);
    dxinspArea->onKeyFilter = [this](InspectorRow *row, QChar key) { return AcceptKey(row, key); };
    dxinspArea->onRowActivated = [this](InspectorRow *row) { guarded([this, row] { ActivateRow(row); }); };
    dxinspArea->onButtonClick = [this](InspectorRow *row) { guarded([this, row] { ActivateRow(row); }); };
    dxinspArea->onEdited = [this](InspectorRow *row) {
        guarded([this, row] {
            if (IsTemplateRow(row))
                return;
            // Only text and check rows are written from here. ChooseValue writes its own row, and
            // arrays and tables are saved by their editors. A check box is stored as the text 1 or
            // 0.
            if (auto *text = dynamic_cast<TConfText *>(row))
                AcceptText(text);
            else if (dynamic_cast<TConfCheck *>(row))
                WriteValue(row, row->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        });
    };
}

// Made anew for each use, so no member holds on to a session or schema that might differ from the
// form's.
ParamSource TfmConfigBodyEdit::source() const
{
    return ParamSource(FormSession(), FormShema());
}

// No separate flag is kept: the enabled state of OK is the answer. Code that enables or disables
// the button for another reason would change what this returns.
bool TfmConfigBodyEdit::Modified() const
{
    return OkBtn->isEnabled();
}

void TfmConfigBodyEdit::setModified(bool Value)
{
    OkBtn->setEnabled(Value);
}

void TfmConfigBodyEdit::FormShow()
{
    TKivDlgBaseForm::FormShow();
    m_showing = true;
    TemplateId = source().call(QStringLiteral("PCK_TERMINALCONFIG.f_ConfigToTempl"), {{QStringLiteral("ACONFIG"), ConfigId}}).toInt();
    // Blocked because the toggled handler would build the tree here, before the controller has its
    // session and configuration.
    acViewUpdateParams->blockSignals(true);
    acViewUpdateParams->setChecked(false);
    acViewUpdateParams->blockSignals(false);
    acViewTemplParams->setVisible(!IsGroup());
    // Must precede BuildTree: building selects a node, and FillInspector then calls SetModule and
    // SelectSection on the controller.
    Controller->Init(FormSession(), FormShema(), ConfigId);
    SetupItemTree(tvTree, IsGroup());
    BuildTree();
    applyLegend();
    // Comes after Init and BuildTree, so a notification from the controller during either cannot
    // leave OK enabled on a freshly shown form.
    setModified(false);
    TranslateServiceBars(this);
    m_showing = false;
}

// Entering a level's inspector focuses its first row and shows that row's description;
// coming back to the inspector (from a row's value box that Enter or Tab closed, or from
// another window) keeps the row the operator was on.
bool TfmConfigBodyEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event is only watched and still goes on to the base class. The row count is tested first
    // because row(0) needs at least one row.
    if (Watched == dxinspArea && Event->type() == QEvent::FocusIn && dxinspArea->rowCount() > 0
        && !dxinspArea->focusedRow()) {
        dxinspArea->setFocusedRow(dxinspArea->row(0));
        ShowRowDescription(dxinspArea->row(0));
    }
    return TKivDlgBaseForm::eventFilter(Watched, Event);
}

// A group gets the green swatch and is always offered the legend. A single configuration gets the
// grey one, and only while template parameters are on show: with acViewTemplParams off, both the
// legend and its action are hidden, whatever acViewLegend says.
void TfmConfigBodyEdit::applyLegend()
{
    const bool group = IsGroup();
    QPalette palette = shLegend->palette();
    palette.setColor(QPalette::Window, group ? s_edited : s_template);
    shLegend->setPalette(palette);
    lblLegend->setText(group ? tr_(u"Измененный параметр") : tr_(u"Шаблонный параметр"));
    const bool offered = group || acViewTemplParams->isChecked();
    acViewLegend->setVisible(offered);
    pnLegend->setVisible(offered && acViewLegend->isChecked());
}

// Asks a stored function whether a module or section has anything to show; a result other than 0
// means yes. Arg is the name of the function's own id parameter, AMODULE or ASEC, and ATEMPL tells
// it whether template parameters are on show as well.
bool TfmConfigBodyEdit::exists(const char *Function, const char *Arg, qint32 Id)
{
    return source()
               .call(QStringLiteral("PCK_TERMINALCONFIG.") + QLatin1String(Function),
                     {{QStringLiteral("ACONFIG"), ConfigId},
                      {QLatin1String(Arg), Id},
                      {QStringLiteral("ATEMPL"), acViewTemplParams->isChecked() ? 1 : 0}})
               .toInt()
        != 0;
}

// An empty result is accepted when the full tree was asked for; only the changed-only view falls
// back to the full one, which keeps the operator from facing an empty tree.
void TfmConfigBodyEdit::BuildTree()
{
    if (buildTree(acViewUpdateParams->isChecked()) || !acViewUpdateParams->isChecked())
        return;
    // Nothing changed: the full tree instead, and the button released.
    acViewUpdateParams->blockSignals(true);
    // With signals on, the toggled handler would call BuildTree again from inside itself.
    acViewUpdateParams->setChecked(false);
    acViewUpdateParams->blockSignals(false);
    buildTree(false);
    win::Dialogs::instance().messageBox(this, tr_(u"Изменения в параметрах отсутствуют"), tr_(u"Список измененных параметров"),
                                        win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
}

// False when no module qualifies.
bool TfmConfigBodyEdit::buildTree(bool ChangedOnly)
{
    // The pending edit must be posted while the old rows and node still stand: writing it needs
    // the row's spec, and in a group it marks m_shownNode. Only then is the node pointer dropped,
    // because the tree items it refers to are about to be replaced.
    dxinspArea->postEdit();
    m_shownNode = nullptr;
    m_rows->clear();
    m_templateRows.clear();
    m_navigator->forget();
    const ParamSource src = source();
    QList<BodyModule> modules;
    for (const QVariantMap &m : src.rows(QStringLiteral("SELECT * FROM &shema.V_TERMINALCONFIGMODULE WHERE TERMINALCONFIGID = :C "
                                                       "ORDER BY MODULEID_CONFIG"),
                                         {{QStringLiteral("C"), ConfigId}}))
        modules << BodyModule{m.value(QStringLiteral("MODULEID")).toInt(), m.value(QStringLiteral("MODULENAME")).toString(),
                              m.value(QStringLiteral("MODULEDESC")).toString()};
    // Taking value(0) of an empty list gives an empty map, so a template that is not found leads
    // to a root with id 0 and a blank name instead of a failure.
    const QVariantMap app = modules.isEmpty() ? QVariantMap()
                                              : src.rows(QStringLiteral("SELECT APPID, APPNAME, APPVERSION, APPDESC "
                                                                        "FROM &shema.V_TEMPLATE WHERE TEMPLATECONFIGID = :T"),
                                                         {{QStringLiteral("T"), TemplateId}})
                                                    .value(0);
    BodyTree tree(src, VersionId);
    // Both callbacks choose their stored function by ChangedOnly: the UPD variants count changed
    // parameters only, the others any parameter.
    tree.moduleShown = [this, ChangedOnly](qint32 id) {
        return exists(ChangedOnly ? "f_ExistUPDParamInModule" : "f_ExistParamInModule", "AMODULE", id);
    };
    tree.sectionShown = [this, ChangedOnly](qint32 id) {
        return exists(ChangedOnly ? "F_EXISTUPDPARAMINTREESECTION" : "f_ExistParamInTreeSection", "ASEC", id);
    };
    QTreeWidgetItem *root = tree.build(
        tvTree,
        std::make_unique<TTreeItem>(app.value(QStringLiteral("APPID")).toInt(),
                                    app.value(QStringLiteral("APPNAME")).toString() + QLatin1Char(' ')
                                        + app.value(QStringLiteral("APPVERSION")).toString(),
                                    app.value(QStringLiteral("APPDESC")).toString(), tikApplication, 0, 0),
        modules);
    // Without a root there is nothing to select, and BuildTree treats this like a tree in which no
    // module qualified.
    if (!root)
        return false;
    tvTree->setFocus();
    SelectNode(BodyTree::startNode(root));
    return root->childCount() > 0;
}

// Qt sends currentItemChanged only when the current item really changes. For a node that is
// already current the inspector would stay empty after a rebuild, so it is filled directly.
void TfmConfigBodyEdit::SelectNode(QTreeWidgetItem *Node)
{
    if (tvTree->currentItem() == Node)
        FillInspector(Node);
    else
        tvTree->setCurrentItem(Node);
}

// The module a node belongs to: the node itself or its module ancestor.
qint32 TfmConfigBodyEdit::moduleOf(QTreeWidgetItem *Node) const
{
    for (QTreeWidgetItem *n = Node; n; n = n->parent())
        if (const TTreeItem *item = TTreeNode::ItemOf(n); item && item->Kind == tikModule)
            return item->Id;
    // Reached for the application node, which has no module above it, and for a null node.
    return 0;
}

void TfmConfigBodyEdit::FillInspector(QTreeWidgetItem *Node)
{
    // A pending edit belongs to the node shown so far.
    dxinspArea->postEdit();
    // Moved on only after the pending edit is posted, so that a group edit marks the node it was
    // made in and not the one just selected.
    m_shownNode = Node;
    m_rows->clear();
    m_templateRows.clear();
    reRules->hide();
    const TTreeItem *item = TTreeNode::ItemOf(Node);
    if (!item)
        return;
    reDesc->setText(item->Desc);
    m_rows->addLeadingRows(Node);
    if (item->Kind != tikApplication)
        Controller->SetModule(moduleOf(Node));
    // The section's values go between the leading and trailing rows; the order of these calls is
    // the order in the inspector.
    if (item->Kind == tikSection)
        fillSection(Node);
    try {
        m_rows->addTrailingRows(Node);
    } catch (const std::exception &e) {
        throw EMyException(QStringLiteral("pViewSectionTree error \r") + ExceptionText(e));
    }
    // Runs once all rows are in place. The rows are made anew on each fill, so the three spaces
    // are added just once to a caption; editorCaption trims them off again. For application rows,
    // row i is matched with child i of the node, so the green paint is right only while rows and
    // modules stand in the same order.
    for (int i = 0; i < dxinspArea->rowCount(); ++i) {
        InspectorRow *row = dxinspArea->row(i);
        row->setCaption(s_flagRoom + row->caption());
        // Modules holding a group edit show it.
        if (dynamic_cast<TConfApp *>(row) && IsGroup())
            if (const TTreeItem *module = TTreeNode::ItemOf(Node->child(i)); module && module->Changed)
                paintRow(row, s_edited);
    }
    lblPath->setText(BodyTree::pathOf(Node));
    lblPath->setToolTip(lblPath->text());
}

void TfmConfigBodyEdit::fillSection(QTreeWidgetItem *Node)
{
    const qint32 section = TTreeNode::ItemOf(Node)->Id;
    Controller->SelectSection(section);
    // The cheap tests come first, so the database is asked only when template rows are wanted and
    // the form edits a single configuration. Asking at all avoids a header with no rows below it.
    if (acViewTemplParams->isChecked() && !IsGroup()
        && source()
                   .call(QStringLiteral("PCK_TERMINALCONFIG.f_ExistTemplParams"),
                         {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("ASEC"), section}})
                   .toInt()
            != 0)
        addTemplateRows(section);
    const QVariantMap params{{QStringLiteral("ID"), ConfigId}, {QStringLiteral("S"), section}};
    for (const ValueView &view : s_configViews)
        addValueRows(configSqlOf(view), params, view.kind, false);
}

void TfmConfigBodyEdit::addTemplateRows(qint32 SectionId)
{
    auto *header = dxinspArea->add<TConfGroup>();
    header->setCaption(tr_(u"Шаблонные параметры (только для просмотра)"));
    paintRow(header, s_template);
    // ID is the template here, not the configuration as in fillSection; the template views are
    // filtered by TEMPLATECONFIGID.
    const QVariantMap params{{QStringLiteral("ID"), TemplateId}, {QStringLiteral("S"), SectionId}};
    for (const ValueView &view : s_templateViews)
        addValueRows(templateSqlOf(view), params, view.kind, true);
}

void TfmConfigBodyEdit::addValueRows(const QString &Sql, const QVariantMap &Params, ValueKind Kind, bool Template)
{
    const bool changedOnly = acViewUpdateParams->isChecked();
    for (const QVariantMap &record : source().rows(Sql, Params)) {
        const qint32 param = record.value(QStringLiteral("PARAMID")).toInt();
        // The changed-only filter applies to the configuration's own rows, one lookup for each
        // parameter. Template rows pass unfiltered, since they are there for comparison and cannot
        // be edited.
        if (changedOnly && !Template
            && source()
                       .call(QStringLiteral("PCK_TERMINALCONFIG.F_EXISTUPDPARAM"),
                             {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("APARAM"), param}})
                       .toInt()
                   == 0)
            continue;
        InspectorRow *row = addRow(record, Kind, Template);
        if (Template) {
            // Read-only blocks typing, but activating the row still works: arrays and tables then
            // open in a read-only editor, while the paths that write a value turn template rows
            // away by IsTemplateRow.
            m_templateRows.insert(row);
            row->setReadOnly(true);
            paintRow(row, s_template);
        } else if (IsGroup() && isEdited(record)) {
            paintRow(row, s_edited);
        }
    }
}

InspectorRow *TfmConfigBodyEdit::addRow(const QVariantMap &Record, ValueKind Kind, bool Template)
{
    ParamRowSpec spec = ParamRowSpec::fromRecord(Record);
    // Arrays and tables show no value of their own, only a way into their editor, so the
    // definitions are not loaded for them.
    if (Kind != ValueKind::Plain)
        return m_rows->addEditorRow(spec, Kind == ValueKind::Table);
    const ParamSource src = source();
    spec.defs = src.definitions(Record.value(QStringLiteral("DEFINITIONID")));
    // A group shows the defaults until a value is written to all of it.
    const bool shownDefault = IsGroup() && !Template && !isEdited(Record);
    // With DEFAULTVALUE 5 and PARAMVALUE 7, a group shows 5 at first, as its members may differ.
    // Once a group edit has written the parameter, EDIT is 1 and PARAMVALUE is shown. A single
    // configuration and a template row show 7 from the start.
    const QString value = Record.value(shownDefault ? QStringLiteral("DEFAULTVALUE") : QStringLiteral("PARAMVALUE")).toString();
    return m_rows->addParam(spec, BodyRows::shownValue(spec, value, src, VersionId));
}

// The background is held per column, hence the loop. An index outside the list gives a null item,
// and nothing is painted.
void TfmConfigBodyEdit::paintRow(const InspectorRow *Row, const QColor &Colour)
{
    if (QTreeWidgetItem *item = dxinspArea->topLevelItem(dxinspArea->indexOf(Row)))
        for (int column = 0; column < dxinspArea->columnCount(); ++column)
            item->setBackground(column, Colour);
}

void TfmConfigBodyEdit::ShowRowDescription(InspectorRow *Row)
{
    if (!acViewDesc->isChecked())
        return;
    reDesc->setText(Row->hint());
    // Rules come from the parameter's definitions, so a row without value information or spec
    // yields an empty text, which hides the rules panel.
    const ParamRowSpec *spec = valueInfo(Row) ? m_rows->specOf(Row) : nullptr;
    const QString rules = spec ? ParamValue::rulesText(spec->defs) : QString();
    reRules->setText(rules);
    reRules->setVisible(!rules.isEmpty());
}

// Rows other than text rows, and text rows without a spec, take any key. This filters single
// characters only; the complete value is checked in AcceptText.
bool TfmConfigBodyEdit::AcceptKey(InspectorRow *Row, QChar Key)
{
    const auto *text = dynamic_cast<TConfText *>(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    return !text || !spec || ParamValue::acceptsKey(spec->defs, text->BaseType.Code, Key);
}

void TfmConfigBodyEdit::ActivateRow(InspectorRow *Row)
{
    // Must come first and return: opening another node refills the inspector and clears its rows,
    // Row among them, so Row may not be used afterwards.
    if (m_navigator->open(Row))
        return;
    if (dynamic_cast<TConfBtn *>(Row))
        ChooseValue(Row);
    else if (dynamic_cast<TConfArray *>(Row))
        OpenArray(Row);
    else if (dynamic_cast<TConfTable *>(Row))
        OpenTable(Row);
}

// Out-of-range numbers are clamped with a message; what is no number is refused.
void TfmConfigBodyEdit::AcceptText(TConfText *Row)
{
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!spec || IsTemplateRow(Row))
        return;
    const int type = Row->BaseType.Code;
    TypedValue value = ParamValue::fromTyped(spec->defs, type, Row->text());
    if (ParamValue::isNumber(type)) {
        // Copied before the range check, because CheckMinMax replaces value.stored by the limit
        // while the messages must quote what was typed.
        const QString typed = value.stored;
        ParamValue::checkNumberText(type, typed);
        // The result is 0 within the limits, positive above, negative below, and 100 for text that
        // is no number. The 100 has to be tested before the sign, or it would be reported as too
        // large. With a maximum of 50, typing 70 gives a message naming 70, and 50 is stored and
        // shown.
        const int check = CheckMinMax(spec->limits, value.stored);
        if (check == 100)
            throw EMyException(tr_(u"%s не является корректным числом!").replace(QStringLiteral("%s"), typed));
        if (check != 0) {
            const bool above = check > 0;
            win::Dialogs::instance().messageBox(
                this,
                tr_(u"Значение") + QLatin1Char(' ') + typed + QLatin1Char(' ')
                    + (above ? tr_(u"больше максимального допустимого.") : tr_(u"меньше минимального допустимого."))
                    + QStringLiteral("\r\n")
                    + (above ? tr_(u"Будет сохранено максимальное допустимое значение.")
                             : tr_(u"Будет сохранено минимальное допустимое значение.")),
                tr_(s_caption), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconError);
        }
        // Worked out again because the stored value may just have been clamped, and the row must
        // show what is written.
        value.shown = ParamValue::shownForm(spec->defs, type, value.stored);
    }
    // Checked before the write, so that a malformed binary value never reaches the database.
    if (type == pbtBin)
        ParamValue::checkBinary(value.stored);
    WriteValue(Row, value.stored);
    Row->setText(value.shown);
}

void TfmConfigBodyEdit::ChooseValue(InspectorRow *Row)
{
    const TConfValueInfo *values = valueInfo(Row);
    const ParamRowSpec *spec = m_rows->specOf(Row);
    if (!values || !spec || IsTemplateRow(Row))
        return;
    TRecMinMaxVar limits;
    GetDefinitionLimits(spec->limits, spec->defs, limits);
    QString name;
    QString index;
    if (!TfmSelectItemVal::Choose(this, FormShema(), FormSession(), values->ParamTypeID, VersionId, spec->name, Row->text(),
                                  limits, name, index))
        return;
    // Choosing the name already shown ends here: nothing is written and the state of OK does not
    // change.
    if (name == Row->text())
        return;
    // The row shows the name, while the database gets the index that belongs to it.
    Row->setText(name);
    WriteValue(Row, index);
}

// Writes one value to its target configurations: ConfigId alone, or each member of GroupIds, so a
// group of three takes three calls with the same value. Nothing is committed here; that is left to
// accept.
void TfmConfigBodyEdit::WriteValue(InspectorRow *Row, const QString &Value)
{
    const ParamSource src = source();
    const QList<qint32> targets = IsGroup() ? GroupIds : QList<qint32>{ConfigId};
    if (IsGroup())
        markEdited(Row);
    for (qint32 config : targets)
        src.call(QStringLiteral("PCK_TERMINALCONFIG.p_UpdConfigBody"),
                 {{QStringLiteral("APARAM"), Row->tag()}, {QStringLiteral("ACONFIG"), config}, {QStringLiteral("AVALUE"), Value}});
    setModified(true);
    m_otherChange = true;
    OnlyArrayChanged = false;
}

// A group edit is marked in the session, where the section's rows read it, and shows on
// the row and on the tree path of the section.
void TfmConfigBodyEdit::markEdited(InspectorRow *Row)
{
    source().call(QStringLiteral("pck_Param.p_TempParamEdit"),
                  {{QStringLiteral("P_PARAMID"), Row->tag()}, {QStringLiteral("P_IDTYPE"), QStringLiteral("PARAM_CONFIG")}});
    paintRow(Row, s_edited);
    // Uses m_shownNode rather than the tree's current item: when an edit is posted because the
    // operator moves to another node, the current item is already the new one.
    if (auto *node = dynamic_cast<TTreeNode *>(m_shownNode))
        node->MarkChanged();
    tvTree->viewport()->update();
}

// Falls back to the row's caption when there is no spec; trimming removes the room kept for the
// load flag.
QString TfmConfigBodyEdit::editorCaption(const InspectorRow *Row) const
{
    const ParamRowSpec *spec = m_rows->specOf(Row);
    return tr_(u"Таблица") + QLatin1Char('"') + (spec ? spec->name : Row->caption().trimmed()) + QLatin1Char('"');
}

bool TfmConfigBodyEdit::isTerminalGroupArray(qint32 ParamId)
{
    const QVariant conv = source().call(QStringLiteral("pck_Config.f_GetConvArrayId"), {{QStringLiteral("AppVersionId"), VersionId}});
    // The null test is needed because a null result converts to 0 and would then match a parameter
    // with id 0.
    return !conv.isNull() && conv.toInt() == ParamId;
}

namespace {

// A snapshot that cannot be read makes no stale marking for that edit.
std::optional<QList<TTerminalGroupDescr>> snapshotOf(db::Session *Session, const QString &Schema, qint32 ConfigId)
{
    try {
        return TTerminalGroupDescr::Read(Session, Schema, ConfigId);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmConfigBodyEdit: the terminal group could not be read: ") + ExceptionText(e));
        // Differs from an empty list, which would stand for a group without terminals and make the
        // other snapshot's terminals look added or removed.
        return std::nullopt;
    }
}

} // namespace

void TfmConfigBodyEdit::OpenArray(InspectorRow *Row)
{
    const qint32 param = Row->tag();
    const bool templateRow = IsTemplateRow(Row);
    // Checked before the editor is made. Template rows cannot arrive here in group mode, as
    // fillSection adds them only for a single configuration.
    if (IsGroup() && dmKivDataModule()->IsRubberArray(FormSession(), FormShema(), param, VersionId)) {
        win::Dialogs::instance().messageBox(this, tr_(u"Групповое редактирование таблиц переменной длины запрещено!"),
                                            tr_(s_caption), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconInformation);
        return;
    }
    // Owned here although the form is its parent, so the editor goes when the method ends instead
    // of piling up until the form closes.
    std::unique_ptr<TfmArray> owned(CreateForm<TfmArray>(this, FormSession(), FormShema()));
    TfmArray &editor = *owned;
    editor.GroupIds = GroupIds;
    editor.VersionId = VersionId;
    editor.TemplateId = TemplateId;
    editor.ConfigId = ConfigId;
    editor.ParamId = param;
    editor.ReadOnly = templateRow;
    editor.ConfigMode = !templateRow;
    editor.BuildId = AppBuildId;
    // Type 1 selects column 3 and type 2 selects column 2; for other types the editor keeps its
    // own setting.
    if (AppType == 1 || AppType == 2)
        editor.TerminalColumn = AppType == 1 ? 3 : 2;
    editor.setWindowTitle(editorCaption(Row));
    const bool terminalGroup = !templateRow && isTerminalGroupArray(param);
    // Has to be read before the editor runs: after a save the session would return the new rows,
    // and nothing would be left to compare with.
    const auto before = terminalGroup ? snapshotOf(FormSession(), FormShema(), ConfigId) : std::nullopt;
    win::Dialogs::instance().exec(&editor);
    if (!editor.Saved)
        return;
    // Only the terminal-group array names the terminals it changed; any other change,
    // saved or not, changes every terminal's document.
    m_otherChange = m_otherChange || !terminalGroup;
    // Saving just the terminal-group array leaves m_otherChange false and gives true here. After
    // an ordinary value was written in the same round it stays false, and the save then treats the
    // documents of all terminals as outdated.
    OnlyArrayChanged = !m_otherChange;
    setModified(true);
    if (IsGroup())
        markEdited(Row);
    if (!before)
        return;
    // Adds to the list, so several array edits before one save are all covered; accept empties it
    // after the commit.
    if (const auto after = snapshotOf(FormSession(), FormShema(), ConfigId))
        ChangedTerminals += TTerminalGroupDescr::Changed(*before, *after, [](const QString &line) { writeLog(line); });
}

void TfmConfigBodyEdit::OpenTable(InspectorRow *Row)
{
    const bool templateRow = IsTemplateRow(Row);
    std::unique_ptr<TfmTable> owned(CreateForm<TfmTable>(this, FormSession(), FormShema()));
    TfmTable &editor = *owned;
    editor.GroupIds = GroupIds;
    editor.VersionId = VersionId;
    editor.TemplateId = TemplateId;
    editor.ConfigId = ConfigId;
    editor.ParamId = Row->tag();
    // A template's table can be looked at but not changed, so ReadOnly and ConfigMode are always
    // opposite.
    editor.ReadOnly = templateRow;
    editor.ConfigMode = !templateRow;
    editor.setWindowTitle(editorCaption(Row));
    win::Dialogs::instance().exec(&editor);
    // A table closed without saving leaves OK and the edit marks as they were.
    if (!editor.Saved)
        return;
    setModified(true);
    OnlyArrayChanged = false;
    if (IsGroup())
        markEdited(Row);
}

void TfmConfigBodyEdit::accept()
{
    guarded([this] {
        // While the inspector has the focus the button navigates.
        if (dxinspArea->hasFocus()) {
            // OK may also be pressed while a row has the focus; it then opens that row's node, and
            // nothing is saved.
            m_navigator->open(dxinspArea->focusedRow());
            return;
        }
        Saved = true;
        // The flags are saved before the commit, so they and the parameter values take effect
        // together.
        if (Controller->Dirty())
            Controller->Save();
        // The cached documents the edit outdates are marked in its own transaction, so
        // the load server stops serving them as soon as the edit is there.
        TConfigCache(FormSession(), FormShema())
            .MarkStaleAfterBodyEdit(IsGroup() ? QList<int>(GroupIds.cbegin(), GroupIds.cend()) : QList<int>{ConfigId},
                                    OnlyArrayChanged, ChangedTerminals);
        FormSession()->commit();
        // The commit ends the transaction the cancel point belonged to, so the point is given up
        // here and a new one is taken below if the form stays open.
        m_cancelPoint.Ended();
        // The record of what changed starts afresh, so the next save marks only documents outdated
        // by edits made after this one.
        ChangedTerminals.clear();
        m_otherChange = false;
        OnlyArrayChanged = false;
        if (acCloseOnSave->isChecked()) {
            TKivDlgBaseForm::accept();
            return;
        }
        m_cancelPoint.Take(FormSession());
        setModified(false);
        QCoreApplication::processEvents();
        // Rebuilt for a group so that the tree and rows are read again from the saved state.
        if (IsGroup())
            BuildTree();
    });
}

// Cancel undoes what the editor wrote since it opened or last saved, nothing more: the
// shared session may hold work of the main window the operator was told is done.
void TfmConfigBodyEdit::reject()
{
    guarded([this] {
        // Flags not yet saved are dropped by the controller itself; the rollback then takes back
        // the values already written to the session.
        if (Controller->Dirty())
            Controller->Cancel();
        m_cancelPoint.Rollback();
    });
    TKivDlgBaseForm::reject();
}

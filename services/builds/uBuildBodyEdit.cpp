/*
 * Shows one application build as a tree of parameter sections and file groups, with the rows of
 * the selected node in an inspector beside it. With a configuration given, it also lets the
 * operator choose which files are unloaded. ShowBuildBody sets the ids, FormShow builds the tree,
 * and from then on a change of the current tree item refills the inspector, so navigation rows
 * work by moving the tree selection. File changes are written to the database at once through
 * stored procedures, inside the session's open transaction. Apply commits them, while cancelling
 * returns to a cancel point taken at construction and taken again after an Apply that leaves the
 * form open.
 */
#include "uBuildBodyEdit.h"

#include "bodylayout.h"
#include "bodytree.h"
#include "inspector.h"
#include "inspectorstylebox.h"
#include "uOverloadInspClass.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"
#include "uTreeItems.h"

#include "delphiformat.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The BASETYPE value for which addParamRows shows a parameter as a check row; other types become
// text rows.
constexpr quint8 kBaseTypeBool = 4;

// Describes one of the two node hierarchies, so that fillChildren can walk both with the same
// code. The two queries alias their columns to the same ID, NAME, DESCR and SYNCH; a source
// lacking one of them supplies a constant, 0 for the synch mode of sections and an empty
// description for groups.
struct NodeSource
{
    const char *sql;
    // Routine asked for each child; a result other than 1 leaves that child out of the tree.
    const char *notEmpty;
    // Name of the argument that carries the child's id in the notEmpty call, the one argument name
    // that differs between the two routines.
    const char *argument;
    quint8 kind;
};

// Children of a section (of a group) in their order; the top level has no parent.
const NodeSource s_sections{
    "SELECT AppBuildSectionID AS ID, AppBuildSectionName AS NAME, AppBuildSectionDesc AS DESCR, 0 AS SYNCH "
    "FROM &shema.v_AppBuildSection WHERE AppBuildID = :B AND AppVerID = :V AND COALESCE(ParentID, -1) = :P "
    "ORDER BY AppBuildSectionOrder",
    "pck_AppBuild.f_SecNotEmpty", "ASEC", tikSection};
const NodeSource s_groups{
    "SELECT AppBuildGroupID AS ID, AppBuildGroupName AS NAME, '' AS DESCR, AppBuildGroupSynch AS SYNCH "
    "FROM &shema.v_AppBuildGroup WHERE AppBuildID = :B AND AppVerID = :V AND COALESCE(ParentID, -1) = :P "
    "ORDER BY AppBuildGroupOrder",
    "pck_AppBuild.f_GroupNotEmpty", "AGROUP", tikFileGroup};

// Returns an already opened query that the caller owns; the session is only borrowed. The schema
// goes in as a text macro because an SQL identifier cannot be a bound parameter, whereas the
// values in params are bound by name, so the keys must match the :NAME marks in the statement.
std::unique_ptr<db::Query> openQuery(db::Session *session, const QString &schema, const char *sql, const QVariantMap &params)
{
    auto query = std::make_unique<db::Query>(session);
    query->setSql(QLatin1String(sql));
    query->setMacro(QStringLiteral("shema"), schema);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query->setParamValue(it.key(), it.value());
    query->open();
    return query;
}

// The tag is the database id of what the row stands for, or 0 for the back row. OpenRow and
// FileChanged later rely on it to find the node or the file, and the hint is what the description
// panel shows when the row gets focus.
template<typename Row>
Row *addRow(Inspector *inspector, int tag, const QString &caption, const QString &hint)
{
    Row *row = inspector->add<Row>();
    row->setTag(tag);
    row->setCaption(caption);
    row->setHint(hint);
    return row;
}

// Invert turns 1 into 0 and 0 into 1; other values keep their distance from them.
QString targetOf(const QString &bulkValue, const QString &current)
{
    // "-1" is the invert request; anything else is already the wanted value. The result is the
    // absolute value of n - 1: "1" gives "0", "0" gives "1" and "3" gives "2". Text that is not a
    // number, an empty one included, reads as 0 and so becomes "1".
    if (bulkValue != QLatin1String("-1"))
        return bulkValue;
    const int n = current.toInt();
    return QString::number(n - 1 >= 0 ? n - 1 : 1 - n);
}

} // namespace

// The order matters: createActions connects to widgets that buildForm creates. BuildId, AppVerId
// and ConfigId are assigned by ShowBuildBody after construction, so nothing here may depend on
// them; loading waits for FormShow.
TfmBuildBodyEdit::TfmBuildBodyEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmBuildBodyEdit"));
    buildForm();
    createActions();
    m_cancelPoint.Take(Session);
}

TfmBuildBodyEdit::~TfmBuildBodyEdit() = default;

void TfmBuildBodyEdit::buildForm()
{
    resize(720, 460);
    setMinimumSize(630, 360);
    auto *split = new QSplitter(Qt::Horizontal, this);
    tvTree = new QTreeWidget(split);
    tvTree->setObjectName(QStringLiteral("tvTree"));
    tvTree->setHeaderHidden(true);
    SetupItemTree(tvTree, false);
    auto *right = new QWidget(split);
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    // The value header stands over the values: it follows the inspector's divider.
    auto *header = new QWidget(right);
    header->setFixedHeight(20);
    laHeader_Name = new QLabel(header);
    laHeader_Name->setObjectName(QStringLiteral("laHeader_Name"));
    laHeader_Name->move(4, 2);
    laHeader_Value = new QLabel(header);
    laHeader_Value->setObjectName(QStringLiteral("laHeader_Value"));
    column->addWidget(header);
    auto *rightSplit = new QSplitter(Qt::Vertical, right);
    dxinspArea = new Inspector(rightSplit);
    dxinspArea->setObjectName(QStringLiteral("dxinspArea"));
    dxinspArea->installEventFilter(this);
    laHeader_Value->move(0, 2);
    BodyLayout::followDivider(dxinspArea, laHeader_Value);
    reDesc = new QPlainTextEdit(rightSplit);
    reDesc->setObjectName(QStringLiteral("reDesc"));
    reDesc->setReadOnly(true);
    column->addWidget(rightSplit, 1);
    split->setStretchFactor(1, 1);
    BodyLayout::keepPanels(split);
    BodyLayout::keepPanels(rightSplit);

    paLegend = new QLabel(QStringLiteral("Fajl mozhet byt' zagruzhen udalenno"), this);
    paLegend->setObjectName(QStringLiteral("paLegend"));
    gbSynch = new QLabel(QStringLiteral("Vygruzka fajlov: Otdel'no, Vmeste, Zavisimo"), this);
    gbSynch->setObjectName(QStringLiteral("gbSynch"));
    statbarPathTree = new QLabel(this);
    statbarPathTree->setObjectName(QStringLiteral("statbarPathTree"));
    // The cast is unchecked, so the base form's layout has to be a QVBoxLayout. The widgets go in
    // from index 0, ahead of what the base form already put there, and only the splitter takes the
    // spare height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    int at = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{split, paLegend, gbSynch, statbarPathTree})
        box->insertWidget(at++, w, w == split ? 1 : 0);

    // The single route by which the inspector is refilled: a click in the tree, OpenRow and the
    // first selection in BuildTree all arrive here through the change of current item.
    connect(tvTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { guarded([this, node] { NodeSelected(node); }); });
    dxinspArea->onRowActivated = [this](InspectorRow *row) { guarded([this, row] { OpenRow(row); }); };
    dxinspArea->onRowFocused = [this](InspectorRow *row) {
        if (reDesc->isVisible())
            reDesc->setPlainText(row->hint());
    };
    dxinspArea->onEdited = [this](InspectorRow *row) {
        if (dynamic_cast<TConfCheck *>(row))
            guarded([this, row] {
                // The click already switched the row; the change runs from the old value.
                const QString value = row->text();
                // Puts the old value back before the change is applied. If a click turned "0" into
                // "1", value is "1" and the row returns to "0". Without this, BulkChange for a
                // group switched as a whole would skip the clicked row, as it passes over rows
                // that already hold the target, and that file would never be written.
                row->setText(value == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
                FileChanged(row, value);
            });
    };
    // Drops the connections already made to the button's clicked signal. Otherwise those handlers
    // would run in addition to OkBtnClick, which must decide for itself whether the form closes.
    disconnect(OkBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    disconnect(CancelBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TfmBuildBodyEdit::createActions()
{
    const auto make = [this](const char *name, const char *text) {
        auto *action = new QAction(QLatin1String(text), this);
        action->setObjectName(QLatin1String(name));
        addAction(action);
        return action;
    };
    acViewDesc = make("acViewDesc", "Opisanie");
    acViewLegend = make("acViewLegend", "Legenda");
    acCloseOnSave = make("acCloseOnSave", "Zakryt' posle sokhranenija");
    for (QAction *toggle : {acViewDesc, acViewLegend, acCloseOnSave}) {
        toggle->setCheckable(true);
        // The two view toggles start checked and close-on-save starts unchecked. The state is set
        // before the signals are connected below, so setting it does not call setVisible.
        toggle->setChecked(toggle != acCloseOnSave);
    }
    connect(acViewDesc, &QAction::toggled, reDesc, &QWidget::setVisible);
    connect(acViewLegend, &QAction::toggled, paLegend, &QWidget::setVisible);
    acCheckTrue = make("acCheckTrue", "Vydelit' vse");
    acCheckFalse = make("acCheckFalse", "Snjat' vydelenie");
    acCheckInvert = make("acCheckInvert", "Obratit' vydelenie");
    const std::pair<QAction *, const char *> bulk[] = {{acCheckTrue, "1"}, {acCheckFalse, "0"}, {acCheckInvert, "-1"}};
    // The init capture copies value because a structured binding cannot be captured directly by a
    // lambda in C++17.
    for (const auto &[action, value] : bulk)
        connect(action, &QAction::triggered, this, [this, value = value] { guarded([this, value] { BulkChange(QLatin1String(value)); }); });
    barView = new QToolBar(QStringLiteral("Vizualizatsija"), this);
    barView->setObjectName(QStringLiteral("barView"));
    barView->addAction(acViewDesc);
    dxbarInspStyle = new InspectorStyleBox(dxinspArea, barView);
    barView->addWidget(dxbarInspStyle);
    barView->addActions({acViewLegend, acCloseOnSave});
    bEdit = new QToolBar(QStringLiteral("Redaktirovanie"), this);
    bEdit->setObjectName(QStringLiteral("bEdit"));
    bEdit->addActions({acCheckTrue, acCheckFalse, acCheckInvert});
    auto *bars = new QWidget(this);
    auto *row = new QHBoxLayout(bars);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(barView);
    row->addWidget(bEdit);
    row->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bars);
    OkBtn->setText(QStringLiteral("Primenit'"));
    // Apply stays disabled until FileChanged has written something.
    OkBtn->setEnabled(false);
    CancelBtn->setText(QStringLiteral("Otmenit'"));
}

void TfmBuildBodyEdit::FormShow()
{
    if (!IsConfigMode()) {
        // Plain mode has no configuration to write to, so the editing controls go. This runs
        // before the base FormShow, and the edit bar's visibility is noted before hiding so that
        // FormHide can put it back.
        ViewOnly = true;
        acCloseOnSave->setVisible(false);
        gbSynch->hide();
        m_editBarVisible = bEdit->isVisible();
        bEdit->hide();
    }
    TKivDlgBaseForm::FormShow();
    BuildTree();
    TranslateServiceBars(this);
}

// The layout is saved with the edit bar as it was before plain mode hid it.
void TfmBuildBodyEdit::FormHide()
{
    if (!IsConfigMode())
        bEdit->setVisible(m_editBarVisible);
    TKivDlgBaseForm::FormHide();
}

// Runs a routine of the form's schema on the form's own session, so its writes belong to the
// transaction that OkBtnClick commits and reject undoes.
QVariant TfmBuildBodyEdit::call(const QString &routine, const QVariantMap &args)
{
    return db::StoredProc::call(*FormSession(), FormShema() + QLatin1Char('.') + routine, args);
}

// Loads the whole tree in one go. If the build and version are not found, the tree and the
// inspector stay empty and the window title is left as it was.
void TfmBuildBodyEdit::BuildTree()
{
    tvTree->clear();
    dxinspArea->clearRows();
    m_backRowIndex = 0;
    auto header = openQuery(FormSession(), FormShema(),
                            "SELECT AppBuildID, AppBuildName, AppBuildDesc, AppName, AppVersion FROM &shema.v_AppBuild "
                            "WHERE AppBuildID = :B AND AppVerID = :V",
                            {{QStringLiteral("B"), BuildId}, {QStringLiteral("V"), AppVerId}});
    if (header->isEmpty())
        return;
    const QString name = header->value(QStringLiteral("APPBUILDNAME")).toString();
    auto *root = new TTreeNode(tvTree, std::make_unique<TTreeItem>(BuildId, name, header->value(QStringLiteral("APPBUILDDESC")).toString(),
                                                                  tikBuild, 0, 0));
    // Appends to the existing title instead of replacing it, so the prefix set by ShowBuildBody
    // stays: configuration 5 gives "Конфигурация № 5 - " followed by the application and its
    // version.
    setWindowTitle(windowTitle()
                   + rtl::format(tr_(u"Приложение \"%s\" версии %s"),
                                 {header->value(QStringLiteral("APPNAME")).toString(),
                                  header->value(QStringLiteral("APPVERSION")).toString()}));
    KeepFormCaption();
    // The ids 1 and 2 of the two fixed branches are not database keys. OpenRow compares the tag
    // with 1 to tell parameters from files, so they must change together with it.
    auto *params = new TTreeNode(root, std::make_unique<TTreeItem>(1, tr_(u"Параметры"), tr_(u"Параметры релиза ПО"),
                                                                  tikBuildSections, 0, 0));
    auto *files = new TTreeNode(root, std::make_unique<TTreeItem>(2, tr_(u"Файлы"), tr_(u"Файлы релиза ПО"),
                                                                 tikBuildGroups, 0, 0));
    fillChildren(params, true, -1);
    fillChildren(files, false, -1);
    root->setExpanded(true);
    tvTree->setFocus();
    // Selecting fires NodeSelected, which lists the children of the node. It therefore comes last,
    // once fillChildren has attached them.
    tvTree->setCurrentItem(params);
}

// Adds the children of one parent and descends into each of them; -1 asks for the top level,
// matching the COALESCE in the queries. A child reported as empty is skipped before the descent,
// so its whole subtree is left out without being queried.
void TfmBuildBodyEdit::fillChildren(QTreeWidgetItem *parent, bool sections, int parentId)
{
    const NodeSource &source = sections ? s_sections : s_groups;
    const QVariantMap key{{QStringLiteral("B"), BuildId}, {QStringLiteral("V"), AppVerId}, {QStringLiteral("P"), parentId}};
    struct Child
    {
        int id;
        QString name, desc;
        quint8 synch;
    };
    // The rows are copied out first, so the routine calls and the nested queries below do not run
    // on the same session in the middle of fetching this result.
    QList<Child> children;
    auto query = openQuery(FormSession(), FormShema(), source.sql, key);
    for (query->first(); !query->isEof(); query->next())
        children.append({query->value(QStringLiteral("ID")).toInt(), query->value(QStringLiteral("NAME")).toString(),
                         query->value(QStringLiteral("DESCR")).toString(), quint8(query->value(QStringLiteral("SYNCH")).toInt())});
    for (const Child &child : children) {
        const QVariant notEmpty = call(QLatin1String(source.notEmpty),
                                       {{QStringLiteral("ABUILD"), BuildId},
                                        {QStringLiteral("AVER"), AppVerId},
                                        {QLatin1String(source.argument), child.id}});
        if (notEmpty.toInt() != 1)
            continue;
        auto *node = new TTreeNode(parent, std::make_unique<TTreeItem>(child.id, child.name, child.desc, source.kind, 0,
                                                                      child.synch));
        fillChildren(node, sections, child.id);
    }
}

QString TfmBuildBodyEdit::PathOf(const QTreeWidgetItem *Node)
{
    return BodyTree::pathOf(Node);
}

QTreeWidgetItem *TfmBuildBodyEdit::FindNode(quint8 Kind, int Id) const
{
    return BodyTree::findNode(tvTree, Id, Kind);
}

const TTreeItem *TfmBuildBodyEdit::selectedItem() const
{
    return TTreeNode::ItemOf(tvTree->currentItem());
}

// The inspector is cleared before the item is checked, so losing the current item, as when the
// tree is emptied, leaves no rows behind that refer to nodes already gone.
void TfmBuildBodyEdit::NodeSelected(QTreeWidgetItem *Node)
{
    dxinspArea->clearRows();
    const TTreeItem *item = TTreeNode::ItemOf(Node);
    if (!item)
        return;
    if (reDesc->isVisible())
        reDesc->setPlainText(item->Desc);
    FillInspector(Node);
    statbarPathTree->setText(PathOf(Node));
    statbarPathTree->setToolTip(statbarPathTree->text());
}

// Row order is fixed: the back row, then the node's own parameters or files, then its child nodes.
// GoBack depends on the back row being at index 0. The build node is the root and has no parent,
// hence no back row.
void TfmBuildBodyEdit::FillInspector(QTreeWidgetItem *Node)
{
    const TTreeItem &item = *TTreeNode::ItemOf(Node);
    if (item.Kind != tikBuild) {
        auto *back = addRow<TConfBack>(dxinspArea, 0, Node->parent()->text(0), tr_(u"Перейти на уровень выше"));
        back->BackNode = Node->parent();
    }
    if (item.Kind == tikSection)
        addParamRows(item);
    else if (item.Kind == tikFileGroup)
        addFileRows(item);
    for (int i = 0; i < Node->childCount(); ++i) {
        const TTreeItem *child = TTreeNode::ItemOf(Node->child(i));
        // The row type records what kind of node the row leads to, and OpenRow picks the node kind
        // from that type. The remaining case covers the files branch and file groups, whose
        // children are groups.
        if (item.Kind == tikBuild)
            addRow<TConfBuild>(dxinspArea, child->Id, child->Name, child->Desc);
        else if (item.Kind == tikSection || item.Kind == tikBuildSections)
            addRow<TConfSection>(dxinspArea, child->Id, child->Name, child->Desc);
        else
            addRow<TConfGroup>(dxinspArea, child->Id, child->Name, child->Desc);
    }
    setHeaders(item.Kind, item.Synch);
}

void TfmBuildBodyEdit::addParamRows(const TTreeItem &section)
{
    auto query = openQuery(FormSession(), FormShema(),
                           "SELECT AppBuildParamID, AppBuildParamName, AppBuildParamDesc, AppBuildParamValue, BaseType "
                           "FROM &shema.v_AppBuildSecParams WHERE AppBuildID = :B AND AppVerID = :V "
                           "AND AppBuildSectionID = :S ORDER BY AppBuildParamOrder",
                           {{QStringLiteral("B"), BuildId}, {QStringLiteral("V"), AppVerId}, {QStringLiteral("S"), section.Id}});
    for (query->first(); !query->isEof(); query->next()) {
        const int id = query->value(QStringLiteral("APPBUILDPARAMID")).toInt();
        const QString name = query->value(QStringLiteral("APPBUILDPARAMNAME")).toString();
        const QString desc = query->value(QStringLiteral("APPBUILDPARAMDESC")).toString();
        const QString value = query->value(QStringLiteral("APPBUILDPARAMVALUE")).toString();
        InspectorRow *row = nullptr;
        if (query->value(QStringLiteral("BASETYPE")).toInt() == kBaseTypeBool) {
            row = addRow<TConfCheck>(dxinspArea, id, name, desc);
        } else {
            auto *text = addRow<TConfText>(dxinspArea, id, name, desc);
            // One line plus one for each carriage return, so "a\r\nb" gets 2 lines and a value
            // without breaks gets 1.
            text->SetLineCount(1 + int(value.count(QLatin1Char('\r'))));
            row = text;
        }
        row->setText(value);
        // Parameters are for viewing in both modes; only file rows can become editable.
        row->setReadOnly(true);
    }
}

void TfmBuildBodyEdit::addFileRows(const TTreeItem &group)
{
    auto query = openQuery(FormSession(), FormShema(),
                           "SELECT AppBuildFileID, AppBuildFileName, AppBuildFileDesc FROM &shema.v_AppBuildGroupFiles "
                           "WHERE AppBuildID = :B AND AppVerID = :V AND AppBuildGroupID = :G "
                           "ORDER BY AppBuildFileSeq, AppBuildFileName",
                           {{QStringLiteral("B"), BuildId}, {QStringLiteral("V"), AppVerId}, {QStringLiteral("G"), group.Id}});
    for (query->first(); !query->isEof(); query->next()) {
        const int id = query->value(QStringLiteral("APPBUILDFILEID")).toInt();
        auto *row = addRow<TConfCheck>(dxinspArea, id, query->value(QStringLiteral("APPBUILDFILENAME")).toString(),
                                       query->value(QStringLiteral("APPBUILDFILEDESC")).toString());
        // With a configuration the stored choice is asked for file by file. Without one there is
        // no choice to read, and each file shows as checked.
        row->setText(IsConfigMode() ? call(QStringLiteral("pck_TerminalConfig.f_GetAppBuildFileValue"),
                                           {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("AFILE"), id}})
                                          .toString()
                                    : QStringLiteral("1"));
        // Synch 2 marks a group whose files cannot be set here, even with a configuration;
        // setHeaders disables the bulk actions for it as well.
        row->setReadOnly(!IsConfigMode() || group.Synch == 2);
    }
}

// Adjusts the column captions and the bulk actions to the selected node. With Synch 0 all three
// actions are on. With Synch 1 the files change together, so check all and uncheck all stay on but
// invert is off, since it works out a separate target for each row. With Synch 2, or outside a
// file group, all are off.
void TfmBuildBodyEdit::setHeaders(quint8 Kind, quint8 Synch)
{
    laHeader_Name->setText(Kind == tikSection ? tr_(u"Название параметра") : Kind == tikFileGroup ? tr_(u"Название файла") : QString());
    laHeader_Value->setText(Kind == tikSection ? tr_(u"Значение параметра") : Kind == tikFileGroup ? tr_(u"Выгружать") : QString());
    laHeader_Name->adjustSize();
    laHeader_Value->adjustSize();
    const bool files = Kind == tikFileGroup && IsConfigMode();
    acCheckTrue->setEnabled(files && Synch != 2);
    acCheckFalse->setEnabled(files && Synch != 2);
    acCheckInvert->setEnabled(files && Synch == 0);
}

// Follows a navigation row by changing the tree selection; parameter and file rows match no case
// and do nothing. Changing the selection clears the inspector and fills it anew, so Row must not
// be used after setCurrentItem.
void TfmBuildBodyEdit::OpenRow(InspectorRow *Row)
{
    if (auto *back = dynamic_cast<TConfBack *>(Row)) {
        const int remembered = m_backRowIndex;
        tvTree->setCurrentItem(back->BackNode);
        // Must follow the selection change, because the index refers to the parent's rows, which
        // exist only after the refill.
        dxinspArea->setFocusedRow(dxinspArea->row(remembered));
        return;
    }
    // Lookup takes the kind along with the id, since sections and groups are numbered in separate
    // views and may share an id.
    QTreeWidgetItem *target = nullptr;
    if (dynamic_cast<TConfSection *>(Row))
        target = FindNode(tikSection, Row->tag());
    else if (dynamic_cast<TConfGroup *>(Row))
        target = FindNode(tikFileGroup, Row->tag());
    else if (dynamic_cast<TConfBuild *>(Row))
        target = FindNode(Row->tag() == 1 ? tikBuildSections : tikBuildGroups, Row->tag());
    if (!target)
        return;
    // Stored before the selection moves, while Row is still in the inspector; the back row uses it
    // to return focus to this position.
    m_backRowIndex = dxinspArea->indexOf(Row);
    tvTree->setCurrentItem(target);
}

void TfmBuildBodyEdit::GoBack()
{
    // Rows of type TConfBuild appear only under the root, where there is no level above.
    if (dynamic_cast<TConfBuild *>(dxinspArea->focusedRow()) || dxinspArea->rowCount() == 0)
        return;
    if (auto *back = dynamic_cast<TConfBack *>(dxinspArea->row(0)))
        OpenRow(back);
}

// Writes one file's new value, or passes the change on to the whole group. m_bulkState is 0
// outside a bulk change, 1 in a bulk change before its first write, and 2 once the group has been
// synchronised. It keeps a group with Synch 1 from calling BulkChange again for each row that
// BulkChange itself hands over.
void TfmBuildBodyEdit::FileChanged(InspectorRow *Row, const QString &Value)
{
    const TTreeItem *group = selectedItem();
    if (!group || group->Kind != tikFileGroup)
        return;
    if (group->Synch == 1 && m_bulkState == 0) {
        BulkChange(Value);
        return;
    }
    Row->setText(Value);
    // The routine gets the configuration and the file but not the new value. It should be called
    // only when the row really changes, which BulkChange ensures by comparing first.
    call(QStringLiteral("pck_TerminalConfig.p_UpdConfigBuildFile"),
         {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("AFILE"), Row->tag()}});
    // Runs once per bulk change, after the first file is written. With three files going from "0"
    // to "1", the first call moves the state from 1 to 2 and the other two only write their own
    // file.
    if (group->Synch == 1 && m_bulkState == 1) {
        m_bulkState = 2;
        call(QStringLiteral("pck_TerminalConfig.p_SynchInheritGroup"),
             {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("ABUILD"), BuildId},
              {QStringLiteral("AVER"), AppVerId}, {QStringLiteral("AGROUP"), group->Id}});
    }
    OkBtn->setEnabled(true);
}

// Applies "1", "0" or "-1" for invert to the check rows of the current node. Back and subgroup
// rows are skipped, so files of nested groups are not written from here. Rows already at their
// target cause no call, and if none differs, Apply keeps its state.
void TfmBuildBodyEdit::BulkChange(const QString &Value)
{
    m_bulkState = 1;
    for (int i = 0; i < dxinspArea->rowCount(); ++i) {
        InspectorRow *row = dxinspArea->row(i);
        if (!dynamic_cast<TConfCheck *>(row))
            continue;
        const QString target = targetOf(Value, row->text());
        if (target != row->text())
            FileChanged(row, target);
    }
    m_bulkState = 0;
}

// Cancel, Escape and the window's close button alike. Only what the viewer wrote since it
// opened (or since the last Apply) is undone: the shared session may hold deletions the
// operator was told had succeeded.
void TfmBuildBodyEdit::reject()
{
    guarded([this] { m_cancelPoint.Rollback(); });
    TKivDlgBaseForm::reject();
}

void TfmBuildBodyEdit::OkBtnClick()
{
    // Enter on a navigation row reaches Apply: it opens the row instead.
    if (dxinspArea->hasFocus()) {
        InspectorRow *row = dxinspArea->focusedRow();
        if (row && row->isCategory())
            OpenRow(row);
        return;
    }
    FormSession()->commit();
    // A commit ends the transaction and any savepoint in it, so the old cancel point is given up
    // before the form closes or a new one is taken. From the new point on, Cancel undoes only
    // later changes.
    m_cancelPoint.Ended();
    if (acCloseOnSave->isChecked()) {
        accept();
        return;
    }
    OkBtn->setEnabled(false);
    m_cancelPoint.Take(FormSession());
}

// Alt+Up goes one level up and Backspace is swallowed before the inspector sees it. Escape on a
// check row is turned into a click on Cancel, so it takes the same path through reject and its
// rollback.
bool TfmBuildBodyEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the inspector starts at its first row, with that row's description.
    if (watched == dxinspArea && event->type() == QEvent::FocusIn && dxinspArea->rowCount() > 1
        && !dxinspArea->focusedRow())
        dxinspArea->setFocusedRow(dxinspArea->row(0));
    if (watched == dxinspArea && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier)) {
            guarded([this] { GoBack(); });
            return true;
        }
        if (key->key() == Qt::Key_Backspace)
            return true;
        if (key->key() == Qt::Key_Escape && dynamic_cast<TConfCheck *>(dxinspArea->focusedRow())) {
            CancelBtn->click();
            return true;
        }
    }
    return TKivDlgBaseForm::eventFilter(watched, event);
}

// Opens the form modally; a ConfigId of -1 means the build is only viewed, and the form then keeps
// its own initial ConfigId. The result is true when the form closed through accept, which
// OkBtnClick calls only with close-on-save checked. False therefore does not prove that nothing
// was saved: an earlier Apply may have committed changes before the form was cancelled.
bool ShowBuildBody(db::Session *Session, const QString &Schema, int BuildId, int ConfigId, int AppVerId)
{
    std::unique_ptr<TfmBuildBodyEdit> form(CreateForm<TfmBuildBodyEdit>(nullptr, Schema, Session));
    // The ids have to be in place before exec, because showing the form triggers the queries that
    // use them.
    form->BuildId = BuildId;
    form->AppVerId = AppVerId;
    if (ConfigId != -1) {
        form->ConfigId = ConfigId;
        form->setWindowTitle(TranslatedOrSame(QStringLiteral("Конфигурация")) + QStringLiteral(" № %1 - ").arg(ConfigId));
        form->KeepFormCaption();
    }
    return win::Dialogs::instance().exec(form.get()) == QDialog::Accepted;
}

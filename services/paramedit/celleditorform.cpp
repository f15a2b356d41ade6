/*
 * Builds the window around a CellGrid and connects the two: the grid asks for colours and reports
 * errors, button clicks and column changes through callbacks, and the form answers with the
 * description panel, the picker and the state of its commands. A derived form reads its cells and
 * passes them to ShowCells, which fills the grid before measuring it. Edits stay in the cells
 * until accept calls WriteCells, while a nested editor reports its own writes through Saved. Grid
 * columns are one higher than the cells' columns, because grid column 0 holds the row numbers.
 */
#include "celleditorform.h"

#include "cellgrid.h"
#include "editcells.h"
#include "paramsource.h"
#include "uFormImages.h"
#include "uSelectItemVal.h"
#include "uServiceCommandImages.h"
#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QTransform>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {

constexpr int MaxColumnWidth = 175;
constexpr int MinDescHeight = 31;

QWidget *makeLegend(QWidget *parent)
{
    auto *legend = new QWidget(parent);
    legend->setObjectName(QStringLiteral("pnLegend"));
    auto *row = new QHBoxLayout(legend);
    row->setContentsMargins(4, 2, 4, 2);
    auto *sample = new QLabel(legend);
    sample->setObjectName(QStringLiteral("lbLegendSample"));
    sample->setFixedSize(24, 14);
    sample->setAutoFillBackground(true);
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, TCellEditorForm::EditedColor());
    sample->setPalette(palette);
    auto *text = new QLabel(QStringLiteral("Измененный параметр"), legend);
    text->setObjectName(QStringLiteral("lbLegendText"));
    row->addWidget(sample);
    row->addWidget(text, 1);
    return legend;
}

// A picture of the record navigation turned to point up and down: the rows' steps.
QIcon upright(const QIcon &icon)
{
    // The turn is clockwise, as y grows downwards on the screen, so an arrow pointing left ends up
    // pointing up.
    return QIcon(icon.pixmap(16, 16).transformed(QTransform().rotate(90)));
}

} // namespace

TCellEditorForm::TCellEditorForm(QWidget *parent, db::Session *session, const QString &schema)
    : TKivDlgBaseForm(parent, 0, false, schema, session)
{
    SetAplTranslation(true);
    barArray = new QToolBar(this);
    barArray->setObjectName(QStringLiteral("barArray"));
    barArray->setWindowTitle(QStringLiteral("Tablitsa"));
    Grid = new CellGrid(this);
    lbDesc = new QLabel(this);
    lbDesc->setObjectName(QStringLiteral("lbDesc"));
    lbDesc->setWordWrap(true);
    lbDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The description panel never shrinks below the height of one line and its frame.
    lbDesc->setMinimumHeight(MinDescHeight);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(Grid);
    Splitter->addWidget(lbDesc);
    Splitter->setChildrenCollapsible(false);
    Splitter->setStretchFactor(0, 1);
    pnLegend = makeLegend(this);
    // The cast is unchecked: the base form must already have made a QVBoxLayout. The three inserts
    // go ahead of whatever the base put there, and only the splitter is given a stretch factor.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barArray);
    box->insertWidget(1, Splitter, 1);
    box->insertWidget(2, pnLegend);
    CreateActions();

    Grid->OnCellColor = [this](int row, int col) { return CellColor(row, col); };
    Grid->OnError = [this](const std::exception &e) { ApplicationEventsException(e); };
    Grid->OnEditButton = [this](int row, int col) { guarded([&] { EditButton(row, col); }); };
    // value() gives an empty description for a column the cells do not have, where at() would
    // fail.
    Grid->OnColumnChanged = [this](int col) {
        if (Grid->Cells() && col > 0)
            lbDesc->setText(Grid->Cells()->Columns().value(col - 1).Desc);
    };
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    // ShowCell changes the grid's items, which emits itemChanged, so the undo command follows
    // edits, toggles and picks without a call of its own.
    connect(Grid, &QTableWidget::itemChanged, this, [this] { UpdateActions(); });
}

TCellEditorForm::~TCellEditorForm() = default;

QAction *TCellEditorForm::AddAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut)
{
    auto *action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setStatusTip(Caption);
    action->setProperty("category", QStringLiteral("Array"));
    if (!Shortcut.isEmpty())
        action->setShortcut(Shortcut);
    barArray->addAction(action);
    return action;
}

void TCellEditorForm::CreateActions()
{
    acFirstRow = AddAction(QStringLiteral("acFirstRow"), QStringLiteral("Pervaja stroka"));
    acPriorRow = AddAction(QStringLiteral("acPriorRow"), QStringLiteral("Predydushhaja stroka"));
    acNextRow = AddAction(QStringLiteral("acNextRow"), QStringLiteral("Sledujushhaja stroka"));
    acLastRow = AddAction(QStringLiteral("acLastRow"), QStringLiteral("Poslednjaja stroka"));
    acFirstCol = AddAction(QStringLiteral("acFirstCol"), QStringLiteral("Pervyj stolbets"));
    acPriorCol = AddAction(QStringLiteral("acPriorCol"), QStringLiteral("Predydushhij stolbets"));
    acNextCol = AddAction(QStringLiteral("acNextCol"), QStringLiteral("Sledujushhij stolbets"));
    acLastCol = AddAction(QStringLiteral("acLastCol"), QStringLiteral("Poslednij stolbets"));
    acIns = AddAction(QStringLiteral("acIns"), QStringLiteral("Vstavit' stroku"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    acDel = AddAction(QStringLiteral("acDel"), QStringLiteral("Udalit' stroku"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acUnDo = AddAction(QStringLiteral("acUnDo"), QStringLiteral("Vernut' nachal'noe znachenie"));
    acViewDesc = AddAction(QStringLiteral("acViewDesc"), QStringLiteral("Opisanie stolbtsa"));
    acViewLegend = AddAction(QStringLiteral("acViewLegend"), QStringLiteral("Legenda"));
    acViewDesc->setCheckable(true);
    acViewDesc->setChecked(true);
    acViewLegend->setCheckable(true);
    // The bar shows pictures, each command's caption as its hint: the record navigation's
    // for the columns, turned upright for the rows.
    for (const auto &[row, col, image] : {std::tuple{acFirstRow, acFirstCol, 3}, std::tuple{acPriorRow, acPriorCol, 4},
                                          std::tuple{acNextRow, acNextCol, 5}, std::tuple{acLastRow, acLastCol, 6}}) {
        col->setIcon(FormBaseImage(image));
        row->setIcon(upright(FormBaseImage(image)));
    }
    SetServiceCommandImages({{acIns, TServiceCommand::Add},
                             {acDel, TServiceCommand::Delete},
                             {acViewDesc, TServiceCommand::Info},
                             {acViewLegend, TServiceCommand::Legend}});
    acUnDo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ShowBarPictures(barArray);

    // target is called when the action fires, not when it is connected, so it starts from the cell
    // that is current at that moment. It may return a position outside the grid, which SelectCell
    // ignores.
    const auto go = [this](QAction *action, auto target) {
        connect(action, &QAction::triggered, this, [this, target] {
            const auto [row, col] = target();
            SelectCell(row, col);
        });
    };
    go(acFirstRow, [this] { return std::pair{0, Grid->currentColumn()}; });
    go(acPriorRow, [this] { return std::pair{Grid->currentRow() - 1, Grid->currentColumn()}; });
    go(acNextRow, [this] { return std::pair{Grid->currentRow() + 1, Grid->currentColumn()}; });
    go(acLastRow, [this] { return std::pair{Grid->rowCount() - 1, Grid->currentColumn()}; });
    go(acFirstCol, [this] { return std::pair{Grid->currentRow(), 1}; });
    go(acPriorCol, [this] { return std::pair{Grid->currentRow(), Grid->currentColumn() - 1}; });
    go(acNextCol, [this] { return std::pair{Grid->currentRow(), Grid->currentColumn() + 1}; });
    go(acLastCol, [this] { return std::pair{Grid->currentRow(), Grid->columnCount() - 1}; });
    connect(acUnDo, &QAction::triggered, this, [this] {
        Grid->Undo(Grid->currentRow(), Grid->currentColumn());
        UpdateActions();
    });
    connect(acViewDesc, &QAction::toggled, lbDesc, &QWidget::setVisible);
    connect(acViewLegend, &QAction::toggled, pnLegend, &QWidget::setVisible);
}

void TCellEditorForm::SelectCell(int Row, int Col)
{
    // Column 0 is refused along with positions outside the grid: a step left from column 1 asks
    // for 0 and the selection stays put.
    if (Row >= 0 && Row < Grid->rowCount() && Col >= 1 && Col < Grid->columnCount())
        Grid->setCurrentCell(Row, Col);
    UpdateActions();
}

void TCellEditorForm::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
}

void TCellEditorForm::FormShow()
{
    TKivDlgBaseForm::FormShow();
    DropMissingTranslationMark();
    // The panel is set directly as well as through the action. setChecked emits toggled only on a
    // change, so for a single edit, where the action is already unchecked, nothing else would hide
    // the legend.
    pnLegend->setVisible(IsGroupMode());
    acViewLegend->setChecked(IsGroupMode());
}

void TCellEditorForm::changeEvent(QEvent *e)
{
    TKivDlgBaseForm::changeEvent(e);
    // The mark is looked for again here, so a caption that gets it after FormShow also loses it.
    if (e->type() == QEvent::ActivationChange)
        DropMissingTranslationMark();
}

// The translation module marks a caption it has no translation for with a leading "?".
void TCellEditorForm::DropMissingTranslationMark()
{
    const QString caption = windowTitle();
    if (caption.startsWith(QLatin1Char('?')))
        setWindowTitle(caption.mid(1));
}

// Cells must not be null and must outlive its use by the grid, which keeps the pointer and reads
// through it on every paint and edit. The column widths come after SetCells because they are
// measured from the texts of the grid's items.
void TCellEditorForm::ShowCells(TEditCells *Cells)
{
    const ParamSource source(FormSession(), FormShema());
    // The lambda holds its own copy of source, since the grid asks for definitions long after this
    // method has returned.
    Grid->SetCells(Cells, [source](qint64 id) { return source.definitions(id); });
    Grid->SetReadOnly(ReadOnly);
    OkBtn->setEnabled(!ReadOnly);
    SetColumnWidths();
    // Set here as well as through OnColumnChanged, because a table without rows gets no current
    // cell and would show no description.
    if (Cells->ColumnCount() > 0)
        lbDesc->setText(Cells->Columns().constFirst().Desc);
    if (Grid->rowCount() > 0 && Grid->columnCount() > 1)
        Grid->setCurrentCell(0, 1);
    UpdateActions();
}

void TCellEditorForm::SetColumnWidths()
{
    // pointSize is -1 for a font sized in pixels, and qMax keeps the widths positive.
    const int fontSize = qMax(1, Grid->font().pointSize());
    const int digits = int(QString::number(Grid->rowCount()).size());
    // With font size 8, up to 9 rows give 32 pixels, 10 to 99 rows also 2 * 8 * 2 = 32, and 100
    // rows 48.
    Grid->setColumnWidth(0, digits == 1 ? fontSize * 4 : digits * fontSize * 2);
    const QFontMetrics metrics = Grid->horizontalHeader()->fontMetrics();
    for (int c = 1; c < Grid->columnCount(); ++c) {
        const QString caption = Grid->horizontalHeaderItem(c) ? Grid->horizontalHeaderItem(c)->text() : QString();
        // The header's own margins may take more than the letter's room.
        const int byCaption = qMax(metrics.horizontalAdvance(caption + QLatin1Char('W')) + 2,
                                   Grid->horizontalHeader()->sectionSizeHint(c));
        // At font size 8 a text of 10 characters asks for 104 pixels. One of 20 asks for 208 and
        // is cut to MaxColumnWidth, as a long caption is too.
        const int byText = int(std::lround(Grid->LongestText(c) * fontSize * 1.3));
        Grid->setColumnWidth(c, qMin(MaxColumnWidth, qMax(byCaption, byText)));
    }
}

QColor TCellEditorForm::CellColor(int Row, int Col) const
{
    if (IsGroupMode() && Grid->Cells() && Grid->Cells()->Cell(Row, Col - 1).Edited)
        return EditedColor();
    // An invalid colour tells the grid's delegate to leave the background alone.
    return {};
}

void TCellEditorForm::UpdateActions()
{
    const int rows = Grid->rowCount();
    const int cols = Grid->columnCount();
    const int row = Grid->currentRow();
    const int col = Grid->currentColumn();
    const bool manyRows = rows >= 3;
    acFirstRow->setEnabled(manyRows && row != 0);
    acPriorRow->setEnabled(manyRows && row != 0);
    acNextRow->setEnabled(manyRows && row != rows - 1);
    acLastRow->setEnabled(manyRows && row != rows - 1);
    // The leftmost and rightmost columns in view, the row numbers not counted.
    const int left = qMax(1, Grid->columnAt(0));
    int right = Grid->columnAt(Grid->viewport()->width() - 1);
    // columnAt gives -1 when the columns end before the right edge, which means that the last
    // column is in view.
    if (right < 0)
        right = cols - 1;
    // cols includes the row numbers, so 3 means two data columns. A column command also needs its
    // end of the table to be out of view: with five columns that all fit, left is 1 and right is
    // 4, and all four are disabled.
    const bool manyCols = cols >= 3;
    acFirstCol->setEnabled(manyCols && col != 1 && left != 1);
    acPriorCol->setEnabled(manyCols && col != 1 && left != 1);
    acNextCol->setEnabled(manyCols && col != cols - 1 && right != cols - 1);
    acLastCol->setEnabled(manyCols && col != cols - 1 && right != cols - 1);
    acUnDo->setEnabled(!ReadOnly && Grid->CanUndo(row, col));
}

void TCellEditorForm::PickItem(int Row, int Col)
{
    const TEditCell &cell = Grid->Cells()->Cell(Row, Col - 1);
    const TRecCellDefine define = Grid->Define(Row, Col);
    // The picker gets the limits worked out from both the cell's own limits and its definition's
    // rules.
    TRecMinMaxVar limits;
    GetDefinitionLimits(define.Limits, define.Defs, limits);
    QString name;
    QString index;
    const QString caption = Grid->horizontalHeaderItem(Col)->text();
    if (!TfmSelectItemVal::Choose(this, FormShema(), FormSession(), qint32(cell.ParamTypeId), VersionId, caption,
                                  cell.Text, limits, name, index))
        return;
    // Picking the same name again changes nothing in a single edit. In a group edit it still
    // counts, because SetPicked flags the cell as edited even when its text stays the same.
    if (name != cell.Text || IsGroupMode())
        Grid->SetPicked(Row, Col, name, index);
    UpdateActions();
}

// Call this before RunNested, since the inputs must be set before exec(). ParamId is not among the
// values copied, so the nested editor keeps its own.
void TCellEditorForm::PlaceNested(TCellEditorForm *Nested, const QString &Caption) const
{
    Nested->GroupIds = GroupIds;
    Nested->VersionId = VersionId;
    Nested->TemplateId = TemplateId;
    Nested->ConfigId = ConfigId;
    Nested->ReadOnly = ReadOnly;
    Nested->ConfigMode = ConfigMode;
    Nested->KeepFormCaption();
    Nested->setWindowTitle(Caption);
    Nested->move(pos() + QPoint(30, 30));
}

void TCellEditorForm::RunNested(TCellEditorForm *Nested, int Row, int Col)
{
    win::Dialogs::instance().exec(Nested);
    if (Nested->Saved) {
        // Saved is raised at once rather than on OK, because the nested editor has already written
        // its data by then.
        Saved = true;
        Grid->SetEdited(Row, Col);
    }
}

void TCellEditorForm::accept()
{
    guarded([this] {
        if (ReadOnly)
            return;
        // An exception from WriteCells skips the base accept, which is what closes the window, and
        // guarded receives it. Writing must therefore stay ahead of closing.
        WriteCells();
        TKivDlgBaseForm::accept();
    });
}

QList<qint64> TCellEditorForm::GroupTargets() const
{
    QList<qint64> ids;
    // Widens the ids from int to qint64; the list is empty outside a group edit.
    for (int id : GroupIds)
        ids << id;
    return ids;
}

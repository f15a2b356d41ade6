#include "uTDBGridInterface_IMPL.h"

#include "uComExceptions.h"
#include "uComFunctions.h"
#include "uGridDialogsInt.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include "dataset.h"
#include "datasource.h"
#include "field.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

namespace {

// The width of the record indicator column of a grid that shows one.
constexpr int IndicatorWidth = 11;

} // namespace

bool TDBGridIntObj::IsDataGrid(const QWidget *Grid)
{
    return qobject_cast<const TPlusDBGridCustom *>(Grid) != nullptr;
}

TDBGridIntObj::TDBGridIntObj(QWidget *Grid)
    : TGridInterfaced(Grid)
    , m_grid(qobject_cast<TPlusDBGridCustom *>(Grid))
{
    if (!m_grid)
        throw Exception(QStringLiteral("Invalid class typecast"));
    m_dataSource = m_grid->DataSource();
    m_dataSet = m_dataSource ? m_dataSource->dataSet() : nullptr;
    m_windowProc = [this](QEvent *e) { NewWindowProc(e); };
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    for (QScrollBar *bar : {m_grid->verticalScrollBar(), m_grid->horizontalScrollBar()}) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            HideChildControls();
            QTimer::singleShot(0, this, &TDBGridIntObj::ShowChildControls);
        });
    }
}

TDBGridIntObj::~TDBGridIntObj()
{
    if (m_grid) {
        m_grid->removeEventFilter(this);
        m_grid->viewport()->removeEventFilter(this);
    }
}

bool TDBGridIntObj::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_grid)
        return false;
    if (watched == m_grid.data()) {
        if (m_windowProc)
            m_windowProc(event);
        if (event->type() == QEvent::Resize && m_onResize)
            m_onResize(m_grid);
    } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease && m_ownCellClick
               && m_onCellClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_grid->indexAt(mouse->position().toPoint()).isValid())
            m_onCellClick(m_grid, m_grid->SelectedField());
    }
    return false;
}

void TDBGridIntObj::NewWindowProc(QEvent *)
{
    // Qt goes on with the grid's own handling after the filter; nothing to pass on.
}

void TDBGridIntObj::HideChildControls()
{
    for (QWidget *child : m_grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == m_grid->viewport() || child->parent() != m_grid || !child->isVisible())
            continue;
        if (qobject_cast<QScrollBar *>(child) || qobject_cast<QHeaderView *>(child))
            continue;
        if (child->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        child->setVisible(false);
        m_hiddenControls.append(child);
    }
}

void TDBGridIntObj::ShowChildControls()
{
    for (const QPointer<QWidget> &child : std::as_const(m_hiddenControls))
        if (child)
            child->setVisible(true);
    m_hiddenControls.clear();
}

int TDBGridIntObj::GetColumnCount()
{
    return m_grid->ColumnsCount();
}

QString TDBGridIntObj::GetColumnTitle(int Index)
{
    return m_grid->Columns(Index)->Caption();
}

int TDBGridIntObj::GetColumnWidth(int Index)
{
    return m_grid->Columns(Index)->Width();
}

bool TDBGridIntObj::GetColumnVisible(int Index)
{
    return m_grid->Columns(Index)->Visible();
}

db::Field *TDBGridIntObj::GetColumnField(int Index)
{
    db::DataSet *dataSet = GetDataSet();
    if (!dataSet)
        return nullptr;
    TPlusDBColumn *column = m_grid->Columns(Index);
    if (dataSet->isActive())
        return column->Field();
    return dataSet->findField(column->FieldName());
}

TDBGridOptionBits TDBGridIntObj::GetOptions()
{
    return m_grid->Options().toInt();
}

void TDBGridIntObj::SetOptions(TDBGridOptionBits Value)
{
    m_grid->setOptions(TDBGridOptions::fromInt(Value));
}

void TDBGridIntObj::SetOnDrawCheck(TDrawCheckEvent Value)
{
    m_onDrawCheck = std::move(Value);
    if (m_grid->OnDrawColumnCell && !m_ownDrawing)
        return;
    m_ownDrawing = true;
    m_grid->OnDrawColumnCell = [this](QObject *, TGridCanvas &canvas, const QRect &rect, int, TPlusDBColumn *column,
                                      TGridDrawState state) {
        if (!m_onDrawCheck || !column)
            return;
        // A False answer leaves the cell as the grid painted it.
        m_onDrawCheck(m_grid, canvas.painter, column->Field(), rect, state.toInt());
    };
}

QFont *TDBGridIntObj::GetFont()
{
    // The grid's font as a setting the caller may read; widgets hand out copies only.
    static thread_local QFont font;
    font = m_grid->font();
    return &font;
}

void TDBGridIntObj::SetOnCellClick(TCellClickEvent Value)
{
    m_onCellClick = std::move(Value);
    m_ownCellClick = true;
}

TKeyEvent TDBGridIntObj::GetOnKeyDown()
{
    return m_grid->OnKeyDown;
}

void TDBGridIntObj::SetOnKeyDown(TKeyEvent Value)
{
    m_grid->OnKeyDown = std::move(Value);
}

db::DataSet *TDBGridIntObj::GetDataSet()
{
    db::DataSource *source = m_grid->DataSource();
    if (source && source->dataSet())
        return source->dataSet();
    return m_dataSet;
}

QWidget *TDBGridIntObj::GetGrid()
{
    return m_grid;
}

bool TDBGridIntObj::IsCheckFieldVisible()
{
    db::DataSet *dataSet = GetDataSet();
    db::Field *field = dataSet ? dataSet->findField(m_checkFieldName) : nullptr;
    return field && field->isVisible();
}

bool TDBGridIntObj::GetCheckValue()
{
    db::DataSet *dataSet = GetDataSet();
    return dataSet && fGetCheckFldValue(dataSet->fieldByName(m_checkFieldName));
}

void TDBGridIntObj::SetCheckValue(bool Value)
{
    db::DataSet *dataSet = GetDataSet();
    if (!dataSet)
        return;
    db::Field *field = dataSet->fieldByName(m_checkFieldName);
    const db::DataSetState state = dataSet->state();
    const bool opened = state != db::DataSetState::Edit && state != db::DataSetState::Insert;
    if (opened)
        dataSet->edit();
    fSetCheckFldValue(field, Value);
    if (opened)
        dataSet->post();
}

void TDBGridIntObj::runSelect(int mode)
{
    fRunSelectGrid(this, mode, QStringLiteral("RCHECK"), true);
}

void TDBGridIntObj::runMySelect(int mode, const TNotifyEvent &markProc, const TNotifyEvent &moveProc)
{
    fRunMySelect(m_dataSet, mode, markProc, moveProc, QStringLiteral("RCHECK"), true);
}

void TDBGridIntObj::SelectAll() { runSelect(0); }
void TDBGridIntObj::UnselectAll() { runSelect(1); }
void TDBGridIntObj::InvertSelection() { runSelect(3); }
void TDBGridIntObj::SelectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) { runMySelect(0, MarkProc, MoveProc); }
void TDBGridIntObj::UnselectAllEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc) { runMySelect(1, MarkProc, MoveProc); }
void TDBGridIntObj::InvertSelectionEx(TNotifyEvent MarkProc, TNotifyEvent MoveProc)
{
    runMySelect(3, MarkProc, MoveProc);
}

db::DataSource *TDBGridIntObj::GetDataSource()
{
    db::DataSource *source = m_grid->DataSource();
    return source ? source : m_dataSource;
}

void TDBGridIntObj::SetDataSource(db::DataSource *Value)
{
    if (m_onChangeDataSource && Value != m_grid->DataSource())
        m_onChangeDataSource(this, Value);
    m_grid->setDataSource(Value);
    SetDataSet(Value ? Value->dataSet() : nullptr);
}

void TDBGridIntObj::SetDataSet(db::DataSet *Value)
{
    if (m_onChangeDataSet && Value != m_dataSet)
        m_onChangeDataSet(this, Value);
    m_dataSet = Value;
    if (db::DataSource *source = m_grid->DataSource())
        source->setDataSet(Value);
}

void TDBGridIntObj::StretchLastColumn(int MinWidth)
{
    StretchColumn(GetColumnCount() - 1, MinWidth);
}

void TDBGridIntObj::StretchColumn(int Index, int MinWidth)
{
    const int count = GetColumnCount();
    if (Index < 0 || count < Index + 1)
        return;
    int others = 0;
    for (int i = 0; i < count; ++i)
        others += m_grid->Columns(i)->Width();
    others -= m_grid->Columns(Index)->Width();
    if (m_grid->Options().testFlag(DBGridOption::dgIndicator))
        others += IndicatorWidth;
    int clientWidth = m_grid->contentsRect().width();
    if (m_grid->verticalScrollBar()->isVisible())
        clientWidth -= m_grid->verticalScrollBar()->width();
    const int width = clientWidth - others - count - 1;
    if (width >= MinWidth && width >= ColumnMinVariableWidth)
        m_grid->Columns(Index)->setWidth(width);
}

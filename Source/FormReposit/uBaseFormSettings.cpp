/*
 * Shows a small button in a grid's bottom-right corner while the grid's query is open with a
 * non-empty SQL filter. An indicator hooks the grid interface's data set change event, and on the
 * current data set it replaces the after-open and after-close handlers with its own, which also
 * call the saved ones. Opening re-evaluates the filter and closing hides the button. A click
 * focuses the grid and triggers the form's filter action. Hooks are given back when the data set
 * changes or the indicator is destroyed.
 */
#include "uBaseFormSettings.h"

#include "uBaseForm.h"
#include "uComExceptions.h"
#include "uOraQuery.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtWidgets/QToolButton>

namespace {

constexpr int ButtonSize = 24;

// Owns the indicator button while it is off the grid, and keeps it in the grid's
// bottom-right corner while it is on it.
class IndicatorHolder : public QWidget
{
public:
    // Returning false lets the grid still process its own resize. The parent check skips a button
    // that is currently parked in the holder.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && button && button->parent() == watched)
            place(button, static_cast<QWidget *>(watched));
        return false;
    }

    static void place(QToolButton *button, const QWidget *grid)
    {
        // A client area of 300 by 200 puts the 24-pixel button at 276, 176.
        const QRect client = grid->contentsRect();
        button->setGeometry(client.width() - ButtonSize, client.height() - ButtonSize, ButtonSize, ButtonSize);
    }

    QPointer<QToolButton> button;
};

} // namespace

TDBGridOfQuery::TDBGridOfQuery(TBaseForm *AOwner, IDBGrid *Grid)
    : m_form(AOwner)
    , m_grid(Grid)
{
    Assert(AOwner != nullptr, QStringLiteral("constructor TDBGridOfQuery.Create: AOwner = nil"));
    Assert(Grid != nullptr, QStringLiteral("constructor TDBGridOfQuery.Create: Grig = nil"));
    m_gridWidget = Grid->GetGrid();
    auto holder = std::make_unique<IndicatorHolder>();
    m_button = new QToolButton(holder.get());
    m_button->setObjectName((m_gridWidget ? m_gridWidget->objectName() : QString())
                            + QStringLiteral("_SQLFilterButton"));
    m_button->setFixedSize(ButtonSize, ButtonSize);
    m_button->setAutoRaise(true);
    holder->button = m_button;
    if (m_gridWidget)
        m_gridWidget->installEventFilter(holder.get());
    m_holder = std::move(holder);
    m_prevChangeDataSet = Grid->GetOnChangeDataSet();
    Grid->SetOnChangeDataSet([this](IDBGrid *sender, db::DataSet *dataSet) { ChangeDataSet(sender, dataSet); });
    // The change event reports later changes only, so the data set already attached is hooked here
    // by hand.
    ChangeDataSet(Grid, Grid->GetDataSet());
}

TDBGridOfQuery::~TDBGridOfQuery()
{
    if (m_gridWidget)
        m_grid->SetOnChangeDataSet(m_prevChangeDataSet);
    // The installed handlers capture this object, so they must be off the data set before it goes.
    unwatch();
    // The button may sit on the grid: it goes with the holder, not with the grid.
    delete m_button.data();
}

QToolButton *TDBGridOfQuery::Button() const
{
    return m_button.data();
}

bool TDBGridOfQuery::IsButtonShown() const
{
    return m_button && m_gridWidget && m_button->parent() == m_gridWidget && !m_button->isHidden();
}

void TDBGridOfQuery::unwatch()
{
    // A query that died first has no handlers left to give back.
    if (!m_watched || (m_watchedIsObject && !m_watchedObject)) {
        m_watched = nullptr;
        return;
    }
    m_watched->setAfterOpen(m_prevAfterOpen);
    m_watched->setAfterClose(m_prevAfterClose);
    m_prevAfterOpen = nullptr;
    m_prevAfterClose = nullptr;
    m_watched = nullptr;
}

void TDBGridOfQuery::ChangeDataSet(IDBGrid *, db::DataSet *NewDataset)
{
    unwatch();
    m_watched = NewDataset;
    if (!m_watched)
        return;
    // Remembers whether the data set is a QObject at all: only then does a null object pointer in
    // unwatch mean that it has died.
    m_watchedObject = dynamic_cast<QObject *>(m_watched);
    m_watchedIsObject = m_watchedObject != nullptr;
    m_prevAfterOpen = m_watched->afterOpen();
    m_prevAfterClose = m_watched->afterClose();
    m_watched->setAfterOpen([this](db::DataSet &dataSet) { QueryAfterOpen(dataSet); });
    m_watched->setAfterClose([this](db::DataSet &dataSet) { QueryAfterClose(dataSet); });
}

void TDBGridOfQuery::QueryAfterOpen(db::DataSet &DataSet)
{
    if (m_prevAfterOpen)
        m_prevAfterOpen(DataSet);
    UpdateButton();
}

void TDBGridOfQuery::QueryAfterClose(db::DataSet &DataSet)
{
    // The button goes first, so the saved handler runs with the indicator already off the grid.
    HideButton();
    if (m_prevAfterClose)
        m_prevAfterClose(DataSet);
}

void TDBGridOfQuery::UpdateButton()
{
    // With no data set, or one that is not a TOraQuery, the cast gives null and the button is
    // hidden.
    const auto *query = dynamic_cast<const TOraQuery *>(m_watched);
    if (query && !query->filterSql().isEmpty())
        ShowButton();
    else
        HideButton();
}

void TDBGridOfQuery::ShowButton()
{
    if (!m_button || !m_gridWidget)
        return;
    QString hint = QStringLiteral(" \"") + m_gridWidget->toolTip() + QLatin1Char('"');
    const QAction *filter = m_form ? m_form->pFilter : nullptr;
    if (filter) {
        hint += QLatin1Char(' ') + filter->toolTip();
        if (filter->icon().isNull())
            m_button->setText(QStringLiteral("F"));
        else
            m_button->setIcon(filter->icon());
    }
    m_button->setToolTip(hint);
    m_button->setParent(m_gridWidget);
    IndicatorHolder::place(m_button, m_gridWidget);
    // Each reopening of a filtered query comes through here again; without dropping the old
    // connection one click would trigger the filter several times.
    QObject::disconnect(m_click);
    m_click = QObject::connect(m_button, &QToolButton::clicked, m_button, [this] { ButtonClick(); });
    // Changing the parent hides a widget in Qt, so it has to be shown again explicitly.
    m_button->show();
    m_button->raise();
}

void TDBGridOfQuery::HideButton()
{
    if (!m_button)
        return;
    m_button->setIcon(QIcon());
    QObject::disconnect(m_click);
    m_button->hide();
    // Back in the holder, the button is no longer a child of the grid and survives the grid's
    // destruction.
    m_button->setParent(m_holder.get());
}

void TDBGridOfQuery::ButtonClick()
{
    QWidget *grid = m_gridWidget;
    // A grid that cannot take the focus ignores the click, so the filter action never runs for it.
    if (!grid || !grid->isEnabled() || !grid->isVisible() || grid->focusPolicy() == Qt::NoFocus)
        return;
    grid->setFocus();
    if (m_form && m_form->pFilter)
        m_form->pFilter->trigger();
}

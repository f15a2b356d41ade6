#include "uKivFormLayout.h"

#include "dataset.h"
#include "field.h"
#include "inifile.h"
#include "session.h"
#include "uColumnView.h"
#include "systemfolders.h"
#include "uComExceptions.h"
#include "uComFunctions.h"
#include "uComponentTag.h"
#include "uKivBaseUnit.h"
#include "uKivLoadSavesIni.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridCustom.h"
#include "uPlusDBGridMark.h"

#include <QtGui/QAction>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QWidget>

namespace {

constexpr int SplitTopTag = 999;
constexpr int SplitWidthTag = 888;
constexpr int KeepWidth = 10;

bool sizeable(const QWidget *form)
{
    return form->minimumSize() != form->maximumSize();
}

// Places a window's frame at Position, as its saved Left and Top mean. A window opened
// over another, or shown again, has its native window before it is mapped and does not
// know its frame yet: moving it places its client area there instead, and under a window
// manager it opened a title bar higher each time. Its native window is told the frame's
// position, and the form's size with it: a native window whose size differs from the
// form's when it is shown is given the form's geometry again, as a client area's.
void moveFrameTo(QWidget *form, const QPoint &position)
{
    form->move(position);
    if (QWindow *window = form->isWindow() ? form->windowHandle() : nullptr; window && !window->isVisible()) {
        window->resize(form->size());
        window->setFramePosition(position);
    }
}

} // namespace

TKivFormLayout::TKivFormLayout(QWidget *form)
    : m_form(form)
{
}

QList<TPlusDBGridCustom *> TKivFormLayout::grids() const
{
    QList<TPlusDBGridCustom *> out;
    for (TPlusDBGrid *grid : m_form->findChildren<TPlusDBGrid *>())
        out << grid;
    return out;
}

// Data grids of another class with a named data set: their layout is kept per data set.
QList<TPlusDBGridCustom *> TKivFormLayout::plainGrids() const
{
    QList<TPlusDBGridCustom *> out;
    for (TPlusDBGridCustom *grid : m_form->findChildren<TPlusDBGridCustom *>())
        if (!qobject_cast<TPlusDBGrid *>(grid) && grid->dataSet() && !grid->dataSet()->name().isEmpty())
            out << grid;
    return out;
}

int TKivFormLayout::columnId(TPlusDBGridCustom *grid, const QString &fieldName)
{
    QStringList &ids = m_columnIds[grid->objectName()];
    int id = int(ids.indexOf(fieldName));
    if (id < 0) {
        ids.append(fieldName);
        id = int(ids.size()) - 1;
    }
    return id;
}

void TKivFormLayout::SaveLayout(const QString &section)
{
    if (LayoutFlag)
        saveWindow(section);
    for (TPlusDBGridCustom *grid : grids())
        saveGrid(section, grid);
    for (TPlusDBGridCustom *grid : plainGrids())
        savePlainGrid(section, grid);
    saveBars(section);
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        const int tag = ComponentTag(w);
        if (tag == SplitTopTag)
            WriteSplitLen(section, w->objectName(), w->y());
        else if (tag == SplitWidthTag)
            WriteSplitLen(section, w->objectName(), w->width());
    }
}

void TKivFormLayout::RestoreLayout(const QString &section)
{
    if (LayoutFlag)
        restoreWindow(section);
    for (TPlusDBGridCustom *grid : grids())
        restoreGrid(section, grid);
    for (TPlusDBGridCustom *grid : plainGrids())
        restorePlainGrid(section, grid);
    restoreBars(section);
}

void TKivFormLayout::saveWindow(const QString &section)
{
    // Left and Top of the window's frame, Width and Height of its client area.
    const QRect g(m_form->pos(), m_form->size());
    WriteFormAlign(section, m_form->isMaximized());
    WriteFormLeft(section, g.x());
    WriteFormTop(section, g.y());
    if (sizeable(m_form)) {
        WriteFormWidth(section, g.width());
        WriteFormHeight(section, g.height());
    }
}

void TKivFormLayout::restoreWindow(const QString &section)
{
    const QRect g(m_form->pos(), m_form->size());
    const int left = ReadFormLeft(section, g.x());
    const int top = ReadFormTop(section, g.y());
    const int width = ReadFormWidth(section, g.width());
    const int height = ReadFormHeight(section, g.height());
    if (left == g.x() && top == g.y() && width == g.width() && height == g.height())
        return;
    m_windowRestored = true;
    if (ReadFormAlign(section))
        m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    if (PositionFirst)
        m_form->move(left, top);
    if (sizeable(m_form))
        m_form->resize(width, height);
    // Last: a resize would make the native window's position its client area's again.
    moveFrameTo(m_form, {left, top});
}

namespace {

constexpr int FittedRows = 12;

// The room a grid needs for its visible columns and a dozen rows, with its frame, row
// indicator and scroll bars.
QSize gridRoom(const TPlusDBGridCustom *grid)
{
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    int width = 2 * grid->frameWidth() + scrollBar + 2;
    if (grid->verticalHeader()->isVisible())
        width += grid->verticalHeader()->width();
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        if (grid->Columns(i)->Visible())
            width += grid->Columns(i)->Width();
    int height = 2 * grid->frameWidth() + scrollBar + FittedRows * grid->verticalHeader()->defaultSectionSize();
    if (grid->horizontalHeader()->isVisible())
        height += grid->horizontalHeader()->height();
    return {width, height};
}

// Grids side by side in a splitter share its width: each pane that holds grids needs what
// its widest-lacking grid lacks besides its present width (the other panes keep theirs).
// Empty when the splitter holds no grid.
QList<int> sideBySideRooms(const QSplitter *splitter, const QWidget *form)
{
    QList<int> rooms;
    bool grids = false;
    for (int i = 0; i < splitter->count(); ++i) {
        QWidget *pane = splitter->widget(i);
        if (!pane->isVisibleTo(form)) {
            rooms << 0;
            continue;
        }
        QList<TPlusDBGridCustom *> held = pane->findChildren<TPlusDBGridCustom *>();
        if (auto *grid = qobject_cast<TPlusDBGridCustom *>(pane))
            held << grid;
        int lacking = 0;
        for (const TPlusDBGridCustom *grid : held) {
            if (!grid->isVisibleTo(form))
                continue;
            grids = true;
            lacking = qMax(lacking, gridRoom(grid).width() - grid->width());
        }
        rooms << pane->width() + lacking;
    }
    return grids ? rooms : QList<int>();
}

// The splitter of Splitters that Widget lies in, or none.
QSplitter *sharedBy(const QWidget *widget, const QWidget *form, const QHash<QSplitter *, QList<int>> &splitters)
{
    for (QWidget *above = widget->parentWidget(); above && above != form; above = above->parentWidget())
        if (auto *splitter = qobject_cast<QSplitter *>(above); splitter && splitters.contains(splitter))
            return splitter;
    return nullptr;
}

} // namespace

void TKivFormLayout::FitWindow()
{
    if (!LayoutFlag || m_windowRestored || !sizeable(m_form) || m_form->isMaximized())
        return;
    QSize grow(0, 0);
    for (const QToolBar *bar : m_form->findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(m_form) || bar->orientation() != Qt::Horizontal)
            continue;
        // Bars side by side in a row share its width: the row needs room for all of them.
        const QWidget *holder = bar->parentWidget();
        const QWidget *row = holder && holder != m_form && qobject_cast<const QHBoxLayout *>(holder->layout()) ? holder : bar;
        grow.setWidth(qMax(grow.width(), row->sizeHint().width() - row->width()));
    }
    QHash<QSplitter *, QList<int>> shared;
    for (QSplitter *splitter : m_form->findChildren<QSplitter *>()) {
        if (!splitter->isVisibleTo(m_form) || splitter->orientation() != Qt::Horizontal)
            continue;
        const QList<int> rooms = sideBySideRooms(splitter, m_form);
        if (rooms.isEmpty())
            continue;
        shared.insert(splitter, rooms);
        int width = splitter->handleWidth() * int(rooms.size() - rooms.count(0) - 1);
        for (int room : rooms)
            width += room;
        grow.setWidth(qMax(grow.width(), width - splitter->width()));
    }
    for (const TPlusDBGridCustom *grid : m_form->findChildren<TPlusDBGridCustom *>()) {
        if (!grid->isVisibleTo(m_form))
            continue;
        const QSize room = gridRoom(grid);
        const bool sideBySide = sharedBy(grid, m_form, shared) != nullptr;
        grow = grow.expandedTo(QSize(sideBySide ? 0 : room.width() - grid->width(), room.height() - grid->height()));
    }
    // Grows the window by Grow, within the screen, and keeps it whole on the screen.
    const auto growBy = [this](QSize grow) {
        if (grow.width() <= 0 && grow.height() <= 0)
            return;
        const QRect screen = m_form->screen()->availableGeometry();
        const QSize frame = m_form->frameGeometry().size() - m_form->size();
        const QSize size = (m_form->size() + grow.expandedTo(QSize(0, 0)))
                               .boundedTo(screen.size() * 9 / 10 - frame)
                               .expandedTo(m_form->size())
                               .boundedTo(m_form->maximumSize());
        m_form->resize(size);
        QRect placed = m_form->frameGeometry();
        placed.moveRight(qMin(placed.right(), screen.right()));
        placed.moveBottom(qMin(placed.bottom(), screen.bottom()));
        placed.moveLeft(qMax(placed.left(), screen.left()));
        placed.moveTop(qMax(placed.top(), screen.top()));
        if (placed.topLeft() != m_form->frameGeometry().topLeft())
            moveFrameTo(m_form, placed.topLeft());
    };
    // The splitters at the window's new size, shared out in proportion to the rooms; what
    // a pane gets short of its room (the splitter keeps its neighbours' least widths) is
    // what the window still lacks.
    const auto share = [&] {
        if (m_form->layout())
            m_form->layout()->activate();
        int lacking = 0;
        for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
            it.key()->setSizes(it.value());
            const QList<int> sizes = it.key()->sizes();
            int shortOf = 0;
            for (int i = 0; i < qMin(sizes.size(), it.value().size()); ++i)
                shortOf += qMax(0, it.value().at(i) - sizes.at(i));
            lacking = qMax(lacking, shortOf);
        }
        return lacking;
    };
    growBy(grow);
    if (shared.isEmpty())
        return;
    if (const int lacking = share(); lacking > 0) {
        growBy(QSize(lacking, 0));
        share();
    }
}

void TKivFormLayout::saveGrid(const QString &section, TPlusDBGridCustom *grid)
{
    const int count = grid->ColumnsCount();
    for (int i = 0; i < count; ++i) {
        const TPlusDBColumn *column = grid->Columns(i);
        const int id = columnId(grid, column->FieldName());
        const QString key = QString::number(id);
        WriteColumnOrder(section, grid->objectName(), ZeroPadInt(i, count - 1), id);
        WriteColumnVisible(section, grid->objectName(), key, column->Visible());
        if (column->Visible())
            WriteColumnWidth(section, grid->objectName(), key, column->Width());
    }
}

void TKivFormLayout::restoreGrid(const QString &section, TPlusDBGridCustom *grid)
{
    const int count = grid->ColumnsCount();
    for (int i = 0; i < count; ++i)
        columnId(grid, grid->Columns(i)->FieldName()); // designed columns get their numbers first
    TArrColumns order;
    ReadColumnsOrder(section, grid->objectName(), order);
    const QStringList &ids = m_columnIds[grid->objectName()];
    for (const TRecColumns &entry : std::as_const(order)) {
        if (entry.ColumnId < 0 || entry.ColumnId >= ids.size() || entry.Position < 0 || entry.Position >= count)
            continue;
        for (int i = 0; i < count; ++i) {
            if (grid->Columns(i)->FieldName() == ids.at(entry.ColumnId)) {
                grid->moveColumn(i, entry.Position);
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        TPlusDBColumn *column = grid->Columns(i);
        const QString key = QString::number(columnId(grid, column->FieldName()));
        column->setVisible(ReadColumnVisible(section, grid->objectName(), key));
        const int width = ReadColumnWidth(section, grid->objectName(), key);
        if (width != -1 && width != KeepWidth)
            column->setKeptWidth(width);
    }
}

// The fields in the order the grid shows them, then the fields it does not show.
void TKivFormLayout::savePlainGrid(const QString &section, TPlusDBGridCustom *grid)
{
    const db::DataSet *dataSet = grid->dataSet();
    const QString name = dataSet->name();
    QStringList order;
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        order << grid->Columns(i)->FieldName();
    for (int i = 0; i < dataSet->fieldCount(); ++i)
        if (!order.contains(dataSet->field(i)->fieldName()))
            order << dataSet->field(i)->fieldName();
    const int last = int(order.size()) - 1;
    for (int i = 0; i < order.size(); ++i)
        WriteFieldOrder(section, name, ZeroPadInt(i, last), order.at(i));
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        const TPlusDBColumn *column = grid->Columns(i);
        if (column->Visible())
            WriteColumnWidth(section, name, column->FieldName(), column->Width());
    }
}

void TKivFormLayout::restorePlainGrid(const QString &section, TPlusDBGridCustom *grid)
{
    const QString name = grid->dataSet()->name();
    TArrColumnsGrd order;
    ReadFieldsOrder(section, name, order);
    const int count = grid->ColumnsCount();
    for (const TRecColumnsGrd &entry : std::as_const(order)) {
        if (entry.Position < 0 || entry.Position >= count)
            continue;
        for (int i = 0; i < count; ++i) {
            if (grid->Columns(i)->FieldName() == entry.FieldName) {
                grid->moveColumn(i, entry.Position);
                break;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        TPlusDBColumn *column = grid->Columns(i);
        if (!column->Visible())
            continue;
        const int width = ReadColumnWidth(section, name, column->FieldName());
        if (width != -1 && width != KeepWidth)
            column->setKeptWidth(width);
    }
}

void TKivFormLayout::saveBars(const QString &section)
{
    for (QToolBar *bar : m_form->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions())
            if (action->isCheckable() && !action->objectName().isEmpty())
                WriteToggleCheck(section, action->objectName(), action->isChecked());
        for (QComboBox *combo : bar->findChildren<QComboBox *>())
            WriteComboIndex(section, combo->objectName(), combo->currentIndex());
    }
}

void TKivFormLayout::restoreBars(const QString &section)
{
    const rtl::IniFile ini(UserSavesFileName());
    for (QToolBar *bar : m_form->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            // A toggle never saved keeps its designed state.
            if (!action->isCheckable() || action->objectName().isEmpty()
                || !ini.valueExists(section + QLatin1Char('.') + action->objectName(), QStringLiteral("CHECK")))
                continue;
            const bool checked = ReadToggleCheck(section, action->objectName());
            if (checked == action->isChecked())
                continue;
            // Triggering an enabled action flips it and runs its effect; a disabled
            // one only takes the state.
            if (action->isEnabled())
                action->trigger();
            else
                action->setChecked(checked);
        }
        for (QComboBox *combo : bar->findChildren<QComboBox *>())
            combo->setCurrentIndex(ReadComboIndex(section, combo->objectName()));
    }
}

void TKivFormLayout::HookRefreshEvents()
{
    for (TPlusDBGridCustom *grid : grids()) {
        m_keyField = grid->Mark()->PrimaryField();
        db::DataSet *dataSet = grid->dataSet();
        if (!dataSet)
            continue;
        db::DataSet::Handler before = dataSet->beforeRefresh();
        db::DataSet::Handler after = dataSet->afterRefresh();
        dataSet->setBeforeRefresh([this, before](db::DataSet &ds) {
            beforeRefresh(ds);
            if (before)
                before(ds);
        });
        dataSet->setAfterRefresh([this, after](db::DataSet &ds) {
            if (after)
                after(ds);
            afterRefresh(ds);
        });
    }
}

void TKivFormLayout::beforeRefresh(db::DataSet &dataSet)
{
    m_remembered = QVariant();
    const db::Field *field = m_keyField.isEmpty() ? nullptr : dataSet.findField(m_keyField);
    if (field && !dataSet.isEmpty() && !field->isNull()) {
        bool ok = false;
        const qint64 key = field->value().toLongLong(&ok);
        if (ok)
            m_remembered = key;
    }
}

void TKivFormLayout::afterRefresh(db::DataSet &dataSet)
{
    if (m_keyField.isEmpty() || m_remembered.isNull() || !dataSet.findField(m_keyField))
        return;
    // The record may be gone after the refresh: the data set stays where it is.
    try {
        dataSet.locate(m_keyField, m_remembered);
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TKivFormLayout.AfterRefresh: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TKivFormLayout::ExecuteColumnSee()
{
    if (auto *grid = qobject_cast<TPlusDBGridCustom *>(QApplication::focusWidget()))
        GetColumn(grid, {});
}

bool TKivFormLayout::ColumnSeeAllowed() const
{
    auto *grid = qobject_cast<TPlusDBGridCustom *>(QApplication::focusWidget());
    return grid && m_form->isAncestorOf(grid) && grid->ColumnActions()->ColumnRepresent();
}

// ---- tool-bar state ----

namespace {
const QString BarsSection = QStringLiteral("UserBars");
}

QString TKivFormLayout::UserBarsFileName()
{
    return QDir(win::programFolder()).filePath(QStringLiteral("UserBars.ini"));
}

void TKivFormLayout::SaveBarsState(const QString &formKey)
{
    QStringList state;
    for (QToolBar *bar : m_form->findChildren<QToolBar *>())
        if (!bar->objectName().isEmpty())
            state << bar->objectName() + QLatin1Char(':') + (bar->isHidden() ? QLatin1Char('0') : QLatin1Char('1'));
    rtl::IniFile ini(UserBarsFileName());
    if (!ini.writeString(BarsSection, formKey, state.join(QLatin1Char(','))))
        throw Exception(QStringLiteral("TKivFormLayout.SaveBarsState: cannot write \"%1\": %2")
                            .arg(ini.fileName(), ini.errorString()));
}

void TKivFormLayout::RestoreBarsState(const QString &formKey)
{
    const QString state = rtl::IniFile(UserBarsFileName()).readString(BarsSection, formKey, QString());
    for (const QString &item : state.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        const QString shown = item.section(QLatin1Char(':'), 1);
        if (auto *bar = m_form->findChild<QToolBar *>(name); bar && (shown == QLatin1String("0") || shown == QLatin1String("1")))
            bar->setHidden(shown == QLatin1String("0"));
    }
}

QAction *TKivFormLayout::AddColumnSeeAction(const Guard &guard)
{
    auto *action = new QAction(m_form);
    action->setObjectName(QStringLiteral("actGetColumnSee"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    m_form->addAction(action);
    QObject::connect(action, &QAction::triggered, m_form, [this, guard] { guard([this] { ExecuteColumnSee(); }); });
    return action;
}

QString TKivFormLayout::Section(const db::Session *session) const
{
    return (session ? session->userName() : QString()) + QLatin1Char('.')
           + QString::fromLatin1(m_form->metaObject()->className());
}

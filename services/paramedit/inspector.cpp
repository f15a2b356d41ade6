/*
 * Shows a list of rows as a three-column tree of caption, value and button, and edits the values
 * in place. The inspector owns the rows, and row i belongs to top-level item i; the lookups in
 * both directions rest on that shared order. showRow copies a row into its item, while an edit
 * travels from the delegate's editor through the item to takeEdit, which stores it in the row and
 * calls onEdited. The m_updating flag keeps the first path from setting off the second. Keys reach
 * the inspector itself or, while an editor is open, the delegate's event filter.
 */
#include "inspector.h"

#include "inspectorrow.h"

#include <QtCore/QScopedValueRollback>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>

namespace {

constexpr int CaptionColumn = 0;
constexpr int ValueColumn = 1;
constexpr int ButtonColumn = 2;

// Ctrl+Up moves the focus a row up, Ctrl+Down a row down; 0 for any other key.
int focusStep(const QKeyEvent *key)
{
    // The keypad flag is masked out because some platforms set it for arrow keys. A further
    // modifier, as in Ctrl+Shift+Up, gives 0.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return 0;
    return key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
}

// Multi-line rows are edited in a plain-text box; the others in the usual line edit.
class InspectorDelegate : public QStyledItemDelegate
{
public:
    InspectorDelegate(Inspector *inspector)
        : QStyledItemDelegate(inspector), m_inspector(inspector)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const InspectorRow *row = m_inspector->row(index.row());
        QWidget *editor = row && row->style() == InspectorRow::Style::Memo
                              ? new QPlainTextEdit(parent)
                              : QStyledItemDelegate::createEditor(parent, option, index);
        // A maximum length of 0 or less means no limit.
        if (row && row->maxLength() > 0)
            limit(editor, row->maxLength());
        // The view filters the editor's events through this delegate: eventFilter below.
        editor->setProperty(RowProperty, index.row());
        return editor;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const InspectorLook &look = m_inspector->look();
        const InspectorRow *row = m_inspector->row(index.row());
        const bool category = row && row->isCategory();
        QStyleOptionViewItem opt = option;
        QRect cell = option.rect;
        // The gutter is cut from the left of the caption cell: with a left edge of 0 and a gutter
        // of 16, pixels 0 to 15 are gutter and the caption starts at 16.
        if (index.column() == CaptionColumn && look.gutter > 0) {
            painter->fillRect(QRect(cell.left(), cell.top(), look.gutter, cell.height()),
                              look.categoryBand.isValid() ? look.categoryBand : option.palette.button().color());
            cell.setLeft(cell.left() + look.gutter);
            opt.rect = cell;
        }
        // A category takes its own band in all its columns; other rows have one only under the
        // caption. An invalid colour means no band. The fill has to come before the base class
        // paints, or it would cover the text.
        const QColor band = category ? look.categoryBand : index.column() == CaptionColumn ? look.captionBand : QColor();
        if (band.isValid())
            painter->fillRect(cell, band);
        if (category && look.categoryText.isValid())
            opt.palette.setColor(QPalette::Text, look.categoryText);
        QStyledItemDelegate::paint(painter, opt, index);
        if (!look.gridLines)
            return;
        // The painter is shared with the cells painted next, so the pen must be put back.
        painter->save();
        painter->setPen(look.lineColor);
        // The lines use option.rect, not the shortened cell, and so run below the gutter too.
        if (look.gridLines & Qt::Horizontal)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if ((look.gridLines & Qt::Vertical) && !category)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
    // Returning true swallows the key. Row moves are tested first, then the keys that end a
    // multi-line edit, then the character filter; what is left goes to the base class.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (const int step = focusStep(key); step != 0 && qobject_cast<QWidget *>(object)) {
                auto *editor = static_cast<QWidget *>(object);
                // The order matters: commitData needs the editor still open, and the move must
                // start after the value was taken, since onEdited runs inside the commit.
                emit commitData(editor);
                emit closeEditor(editor);
                m_inspector->moveFocus(step);
                return true;
            }
            if (auto *memo = qobject_cast<QPlainTextEdit *>(object); memo && endsEdit(memo, key))
                return true;
            if (refuses(object, key))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            memo->setPlainText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    // Writing to the model makes the tree emit itemChanged, which is how the value gets to
    // takeEdit.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            model->setData(index, memo->toPlainText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    static constexpr const char *RowProperty = "inspectorRow";

    // A pasted text is cut at the limit too, so the limit holds whatever the source.
    static void limit(QWidget *editor, int maxLength)
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setMaxLength(maxLength);
            return;
        }
        auto *memo = qobject_cast<QPlainTextEdit *>(editor);
        if (!memo)
            return;
        // A plain-text box has no length limit of its own, so the text is cut after each change.
        // With a limit of 5, "abcdefg" becomes "abcde".
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
            const QString text = memo->toPlainText();
            if (text.size() <= maxLength)
                return;
            // setPlainText would emit textChanged and run this handler again.
            const QSignalBlocker blocker(memo);
            memo->setPlainText(text.left(maxLength));
            // setPlainText puts the cursor at the start, where further typing would go in front of
            // the text.
            memo->moveCursor(QTextCursor::End);
        });
    }

    // The editor carries a row number, not a pointer, so a number that is no longer in range gives
    // null instead of a freed row.
    InspectorRow *rowOf(const QObject *editor) const
    {
        const QVariant index = editor->property(RowProperty);
        return index.isValid() ? m_inspector->row(index.toInt()) : nullptr;
    }

    // A multi-line box takes Enter as a line break only where the row's value may hold
    // one (a text); elsewhere Enter confirms the value. Tab is no part of any value: it
    // confirms and moves to the next row (Shift+Tab to the previous one).
    bool endsEdit(QPlainTextEdit *editor, const QKeyEvent *key)
    {
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // The Enter key of the keypad carries the keypad flag, which must not count as a modifier
        // here.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!tab && !(enter && !takesLineBreak(rowOf(editor))))
            return false;
        // Taking the value may refresh the rows and the focus with them: the next row is
        // counted from the edited one.
        const int at = m_inspector->indexOf(rowOf(editor));
        emit commitData(editor);
        emit closeEditor(editor);
        if (tab && at >= 0) {
            // Shift+Tab usually arrives as Key_Backtab, so whatever is not a bare Key_Tab steps
            // back. The bounds hold the focus at the ends: Tab on row 2 of rows 0 to 2 asks for 3
            // and gets 2.
            const int step = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier ? 1 : -1;
            m_inspector->setFocusedRow(m_inspector->row(qBound(0, at + step, m_inspector->rowCount() - 1)));
        }
        return true;
    }

    // Asks the same key filter as typed characters do, with a line feed. Without a row or a filter
    // nothing is restricted, and Enter stays with the editor.
    bool takesLineBreak(InspectorRow *row) const
    {
        return !row || !m_inspector->onKeyFilter || m_inspector->onKeyFilter(row, QLatin1Char('\n'));
    }

    bool refuses(QObject *editor, const QKeyEvent *key) const
    {
        InspectorRow *row = rowOf(editor);
        // Keys without printable text, such as cursor keys and Ctrl shortcuts, are not characters
        // of the value and pass unasked.
        if (!row || !m_inspector->onKeyFilter || key->key() == Qt::Key_Backspace || key->text().isEmpty()
            || !key->text().at(0).isPrint())
            return false;
        // One key press may deliver several characters; a single refused one rejects the whole
        // press.
        for (const QChar c : key->text())
            if (!m_inspector->onKeyFilter(row, c))
                return true;
        return false;
    }

    Inspector *m_inspector;
};

} // namespace

Inspector::Inspector(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(3);
    setRootIsDecorated(false);
    setUniformRowHeights(false);
    setHeaderHidden(true);
    setAllColumnsShowFocus(true);
    // Double click is left out of the triggers because it activates the row, through the
    // connection below.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(CaptionColumn, QHeaderView::Interactive);
    header()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(ButtonColumn, QHeaderView::Fixed);
    header()->resizeSection(CaptionColumn, 200);
    header()->resizeSection(ButtonColumn, 22);
    setItemDelegate(new InspectorDelegate(this));
    // When no item is current rowOf gives null and call drops it, so onRowFocused does not report
    // a loss of focus.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { call(onRowFocused, rowOf(current)); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { activateRow(rowOf(item)); });
    connect(this, &QTreeWidget::itemChanged, this, &Inspector::takeEdit);
}

Inspector::~Inspector()
{
    // The items go first, so that no signal of theirs reaches a row already freed.
    blockSignals(true);
    QTreeWidget::clear();
}

InspectorRow *Inspector::addRow(std::unique_ptr<InspectorRow> row)
{
    InspectorRow *added = row.get();
    added->m_inspector = this;
    // The row is appended before its item, each at the end of its list, which gives both the same
    // index. Inserting one elsewhere would break itemOf and rowOf.
    m_rows.push_back(std::move(row));
    auto *item = new QTreeWidgetItem(this);
    if (added->style() == InspectorRow::Style::Button) {
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, added] { pressButton(added); });
        setItemWidget(item, ButtonColumn, button);
    }
    // Comes after setItemWidget, because showRow also enables or disables the button.
    showRow(added, item);
    return added;
}

void Inspector::clearRows()
{
    // Removing the items can change the current one, and onRowFocused should not run while the
    // rows are being taken down. Row pointers handed out earlier are invalid after this call.
    const QSignalBlocker blocker(this);
    QTreeWidget::clear();
    m_rows.clear();
}

InspectorRow *Inspector::row(int index) const
{
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].get() : nullptr;
}

// Gives -1 for null or a row of another inspector; itemOf passes that on and gets no item.
int Inspector::indexOf(const InspectorRow *row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return int(i);
    return -1;
}

InspectorRow *Inspector::focusedRow() const
{
    return rowOf(currentItem());
}

void Inspector::setFocusedRow(InspectorRow *row)
{
    if (QTreeWidgetItem *item = itemOf(row))
        setCurrentItem(item);
}

void Inspector::setPaintStyle(InspectorPaintStyle style)
{
    // The delegate reads the look at each paint, so a repaint is enough to apply it.
    m_paintStyle = style;
    m_look = InspectorLook::of(style);
    setAlternatingRowColors(m_look.alternateRows);
    viewport()->update();
}

void Inspector::pressButton(InspectorRow *row)
{
    if (row && row->style() == InspectorRow::Style::Button) {
        // The focus moves first, so a change of row is reported to onRowFocused before
        // onButtonClick runs.
        setFocusedRow(row);
        call(onButtonClick, row);
    }
}

void Inspector::activateRow(InspectorRow *row)
{
    call(onRowActivated, row);
}

// Call this after changing a row from code; it refreshes the item without calling onEdited.
void Inspector::updateRow(InspectorRow *row)
{
    if (QTreeWidgetItem *item = itemOf(row))
        showRow(row, item);
}

void Inspector::postEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void Inspector::moveFocus(int step)
{
    // Taking the open value may run onEdited, which can change the rows, so the focused row is
    // looked up only afterwards.
    postEdit();
    const int at = indexOf(focusedRow());
    // The bounds stop the move at the first and last row. With no focused row at is -1, and a step
    // of 1 would land on row 0; the check of at prevents that.
    if (InspectorRow *target = row(qBound(0, at + step, rowCount() - 1)); target && at >= 0)
        setFocusedRow(target);
}

// Only a row's value is edited: F2 or a click on the caption edits the value, never
// the parameter's name.
bool Inspector::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Goes to the base class with the value cell of the same row, for the button column as well as
    // the caption.
    if (index.isValid() && index.column() != ValueColumn)
        return QTreeWidget::edit(index.siblingAtColumn(ValueColumn), trigger, event);
    return QTreeWidget::edit(index, trigger, event);
}

void Inspector::keyPressEvent(QKeyEvent *event)
{
    // The handler sees the key before the built-in ones and may get a null row; returning true
    // ends the processing.
    if (onKeyDown && onKeyDown(focusedRow(), event))
        return;
    if (const int step = focusStep(event); step != 0) {
        moveFocus(step);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && focusedRow()) {
        activateRow(focusedRow());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QTreeWidgetItem *Inspector::itemOf(const InspectorRow *row) const
{
    return topLevelItem(indexOf(row));
}

InspectorRow *Inspector::rowOf(const QTreeWidgetItem *item) const
{
    // The cast only satisfies the Qt signature; the item is just looked up, not changed.
    return item ? row(indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item))) : nullptr;
}

void Inspector::showRow(InspectorRow *row, QTreeWidgetItem *item)
{
    // The setters below emit itemChanged, which takeEdit would otherwise treat as input. The
    // rollback restores the former value, so a nested call does not lift an outer guard.
    const QScopedValueRollback<bool> guard(m_updating, true);
    item->setText(CaptionColumn, row->caption());
    item->setToolTip(CaptionColumn, row->hint());
    QFont font = item->font(CaptionColumn);
    font.setBold(row->isCategory());
    item->setFont(CaptionColumn, font);
    item->setFirstColumnSpanned(row->isCategory());
    // Built anew each time, so a row that turned read-only loses its edit or check flag. Check
    // rows are not editable as text; the user can only toggle them.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (row->style() == InspectorRow::Style::Check) {
        item->setText(ValueColumn, row->text());
        item->setCheckState(ValueColumn, row->isChecked() ? Qt::Checked : Qt::Unchecked);
        if (!row->isReadOnly())
            flags |= Qt::ItemIsUserCheckable;
    } else {
        item->setText(ValueColumn, row->text());
        if (!row->isReadOnly())
            flags |= Qt::ItemIsEditable;
    }
    item->setFlags(flags);
    // An invalid size returns the row to its default height. The width of 0 is harmless, as the
    // header sets the column widths.
    item->setSizeHint(CaptionColumn, row->height() > 0 ? QSize(0, row->height()) : QSize());
    // Only categories disable the button; a read-only row keeps it usable.
    if (QWidget *button = itemWidget(item, ButtonColumn))
        button->setEnabled(!row->isCategory());
}

void Inspector::takeEdit(QTreeWidgetItem *item, int column)
{
    InspectorRow *row = rowOf(item);
    // itemChanged also fires for captions, fonts and flags, so only a user's change of a writable
    // value gets past this line.
    if (m_updating || !row || column != ValueColumn || row->isReadOnly())
        return;
    // A check row stores its state as text: ticking a row that holds "0" gives "1", which differs
    // and is reported.
    const QString text = row->style() == InspectorRow::Style::Check
                             ? QString::fromLatin1(item->checkState(ValueColumn) == Qt::Checked ? "1" : "0")
                             : item->text(ValueColumn);
    // Confirming an unchanged value must not count as an edit.
    if (text == row->text())
        return;
    row->m_text = text;
    call(onEdited, row);
}

void Inspector::call(const RowHandler &handler, InspectorRow *row)
{
    // Handlers are optional, and calling an empty std::function would throw.
    if (handler && row)
        handler(row);
}

// The in-place editor: shown only where the grid, the field and the form allow it;
// an edited text is posted to the data set at once.

#include "plusdbgrid_p.h"

#include "uPlusDBColumn.h"

#include "dialogs.h"
#include "error.h"
#include "field.h"

#include <QtWidgets/QLineEdit>

bool TPlusDBGridCustomPrivate::canEditShow(const QModelIndex &index) const
{
    if (readOnly || !options.testFlag(DBGridOption::dgEditing) || !isBrowsingOrEditing())
        return false;
    TPlusDBColumn *column = q->Columns(index.column());
    db::Field *field = column ? column->Field() : nullptr;
    if (!field || field->isReadOnly() || q->fGetImageIndex(field) >= 0 || index.column() < fixedCols)
        return false;
    bool allowEdit = true;
    if (q->OnShowEditor)
        q->OnShowEditor(q, field, allowEdit);
    return allowEdit;
}

bool TPlusDBGridCustomPrivate::isBrowsingOrEditing() const
{
    db::DataSet *ds = q->dataSet();
    return ds && ds->isActive() && ds->canModify();
}

void TPlusDBGridCustomPrivate::updateEditTriggers()
{
    const bool editing = !readOnly && options.testFlag(DBGridOption::dgEditing);
    q->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

bool TPlusDBGridCustom::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Asked only when the trigger would open an editor.
    const bool opens = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (opens && !indexWidget(index) && !d->canEditShow(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

QWidget *PlusDBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        TPlusDBGridCustom *grid = m_grid;
        QObject::connect(line, &QLineEdit::textEdited, grid, [grid] {
            if (grid->OnEditChange)
                grid->OnEditChange(grid);
        });
    }
    return editor;
}

void PlusDBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line)
        m_grid->d->postText(index, line->text());
}

void TPlusDBGridCustomPrivate::postText(const QModelIndex &index, const QString &text)
{
    TPlusDBColumn *column = q->Columns(index.column());
    db::Field *field = column ? column->Field() : nullptr;
    db::DataSet *ds = q->dataSet();
    if (!field || !ds || index.row() != currentRow() || field->asString() == text)
        return;
    try {
        field->setAsString(text);
        ds->post();
    } catch (const db::Error &error) {
        // The editor runs inside the event loop: the user sees the failure, nothing is kept.
        ds->cancel();
        win::Dialogs::instance().messageDlg(error.message(), win::MessageDlgType::Error, {win::DialogAnswer::Ok}, q);
    }
    reader.forgetRow(index.row());
    q->viewport()->update();
}

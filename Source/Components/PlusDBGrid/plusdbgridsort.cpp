// Title sorting and the incremental search.

#include "plusdbgrid_p.h"
#include "sortclause_p.h"

#include "uIncEdit.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSort.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

namespace {

// Values the form gave the query's macros and parameters, kept across a new statement.
struct QueryInputs
{
    QList<db::Macro> macros;
    QList<db::Param> params;

    explicit QueryInputs(db::Query &query)
    {
        for (int i = 0; i < query.macroCount(); ++i)
            macros.append(query.macro(i));
        for (int i = 0; i < query.paramCount(); ++i)
            params.append(query.param(i));
    }

    void restore(db::Query &query) const
    {
        for (const db::Macro &macro : macros) {
            if (query.findMacro(macro.name()))
                query.setMacro(macro.name(), macro.value(), macro.isActive());
        }
        for (const db::Param &param : params) {
            if (db::Param *target = query.findParam(param.name()))
                *target = param;
        }
    }
};

// The macro after the one whose value is "ORDER BY", or -1.
int orderFieldMacro(db::Query &query)
{
    for (int i = 0; i < query.macroCount(); ++i) {
        if (query.macro(i).value().trimmed().compare(QLatin1String("ORDER BY"), Qt::CaseInsensitive) == 0)
            return i + 1 < query.macroCount() ? i + 1 : -1;
    }
    return -1;
}

} // namespace

int TPlusDBGridCustom::sortedColumn() const
{
    return d->sortedColumn;
}

int TPlusDBGridCustom::sortDirection() const
{
    return d->sortDirection;
}

bool TPlusDBGridCustomPrivate::isLarge() const
{
    db::DataSet *ds = q->dataSet();
    const int top = qMax(0, q->rowAt(0));
    return ds->recordCount() - top >= sort->RecMinQnt();
}

void TPlusDBGridCustom::pTitleBtnClick(QObject *sender, int aCol, db::Field *field)
{
    Q_UNUSED(sender);
    if (!d->sort->Enable())
        return;
    bool canSort = true;
    if (d->sort->OnSortColumn)
        d->sort->OnSortColumn(this, aCol, field, canSort);
    TPlusDBColumn *column = Columns(aCol);
    if (aCol < 0 || !field || fGetImageIndex(field) >= 0 || !canSort || (column && !column->CanSort()))
        return;
    if (!isDataLinkActive())
        return;
    const bool large = d->sort->RecMinWarn() && d->isLarge();
    const QString name = field->fieldName().trimmed();
    if (name.isEmpty())
        return;
    if (large) {
        const win::DialogAnswer answer = win::Dialogs::instance().messageDlg(
            transCapt(6), win::MessageDlgType::Confirmation, {win::DialogAnswer::Yes, win::DialogAnswer::No}, this);
        if (answer != win::DialogAnswer::Yes)
            return;
    }
    auto *query = dynamic_cast<db::Query *>(dataSet());
    // Only a column of this data set, named as an identifier, may reach the statement.
    if (!query || query->findField(name) != field || !db::Session::isValidIdentifier(name))
        return;
    if (!d->sortByMacro(field, aCol))
        d->sortByWrapping(field, aCol);
    horizontalHeader()->viewport()->update();
}

bool TPlusDBGridCustomPrivate::sortByMacro(db::Field *field, int aCol)
{
    auto *query = static_cast<db::Query *>(q->dataSet());
    if (query->sql().contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
        return false;
    const int target = orderFieldMacro(*query);
    if (target < 0)
        return false;
    db::Macro &macro = query->macro(target);
    const bool wasDescending = macro.value().contains(QLatin1String(" DESC"), Qt::CaseInsensitive);
    const QString name = field->fieldName();
    query->close();
    macro.setValue(wasDescending ? name : name + QLatin1String(" DESC"));
    query->open();
    sortDirection = wasDescending ? 1 : 2;
    sortedColumn = aCol;
    return true;
}

void TPlusDBGridCustomPrivate::sortByWrapping(db::Field *field, int aCol)
{
    auto *query = static_cast<db::Query *>(q->dataSet());
    const QString name = field->fieldName();
    const QString current = query->sql();
    const bool ours = !sortAppliedSql.isEmpty() && current == sortAppliedSql;
    const QString base = ours ? sortBaseSql : current;

    bool inOldOrder = false;
    bool oldDescending = false;
    if (ours) {
        inOldOrder = sortAppliedField.compare(name, Qt::CaseInsensitive) == 0;
        oldDescending = sortAppliedDesc;
    } else {
        const OrderClause clause = trailingOrderClause(base);
        inOldOrder = clause.columns.contains(name.toUpper());
        oldDescending = clause.hasDesc;
    }
    const bool descending = inOldOrder && !oldDescending;
    // The statement stays as written; the order is put around it.
    const QString wrapped = QLatin1String("SELECT * FROM (\n") + base + QLatin1String("\n) SORTED_ROWS ORDER BY ")
        + query->session()->quoteIdentifier(name) + (descending ? QLatin1String(" DESC") : QString());

    const QueryInputs inputs(*query);
    query->close();
    try {
        query->setSql(wrapped);
        inputs.restore(*query);
        query->open();
    } catch (...) {
        query->setSql(current);
        inputs.restore(*query);
        query->open();
        throw;
    }
    sortBaseSql = base;
    sortAppliedSql = wrapped;
    sortAppliedField = name;
    sortAppliedDesc = descending;
    sortDirection = descending ? 2 : 1;
    sortedColumn = aCol;
}

// ---------------------------------------------------------------------------
// Incremental search

TIncEdit *TPlusDBGridCustom::incEdit() const
{
    return d->incEdit;
}

bool TPlusDBGridCustom::isIncEditVisible() const
{
    return d->incEdit && d->incEdit->isVisible();
}

bool TPlusDBGridCustom::fIncSearch()
{
    db::Field *field = SelectedField();
    TPlusDBColumn *column = Columns(SelectedIndex());
    if (!fHasRecord() || !d->search->Enable() || !field || fGetImageIndex(field) >= 0 || !column
        || !column->CanSearch()) {
        QApplication::beep();
        return false;
    }
    pPlaseIncEdit();
    return true;
}

void TPlusDBGridCustom::pPlaseIncEdit()
{
    if (d->search->OnShowIncEditor)
        d->search->OnShowIncEditor(this);
    QWidget *host = parentWidget() ? parentWidget() : this;
    if (!d->incEdit) {
        d->incEdit = new TIncEdit(this, host);
        d->incEdit->setFrame(false);
        d->incEdit->setFont(font());
        connect(d->incEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (fFindRecord(text))
                d->incEdit->cursorBackward(false);
        });
    }
    const int col = SelectedIndex();
    const QPoint topLeft(horizontalHeader()->sectionViewportPosition(col), 0);
    const QPoint origin = horizontalHeader()->viewport()->mapTo(host, topLeft);
    d->incEdit->setGeometry(QRect(origin, QSize(columnWidth(col), horizontalHeader()->height())));
    d->incBookmark = dataSet()->bookmark();
    d->incBookmarkSet = true;
    UnselectAll();
    d->incEdit->clear();
    d->incEdit->setExitMode(TIncEdit::ExitNone);
    d->incEdit->show();
    d->incEdit->raise();
    d->incEdit->setFocus();
    viewport()->update();
}

bool TPlusDBGridCustom::fFindRecord(const QString &text)
{
    if (text.isEmpty())
        return false;
    db::Field *field = SelectedField();
    if (!field)
        return false;
    try {
        if (d->search->OnIncSearch) {
            bool moveCaretBack = false;
            d->search->OnIncSearch(this, field, text, moveCaretBack);
            return moveCaretBack;
        }
        dataSet()->locate(field->fieldName(), text, db::LocateOption::CaseInsensitive | db::LocateOption::PartialKey);
    } catch (const std::exception &error) {
        qWarning("TPlusDBGridCustom.fFindRecord: %s", error.what());
        QApplication::beep();
    }
    return false;
}

bool TPlusDBGridCustom::fIsValidChar(QChar ch) const
{
    db::Field *field = SelectedField();
    if (!field)
        return true;
    const bool sign = ch == QLatin1Char('+') || ch == QLatin1Char('-');
    switch (field->dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
        return ch.isDigit() || sign;
    case db::FieldType::Float:
        return ch.isDigit() || sign || ch == QLatin1Char('e') || ch == QLatin1Char('E')
            || ch == locale().decimalPoint().front() || ch == QLatin1Char('.');
    default:
        return true;
    }
}

void TPlusDBGridCustom::incEditClosed(TIncEdit *edit)
{
    db::DataSet *ds = dataSet();
    if (d->incBookmarkSet && ds && ds->isActive() && ds->bookmarkValid(d->incBookmark)
        && edit->exitMode() == TIncEdit::ExitCancelled)
        ds->gotoBookmark(d->incBookmark);
    d->incBookmarkSet = false;
    edit->selectAll();
    edit->hide();
    viewport()->update();
    setFocus();
    if (d->search->OnHideIncEditor)
        d->search->OnHideIncEditor(edit);
    edit->setExitMode(TIncEdit::ExitNone);
}

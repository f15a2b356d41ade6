#include "columnfit.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QTreeView>

namespace win {

namespace {

constexpr int WidestDigits = 40;

QHeaderView *titlesOf(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// Shows, over a cell whose text is cut, the whole text, unless the cell has a tip of its own.
class CutTextTips : public QObject
{
public:
    explicit CutTextTips(QAbstractItemView *view) : QObject(view), m_view(view) { view->viewport()->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || watched != m_view->viewport())
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty() || m_view->visualRect(index).width() >= m_view->sizeHintForIndex(index).width())
            return false;
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), m_view->visualRect(index));
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

int columnWidthLimit(const QWidget *list)
{
    return list->fontMetrics().horizontalAdvance(QLatin1Char('0')) * WidestDigits;
}

int fittedColumnWidth(const QWidget *list, int widest)
{
    const int spare = list->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    return qMin(widest + spare, columnWidthLimit(list));
}

int fitColumns(QAbstractItemView *view, ColumnFit fit, int first)
{
    QHeaderView *titles = titlesOf(view);
    if (!titles || !view->model())
        return 0;
    if (!view->findChild<CutTextTips *>(QString(), Qt::FindDirectChildrenOnly))
        new CutTextTips(view);
    int total = 0;
    for (int c = qMax(first, 0); c < titles->count(); ++c) {
        if (titles->isSectionHidden(c))
            continue;
        int widest = 0;
        if (fit != ColumnFit::Texts && !titles->isHidden())
            widest = titles->sectionSizeHint(c);
        if (fit != ColumnFit::Title)
            widest = qMax(widest, view->sizeHintForColumn(c));
        const int width = fittedColumnWidth(view, widest);
        titles->resizeSection(c, width);
        total += width;
    }
    return total;
}

} // namespace win

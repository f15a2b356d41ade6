#include "uColumnView.h"

#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridCustom.h"

#include "dialogs.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// Blanks and control characters go at both ends, so the room kept for a
// title picture does not show in the list.
QString trimmedCaption(const QString &caption)
{
    qsizetype begin = 0;
    qsizetype end = caption.size();
    while (begin < end && caption.at(begin).unicode() < 33)
        ++begin;
    while (end > begin && caption.at(end - 1).unicode() < 33)
        --end;
    return caption.mid(begin, end - begin);
}

QFrame *loweredPanel(QWidget *parent, int height)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedHeight(height);
    return panel;
}

QPushButton *squareButton(QWidget *parent, QStyle::StandardPixmap icon)
{
    auto *button = new QPushButton(parent);
    button->setFixedSize(25, 25);
    button->setIcon(parent->style()->standardIcon(icon));
    return button;
}

} // namespace

TfmColumnView::TfmColumnView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmColumnView"));
    setMinimumWidth(235);
    resize(232, 249);

    chlboxColumns = new QListWidget(this);
    chlboxColumns->setFrameShape(QFrame::NoFrame);

    QFrame *paAction = loweredPanel(this, 29);
    bbtnAll = squareButton(paAction, QStyle::SP_DialogYesButton);
    bbtnClear = squareButton(paAction, QStyle::SP_DialogNoButton);
    bbtnInvers = squareButton(paAction, QStyle::SP_BrowserReload);
    auto *actionLayout = new QHBoxLayout(paAction);
    actionLayout->setContentsMargins(2, 2, 2, 2);
    actionLayout->addWidget(bbtnAll);
    actionLayout->addWidget(bbtnClear);
    actionLayout->addWidget(bbtnInvers);
    actionLayout->addStretch();

    QFrame *paConfirm = loweredPanel(this, 41);
    bbtnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), tr("OK"), paConfirm);
    bbtnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), tr("Cancel"), paConfirm);
    bbtnOK->setFixedSize(86, 25);
    bbtnCancel->setFixedSize(86, 25);
    bbtnOK->setDefault(true);
    auto *confirmLayout = new QHBoxLayout(paConfirm);
    confirmLayout->addStretch();
    confirmLayout->addWidget(bbtnOK);
    confirmLayout->addWidget(bbtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chlboxColumns);
    layout->addWidget(paAction);
    layout->addWidget(paConfirm);

    connect(bbtnOK, &QPushButton::clicked, this, &TfmColumnView::bbtnOKClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbtnAll, &QPushButton::clicked, this, &TfmColumnView::bbtnAllClick);
    connect(bbtnClear, &QPushButton::clicked, this, &TfmColumnView::bbtnClearClick);
    connect(bbtnInvers, &QPushButton::clicked, this, &TfmColumnView::bbtnInversClick);
}

void TfmColumnView::bbtnOKClick()
{
    for (int i = 0; i < chlboxColumns->count(); ++i) {
        if (chlboxColumns->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    }
    win::Dialogs::instance().messageDlg(QString::fromUtf8("Хотя бы один столбец должен остаться видимым!"),
                                        win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
}

template<typename Rule>
void TfmColumnView::setEnabledItems(Rule rule)
{
    for (int i = 0; i < chlboxColumns->count(); ++i) {
        QListWidgetItem *item = chlboxColumns->item(i);
        if (item->flags() & Qt::ItemIsEnabled)
            item->setCheckState(rule(item->checkState() == Qt::Checked) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmColumnView::bbtnAllClick()
{
    setEnabledItems([](bool) { return true; });
}

void TfmColumnView::bbtnClearClick()
{
    setEnabledItems([](bool) { return false; });
}

void TfmColumnView::bbtnInversClick()
{
    setEnabledItems([](bool checked) { return !checked; });
}

namespace {

int fillColumns(TfmColumnView &form, TPlusDBGridCustom *grid)
{
    const int fixed = grid->ColumnActions()->FixedCols();
    int widest = 0;
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        TPlusDBColumn *column = grid->Columns(i);
        auto *item = new QListWidgetItem(trimmedCaption(column->Caption()), form.chlboxColumns);
        item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        if (i >= fixed && column->CanRepresent())
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        widest = qMax(widest, form.fontMetrics().horizontalAdvance(item->text()));
    }
    return widest;
}

void applyTicks(TfmColumnView &form, TPlusDBGridCustom *grid, const TChangeViewStateColEvent &onChange)
{
    for (int i = 0; i < grid->ColumnsCount() && i < form.chlboxColumns->count(); ++i) {
        TPlusDBColumn *column = grid->Columns(i);
        const bool ticked = form.chlboxColumns->item(i)->checkState() == Qt::Checked;
        if (column->Visible() == ticked)
            continue;
        bool canView = true;
        if (onChange)
            onChange(grid, column, canView);
        if (canView)
            column->setVisible(ticked);
    }
}

} // namespace

void GetColumn(TPlusDBGridCustom *grid, const TChangeViewStateColEvent &onChange)
{
    if (!grid || !grid->isDataLinkActive())
        return;
    auto form = std::make_unique<TfmColumnView>(grid->window());
    const int widest = fillColumns(*form, grid);
    form->setWindowTitle(grid->transCapt(0));
    form->bbtnOK->setText(grid->transCapt(1));
    form->bbtnCancel->setText(grid->transCapt(2));
    form->bbtnAll->setToolTip(grid->transCapt(3));
    form->bbtnClear->setToolTip(grid->transCapt(4));
    form->bbtnInvers->setToolTip(grid->transCapt(5));
    form->resize(qMax(form->minimumWidth(), widest + 25), form->height());
    if (win::Dialogs::instance().exec(form.get()) == QDialog::Accepted)
        applyTicks(*form, grid, onChange);
}

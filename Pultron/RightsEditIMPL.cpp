#include "RightsEditIMPL.h"

#include "dialogs.h"
#include "uCheckActions.h"
#include "uHostGlyphs.h"
#include "uHostHelp.h"
#include "uHostPlacement.h"
#include "uMenu.h"
#include "uPultronFunctions.h"

#include <QtGui/QAction>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int RightImages[] = {306, 307, 308};

void applyToChecks(QListWidget *list, TCheckOp op)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *entry = list->item(i);
        const int now = ApplyCheckOp(op, entry->checkState() == Qt::Checked ? 1 : 0);
        entry->setCheckState(now == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

TRightsEdit::TRightsEdit(TMnuItem *Item, QWidget *Parent)
    : QDialog(Parent, Qt::Tool)
    , m_item(Item)
{
    setObjectName(QStringLiteral("RightsEdit"));
    setMinimumSize(301, 254);
    setWindowTitle(TranslateHostText(QStringLiteral("Права доступа")));
    lvRightList = new QListWidget(this);
    lvRightList->setObjectName(QStringLiteral("lvRightList"));
    stxtServiceName = new QLabel(this);
    stxtServiceName->setAutoFillBackground(true);
    btnOk = new QPushButton(TranslateHostText(QStringLiteral("Применить")), this);
    btnCancel = new QPushButton(TranslateHostText(QStringLiteral("Отменить")), this);
    const TCheckActions checks = CreateCheckActions(this, [this](TCheckOp op) { applyToChecks(lvRightList, op); });
    acSelAll = checks.SelectAll;
    acUnSelect = checks.Unselect;
    acInvertSel = checks.Invert;
    SetHostGlyph(btnOk, hgOk);
    SetHostGlyph(btnCancel, hgCancel);
    // The rights images come from the resource module when it holds the first of them.
    if (HasHostBitmap(RightImages[0])) {
        for (auto [action, image] : {std::pair{acSelAll, RightImages[0]}, std::pair{acInvertSel, RightImages[1]},
                                     std::pair{acUnSelect, RightImages[2]}})
            SetHostImage(action, image);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckToolBar(this, checks));
    layout->addWidget(stxtServiceName);
    layout->addWidget(lvRightList, 1);
    layout->addLayout(OkCancelRow(btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window widens to the longest right.
    connect(lvRightList, &QListWidget::itemChanged, this, [this](QListWidgetItem *entry) {
        const int textWidth = QFontMetrics(lvRightList->font()).horizontalAdvance(entry->text());
        if (textWidth + 80 >= width())
            resize(textWidth + 80, height());
    });

    m_item->PrepareRightTo(lvRightList, TMnuItem::TRightsView::Checks);
    stxtServiceName->setText(TranslateHostText(QStringLiteral("Сервис \"%s\"")).replace(QStringLiteral("%s"), m_item->Caption()));
    if (lvRightList->count() > 0)
        lvRightList->setCurrentRow(0);
    SetFormHelp(this);
    KeepBelowMainForm(this);
}

void TRightsEdit::done(int Result)
{
    if (Result == QDialog::Accepted)
        m_item->ReadChecks(lvRightList);
    QDialog::done(Result);
}

bool EditRights(TMnuItem *Item)
{
    TRightsEdit dialog(Item);
    return win::Dialogs::instance().exec(&dialog) == QDialog::Accepted;
}

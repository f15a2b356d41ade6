#include "uKivDlgBaseForm.h"

#include "uComFormGFG.h"
#include "uKivDataModule.h"
#include "uKivLoadSavesIni.h"

#include <QtGui/QHideEvent>
#include <QtGui/QShowEvent>
#include <QtGui/QAction>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

TKivDlgBaseForm::TKivDlgBaseForm(QWidget *AOwner, quint8 DlgMode, bool KeepButtons, const QString &Schema,
                                 db::Session *Session)
    : TDlgBaseForm(AOwner, DlgMode, KeepButtons, Schema, Session)
    , m_layout(this)
{
    actGetColumnSee = m_layout.AddColumnSeeAction([this](const std::function<void()> &run) { guarded(run); });
    actGetColumnSee->setVisible(false);
}

TKivDlgBaseForm::~TKivDlgBaseForm() = default;

QString TKivDlgBaseForm::GetLayoutSection()
{
    return m_layout.Section(FormSession());
}

TQueryOrderStore *TKivDlgBaseForm::QueryOrderStore()
{
    return ComFormGFGStore(GetShema());
}

void TKivDlgBaseForm::FormCreate()
{
    TDlgBaseForm::FormCreate();
    ViewOnly = false;
    m_layout.LayoutFlag = true;
    m_layout.PositionFirst = true;
    m_layout.HookRefreshEvents();
    m_layout.RestoreBarsState(QString::fromLatin1(metaObject()->className()));
}

void TKivDlgBaseForm::FormShow()
{
    TDlgBaseForm::FormShow();
    RestoreLayout();
    for (QAction *action : {pFirst, pPrev, pNext, pLast, pRefresh})
        if (action)
            action->setVisible(true);
    actGetColumnSee->setVisible(m_layout.ColumnSeeAllowed());
    if (ViewOnly)
        showAsViewOnly();
}

void TKivDlgBaseForm::showAsViewOnly()
{
    if (OkBtn)
        OkBtn->hide();
    if (CancelBtn) {
        SetCloseButton(CancelBtn);
        if (Panel1)
            CancelBtn->move(Panel1->width() - CancelBtn->width() - 4, CancelBtn->y());
    }
}

void TKivDlgBaseForm::FormHide()
{
    SaveLayout();
    m_layout.SaveBarsState(QString::fromLatin1(metaObject()->className()));
}

void TKivDlgBaseForm::showEvent(QShowEvent *e)
{
    TDlgBaseForm::showEvent(e); // the dialog's show opens its lists
    guarded([this] {
        if (FitToContents(m_layout) && ViewOnly)
            showAsViewOnly();
    });
}

void TKivDlgBaseForm::hideEvent(QHideEvent *e)
{
    TDlgBaseForm::hideEvent(e);
    if (!e->spontaneous())
        guarded([this] { FormHide(); });
}

void TKivDlgBaseForm::SaveLayout()
{
    // A tree panel's width is kept under the tree's own name, for every dialog and user.
    for (QTreeView *tree : findChildren<QTreeView *>())
        if (QWidget *holder = tree->parentWidget(); holder && holder != this)
            WriteTreeWidth(tree->objectName(), holder->width());
    m_layout.SaveLayout(GetLayoutSection());
}

void TKivDlgBaseForm::RestoreLayout()
{
    for (QTreeView *tree : findChildren<QTreeView *>())
        if (QWidget *holder = tree->parentWidget(); holder && holder != this)
            holder->resize(ReadTreeWidth(tree->objectName(), holder->width()), holder->height());
    m_layout.RestoreLayout(GetLayoutSection());
}

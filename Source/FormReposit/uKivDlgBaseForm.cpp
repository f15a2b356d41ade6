#include "uKivDlgBaseForm.h"

#include "session.h"
#include "uComFormGFG.h"
#include "uKivDataModule.h"
#include "uKivLoadSavesIni.h"

#include <QtGui/QHideEvent>
#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeView>

TKivDlgBaseForm::TKivDlgBaseForm(QWidget *AOwner, quint8 DlgMode, bool KeepButtons, const QString &Schema,
                                 db::Session *Session)
    : TDlgBaseForm(AOwner, DlgMode, KeepButtons, Schema, Session)
    , m_layout(this)
{
    actGetColumnSee = new QAction(this);
    actGetColumnSee->setObjectName(QStringLiteral("actGetColumnSee"));
    actGetColumnSee->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    actGetColumnSee->setVisible(false);
    addAction(actGetColumnSee);
    connect(actGetColumnSee, &QAction::triggered, this, [this] { guarded([this] { m_layout.ExecuteColumnSee(); }); });
}

TKivDlgBaseForm::~TKivDlgBaseForm() = default;

QString TKivDlgBaseForm::GetLayoutSection()
{
    const db::Session *session = FormSession();
    return (session ? session->userName() : QString()) + QLatin1Char('.')
           + QString::fromLatin1(metaObject()->className());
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

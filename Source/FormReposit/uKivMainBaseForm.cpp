#include "uKivMainBaseForm.h"

#include "uComFormGFG.h"
#include "uComFunctions.h"

#include <QtGui/QHideEvent>
#include <QtGui/QShowEvent>
#include <QtGui/QAction>

TKivMainBaseForm::TKivMainBaseForm(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                                   TICallback *Callback)
    : TMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
    , m_layout(this)
{
    createActions();
}

TKivMainBaseForm::TKivMainBaseForm(QWidget *AOwner, const QString &Schema, db::Session *Session,
                                   const QString &AccessMode)
    : TMainBaseForm(AOwner, Schema, Session, AccessMode)
    , m_layout(this)
{
    createActions();
}

void TKivMainBaseForm::createActions()
{
    actEventKeyDownEsc = new QAction(this);
    actEventKeyDownEsc->setObjectName(QStringLiteral("actEventKeyDownEsc"));
    actEventKeyDownEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actEventKeyDownEsc);
    connect(actEventKeyDownEsc, &QAction::triggered, this, [this] { close(); });

    actGetColumnSee = m_layout.AddColumnSeeAction([this](const std::function<void()> &run) { guarded(run); });
}

TKivMainBaseForm::~TKivMainBaseForm() = default;

QString TKivMainBaseForm::GetLayoutSection()
{
    return m_layout.Section(FormSession());
}

TQueryOrderStore *TKivMainBaseForm::QueryOrderStore()
{
    return ComFormGFGStore(GetShema());
}

void TKivMainBaseForm::FormCreate()
{
    TMainBaseForm::FormCreate();
    m_layout.LayoutFlag = true;
    m_layout.HookRefreshEvents();
    m_layout.RestoreBarsState(QString::fromLatin1(metaObject()->className()));
}

void TKivMainBaseForm::FormShow()
{
    // The form shows with whatever could be applied.
    try {
        TMainBaseForm::FormShow();
        m_layout.RestoreLayout(GetLayoutSection());
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TKivMainBaseForm.FormShow: ") + QString::fromLocal8Bit(e.what()));
    }
    actGetColumnSee->setVisible(m_layout.ColumnSeeAllowed());
    actGetColumnSee->setEnabled(actGetColumnSee->isVisible());
}

void TKivMainBaseForm::FormHide()
{
    m_layout.SaveLayout(GetLayoutSection());
    m_layout.SaveBarsState(QString::fromLatin1(metaObject()->className()));
}

void TKivMainBaseForm::showEvent(QShowEvent *e)
{
    TMainBaseForm::showEvent(e); // the form's show opens its lists
    guarded([this] { m_layout.FitWindow(); });
}

void TKivMainBaseForm::hideEvent(QHideEvent *e)
{
    TMainBaseForm::hideEvent(e);
    if (!e->spontaneous())
        guarded([this] { FormHide(); });
}

/*
 * Builds the shared list dialog: a grid over one query, a navigator bar above it and two shortcuts
 * that work on the grid. A derived picker sets the query text and adds columns, calls OpenList
 * from its FormShow and copies the current record in TakeResult. Double click and Ctrl+Enter go
 * through the virtual ConfirmCurrent, plain Enter goes straight to accept, so a derived class can
 * give the first two another meaning. Hiding the dialog closes the query, so results have to be
 * copied out before that.
 */
#include "uParamPicker.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"

#include "datasource.h"
#include "keystate.h"
#include "titlefit.h"

#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TParamPicker::TParamPicker(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    qList = new TOraQuery(this, QStringLiteral("qList"));
    m_source = std::make_unique<db::DataSource>(qList);
    grdList = new TPlusDBGrid(this);
    m_gridGuard.grid = grdList;
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setDataSource(m_source.get());
    grdList->setReadOnly(true);
    barNavigator = new QToolBar(this);
    barNavigator->setObjectName(QStringLiteral("barNavigator"));
    barNavigator->setWindowTitle(QStringLiteral("Navigatsija"));
    barNavigator->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    // The cast is unchecked: it holds only while the base form's layout is a QVBoxLayout.
    // Inserting at 0 and then 1 puts the bar and the grid above whatever the base form has laid
    // out already.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barNavigator);
    box->insertWidget(1, grdList, 1);

    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] {
        if (!win::isKeyDown(win::ModifierKey::Control))
            guarded([this] { ConfirmCurrent(); });
    });
    actConfirm = new QAction(this);
    actConfirm->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Widget context makes the key act only while the grid itself has the focus.
    actConfirm->setShortcutContext(Qt::WidgetShortcut);
    grdList->addAction(actConfirm);
    connect(actConfirm, &QAction::triggered, this, [this] { guarded([this] { ConfirmCurrent(); }); });
    actOk = new QAction(this);
    actOk->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actOk->setShortcutContext(Qt::WidgetShortcut);
    grdList->addAction(actOk);
    connect(actOk, &QAction::triggered, this, [this] { guarded([this] { accept(); }); });
}

TParamPicker::~TParamPicker() = default;

TParamPicker::GridGuard::~GridGuard()
{
    // Runs while the members are destroyed, in reverse order of declaration, so the grid dies
    // before m_source. Deleting it also removes it from its parent's children, so the dialog does
    // not delete it a second time.
    delete grid;
}

void TParamPicker::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetServiceGridTexts(grdList);
}

void TParamPicker::FormShow()
{
    // A picker's caption names what is chosen from ("Версии" and the application).
    win::fitTitle(this);
    TKivDlgBaseForm::FormShow();
}

void TParamPicker::FormHide()
{
    TKivDlgBaseForm::FormHide();
    qList->close();
}

void TParamPicker::accept()
{
    // Enter and double click arrive here without passing through the button, so its disabled state
    // has to be checked again.
    if (OkBtn->isEnabled() && TakeResult())
        TKivDlgBaseForm::accept();
}

void TParamPicker::ConfirmCurrent()
{
    accept();
}

TPlusDBColumn *TParamPicker::AddColumn(const QString &Field, const QString &Caption, int Width)
{
    TPlusDBColumn *column = grdList->addColumn(Field);
    // The grid's column titles are set after the form's texts were translated.
    column->setCaption(TranslateEnText(Caption));
    column->setWidth(Width);
    return column;
}

bool TParamPicker::OpenList()
{
    // A query that is already open keeps its rows; a picker that changes the SQL must close the
    // query first.
    if (!qList->isActive())
        qList->open();
    SetCurrentQuery(qList);
    if (!HasRecords())
        return false;
    grdList->setFocus();
    return true;
}

bool TParamPicker::HasRecords() const
{
    return qList->isActive() && !qList->isEmpty();
}

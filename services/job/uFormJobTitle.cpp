/*
 * Shows the job titles in a grid and lets an operator with the editing right add or rename them.
 * The constructor links query, data source and grid and builds the bar; FormCreate then prepares
 * the texts and the grid, and FormShow applies the right and opens the query. A command runs its
 * Execute method through guarded, which opens the edit dialog and, if that reports success,
 * refreshes the list and returns to the affected row by ID. FEdit has to be filled in before
 * FormShow reads it.
 */
#include "uFormJobTitle.h"

#include "uFormJobTitleEdit.h"

#include "uDirectoryForms.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uTranslationModule.h"

#include "datasource.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

} // namespace

TFormJobTitle::TFormJobTitle(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                             TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    setObjectName(QStringLiteral("FormJobTitle"));
    qJobTitle = new TOraQuery(this, QStringLiteral("qJobTitle"));
    SetListQuery(qJobTitle, "V_JOBTITLE");
    m_source = std::make_unique<db::DataSource>(qJobTitle);

    barJobTitle = new QToolBar(this);
    barJobTitle->setObjectName(QStringLiteral("barJobTitle"));
    barJobTitle->setWindowTitle(QStringLiteral("Dolzhnosti"));
    grdJobTitle = new TPlusDBGrid(this);
    grdJobTitle->setObjectName(QStringLiteral("grdJobTitle"));
    grdJobTitle->Mark()->setPrimaryField(QStringLiteral("ID"));
    grdJobTitle->setDataSource(m_source.get());
    grdJobTitle->addColumn(QStringLiteral("ID"))->setCaption(QStringLiteral("ID"));
    grdJobTitle->addColumn(QStringLiteral("NAME"))->setCaption(tr_(u"Должность"));
    // The cast is unchecked and relies on the base form having installed a QVBoxLayout. The bar
    // and the grid go in front of whatever that layout already holds, and the grid takes the spare
    // height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barJobTitle);
    box->insertWidget(1, grdJobTitle, 1);

    // The method pointer is captured by value, since the action fires long after make has
    // returned.
    const auto make = [this](const char *name, const QString &text, Qt::Key key, void (TFormJobTitle::*run)()) {
        return AddFormAction(this, name, text, key, [this, run] { guarded([this, run] { (this->*run)(); }); });
    };
    ActionAddJobTitle = make("ActionAddJobTitle", tr_(u"Добавить"), Qt::Key_Insert, &TFormJobTitle::ActionAddJobTitleExecute);
    ActionEditJobTitle = make("ActionEditJobTitle", tr_(u"Изменить"), Qt::Key_F4, &TFormJobTitle::ActionEditJobTitleExecute);
    SetServiceCommandImages({{ActionAddJobTitle, TServiceCommand::Add}, {ActionEditJobTitle, TServiceCommand::Edit}});
    ShowBarPictures(barJobTitle);
    barJobTitle->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barJobTitle->addSeparator();
    barJobTitle->addActions({ActionAddJobTitle, ActionEditJobTitle});
}

TFormJobTitle::~TFormJobTitle()
{
    // The grid links to the data source, which dies before the form's children.
    delete grdJobTitle;
}

void TFormJobTitle::InitAccessList()
{
    // The single callback matches the single right in the service's access table; further rights
    // must be added in the same order.
    FuncAccessList()->Add([this](bool on) { FEdit = on; });
}

void TFormJobTitle::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetupServiceGrid(grdJobTitle, actEventKeyDownEsc);
    SetCurrentQuery(qJobTitle);
}

void TFormJobTitle::FormShow()
{
    TKivMainBaseForm::FormShow();
    ActionAddJobTitle->setEnabled(FEdit);
    ActionEditJobTitle->setEnabled(FEdit);
    // A form shown again keeps its open list and current row.
    if (!qJobTitle->isActive())
        qJobTitle->open();
}

void TFormJobTitle::ActionAddJobTitleExecute()
{
    // The dialog fills in the ID of the new row, which is used only when Add returns true.
    int id = 0;
    if (TFormJobTitleEdit::Add(this, FormShema(), FormSession(), id))
        RefreshAndLocate(qJobTitle, QStringLiteral("ID"), id);
}

void TFormJobTitle::ActionEditJobTitleExecute()
{
    // Without a current row there is no ID or name to hand to the dialog.
    if (!qJobTitle->isActive() || qJobTitle->isEmpty())
        return;
    const int id = qJobTitle->value(QStringLiteral("ID")).toInt();
    if (TFormJobTitleEdit::Change(this, FormShema(), FormSession(), id, qJobTitle->value(QStringLiteral("NAME")).toString()))
        RefreshAndLocate(qJobTitle, QStringLiteral("ID"), id);
}

#include "uSelectAppType.h"

#include "uImportRun.h"

#include "dbnavigator.h"
#include "uGridConfirm.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uServiceFormTexts.h"

#include "datasource.h"
#include "dialogs.h"

#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

constexpr int s_nameWidth = 241;
constexpr QSize s_size(340, 300);

// Texts stored in transliteration; the form's translation shows them in the operator's language.
TPlusDBColumn *addListColumn(TPlusDBGrid *grid, const QString &field, const QString &caption)
{
    TPlusDBColumn *column = grid->addColumn(field);
    column->setCaption(TranslateEnText(caption));
    return column;
}

} // namespace

TfmSelectAppType::TfmSelectAppType(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectAppType"));
    // No system menu: the window ends through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Vybor tipa terminal'nogo PO"));
    SetAplTranslation(true);
    qAppType = new TOraQuery(this, QStringLiteral("qAppType"));
    qAppType->setSql(QStringLiteral("SELECT APPTYPEID, APPTYPENAME FROM &shema.V_APPTYPE ORDER BY APPTYPEID"));
    m_source = std::make_unique<db::DataSource>(qAppType);
    grdAppType = new TPlusDBGrid(this);
    grdAppType->setObjectName(QStringLiteral("grdAppType"));
    grdAppType->setReadOnly(true);
    grdAppType->setDataSource(m_source.get());
    addListColumn(grdAppType, QStringLiteral("APPTYPEID"), QStringLiteral("#"));
    addListColumn(grdAppType, QStringLiteral("APPTYPENAME"), QStringLiteral("Nazvanie"))->setWidth(s_nameWidth);
    navAppType = new TDBNavigator(this);
    navAppType->setObjectName(QStringLiteral("navAppType"));
    navAppType->setDataSource(m_source.get());
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, grdAppType, 1);
    box->insertWidget(1, navAppType, 0, Qt::AlignLeft);
    box->insertWidget(2, StatusBar);

    resize(s_size);
    OkBtn->setText(QStringLiteral("Prodolzhit'"));
    CancelBtn->setText(QStringLiteral("Prervat' zagruzku"));
    ConfirmOnGrid(grdAppType, [this] { guarded([this] { accept(); }); });
}

TfmSelectAppType::~TfmSelectAppType()
{
    // The grid and the navigator link to the data source, which dies before the form's children.
    navAppType->setDataSource(nullptr);
    delete grdAppType;
}

void TfmSelectAppType::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    SetServiceGridTexts(grdAppType);
}

// The framework gives the list its commands menu and the navigator its hints here.
void TfmSelectAppType::AfterCreationSteps()
{
    TKivDlgBaseForm::AfterCreationSteps();
    grdAppType->setContextMenuPolicy(Qt::NoContextMenu);
    // The hints show in the status bar as the pointer passes over the buttons.
    for (QAbstractButton *button : navAppType->Buttons())
        if (button)
            button->setStatusTip(button->toolTip());
}

void TfmSelectAppType::FormShow()
{
    TKivDlgBaseForm::FormShow();
    m_appTypeId = -1;
    qAppType->open();
    SetCurrentQuery(qAppType);
    grdAppType->setFocus();
}

void TfmSelectAppType::FormHide()
{
    TKivDlgBaseForm::FormHide();
    qAppType->close();
}

// The buttons' texts are longer than the dialog's usual buttons in some languages.
void TfmSelectAppType::AfterTranslate()
{
    TKivDlgBaseForm::AfterTranslate();
    for (QPushButton *button : {OkBtn, CancelBtn})
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
    CenterButtons();
}

void TfmSelectAppType::done(int r)
{
    // Taken before the window hides, since hiding closes the list.
    const bool chosen = r == QDialog::Accepted && qAppType->isActive() && !qAppType->isEmpty();
    m_appTypeId = chosen ? qAppType->value(QStringLiteral("APPTYPEID")).toInt() : -1;
    TKivDlgBaseForm::done(r);
    if (isVisible())
        m_appTypeId = -1; // closing was refused
}

bool TfmSelectAppType::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        StatusBar->showMessage(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return TKivDlgBaseForm::event(e);
}

int SelectAppType(db::Session &session, const QString &schema)
{
    win::Dialogs::instance().messageDlg(ImportTr("Тип терминального ПО не определен!") + QLatin1Char('\n')
                                            + ImportTr("Выберите из списка."),
                                        win::MessageDlgType::Information, {win::DialogAnswer::Ok});
    std::unique_ptr<TfmSelectAppType> form(CreateForm<TfmSelectAppType>(nullptr, schema, &session));
    win::Dialogs::instance().exec(form.get());
    return form->AppTypeID();
}

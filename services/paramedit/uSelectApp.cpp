/*
 * Lets the operator pick an application and, through a nested TfmSelectAppVer, one of its
 * versions. acSelectExecute runs the nested picker and stores the version together with the
 * application it belongs to. Double click and Ctrl+Enter only do that and leave the dialog open,
 * while accept reaches TakeResult, which asks for a version if the stored pair does not fit the
 * current row. Both acSelect and OK stay disabled until FormShow finds records.
 */
#include "uSelectApp.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uSelectAppVer.h"
#include "uTranslationModule.h"

#include "dialogs.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TfmSelectApp::TfmSelectApp(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TParamPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectApp"));
    setWindowTitle(QStringLiteral("Vybor prilozhenija"));
    SetAplTranslation(true);
    // With the macros below the text ends in ORDER BY APPNAME.
    qList->setSql(QStringLiteral("SELECT APPID, APPNAME, APPDESC FROM &shema.V_FULLAPP &ORDER &FIELD"));
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("APPNAME"));
    AddColumn(QStringLiteral("APPNAME"), QStringLiteral("Nazvanie prilozhenija"), 150);
    AddColumn(QStringLiteral("APPDESC"), QStringLiteral("Opisanie prilozhenija"), 300);

    acSelect = new QAction(QStringLiteral("Vybrat' versiju"), this);
    acSelect->setObjectName(QStringLiteral("acSelect"));
    acSelect->setToolTip(QStringLiteral("Vybrat' versiju prilozhenija"));
    acSelect->setStatusTip(acSelect->toolTip());
    // The list's own Ctrl+Enter would make the shortcut ambiguous; this one stands for it.
    grdList->removeAction(actConfirm);
    acSelect->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acSelect->setEnabled(false);
    // Added to the dialog, not to the grid, and left with the default window context, so the
    // shortcut works wherever the focus is inside the dialog.
    addAction(acSelect);
    connect(acSelect, &QAction::triggered, this, [this] { guarded([this] { acSelectExecute(); }); });
    barSelect = new QToolBar(this);
    barSelect->setObjectName(QStringLiteral("barSelect"));
    barSelect->setWindowTitle(QStringLiteral("Vybor"));
    barSelect->addAction(acSelect);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barSelect);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    lblStatus = new QLabel(StatusBar);
    StatusBar->addWidget(lblStatus, 1);
    // The position is looked up because barSelect, inserted at 0, has already moved the grid down
    // by one.
    box->insertWidget(box->indexOf(grdList) + 1, StatusBar);

    OkBtn->setText(QStringLiteral("Vybrat'"));
    // Enabled once the list shows an application; until then nothing can be chosen.
    OkBtn->setEnabled(false);
}

TfmSelectApp::~TfmSelectApp() = default;

bool TfmSelectApp::Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 &VersionID)
{
    std::unique_ptr<TfmSelectApp> picker(CreateForm<TfmSelectApp>(Owner, Schema, Session));
    // An id of 0 means that no version was chosen, even if the dialog was accepted. On false the
    // caller's VersionID is left untouched.
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted || picker->ApplicationVersionID() == 0)
        return false;
    VersionID = picker->ApplicationVersionID();
    return true;
}

void TfmSelectApp::FormShow()
{
    TParamPicker::FormShow();
    if (!OpenList())
        return;
    acSelect->setEnabled(true);
    OkBtn->setEnabled(true);
}

void TfmSelectApp::ConfirmCurrent()
{
    // A double click gets here whatever the state of the action, so the check keeps it from acting
    // on a list that was not enabled.
    if (acSelect->isEnabled())
        acSelectExecute();
}

void TfmSelectApp::acSelectExecute()
{
    if (!HasRecords())
        return;
    // The id and name are read before the nested picker runs, so the version is later stored with
    // the application it was asked for.
    const qint32 appId = qList->value(QStringLiteral("APPID")).toInt();
    const QString appName = qList->value(QStringLiteral("APPNAME")).toString();
    qint32 versionId = 0;
    QString appVer;
    const QString caption = TranslatedOrSame(QStringLiteral("Версии")) + QLatin1Char(' ') + appName;
    // Cancelling the nested picker returns before anything is stored, so an earlier choice and its
    // status text survive.
    if (!TfmSelectAppVer::Choose(this, FormShema(), FormSession(), appId, caption, versionId, appVer))
        return;
    lblStatus->setText(TranslatedOrSame(QStringLiteral("Текущий выбор:")) + QLatin1Char(' ') + appName
                           + QLatin1Char(' ') + appVer);
    // The two ids are one result and must change together; TakeResult compares both.
    m_versionId = versionId;
    m_appId = appId;
}

bool TfmSelectApp::TakeResult()
{
    // OK chooses the current application: its version is asked for unless it was chosen
    // already, and the picker stays open when none is.
    if (!HasRecords())
        return false;
    const qint32 appId = qList->value(QStringLiteral("APPID")).toInt();
    // Say version 40 was chosen for application 7 and the current row is now application 9: 7
    // differs from 9, so a version is asked for. If that is cancelled, m_appId is still 7, the
    // test below gives false and the picker stays open. Back on application 7, OK accepts version
    // 40 without asking.
    if (m_versionId == 0 || m_appId != appId)
        acSelectExecute();
    return m_versionId != 0 && m_appId == appId;
}

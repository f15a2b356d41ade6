/*
 * Lists the versions of one application and returns the id and text of the chosen one. The
 * application and an optional version to leave out are fixed as query parameters in the
 * constructor, so they cannot differ between the text and the open list. FormShow opens the list
 * and enables OK if it holds rows; TakeResult then copies the record into members, which Choose
 * reads after the dialog has ended.
 */
#include "uSelectAppVer.h"

#include "uOraQuery.h"

#include "dialogs.h"

#include <QtWidgets/QPushButton>

TfmSelectAppVer::TfmSelectAppVer(QWidget *AOwner, const QString &Schema, db::Session *Session, qint32 AppID,
                                 qint32 ExcludedVersionID)
    : TParamPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectAppVer"));
    SetAplTranslation(true);
    qList->setSql(QStringLiteral("SELECT APPLICATIONVERSIONID, APPID, APPVER, DATECREATE FROM &shema.V_FULLAPPVERSION "
                                 "WHERE APPID = :ID AND APPLICATIONVERSIONID <> :EXCLUDED &ORDER &FIELD"));
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    // Rows come in order of creation date, and versions of the same date in order of APPVER.
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("DATECREATE, APPVER"));
    qList->setParamValue(QStringLiteral("ID"), AppID);
    qList->setParamValue(QStringLiteral("EXCLUDED"), ExcludedVersionID);
    AddColumn(QStringLiteral("APPVER"), QStringLiteral("Versija"), 70);
    AddColumn(QStringLiteral("DATECREATE"), QStringLiteral("Data sozdanija"), 120);
    OkBtn->setText(QStringLiteral("Vybrat'"));
    OkBtn->setEnabled(false);
}

TfmSelectAppVer::~TfmSelectAppVer() = default;

bool TfmSelectAppVer::Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 AppID,
                             const QString &Caption, qint32 &VersionID, QString &AppVer, qint32 ExcludedVersionID)
{
    std::unique_ptr<TfmSelectAppVer> picker(CreateForm<TfmSelectAppVer>(Owner, Schema, Session, AppID, ExcludedVersionID));
    // Without a caption from the caller the form keeps its own title handling; KeepFormCaption is
    // called only along with a title to keep.
    if (!Caption.isEmpty()) {
        picker->KeepFormCaption();
        picker->setWindowTitle(Caption);
    }
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return false;
    // Read from the picker's members, because FormHide closes the query. On a cancelled dialog
    // neither output is written.
    VersionID = picker->ApplicationVersionID();
    AppVer = picker->AppVer();
    return true;
}

void TfmSelectAppVer::FormShow()
{
    TParamPicker::FormShow();
    if (OpenList())
        OkBtn->setEnabled(true);
}

bool TfmSelectAppVer::TakeResult()
{
    if (!HasRecords())
        return false;
    m_versionId = qList->value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
    m_appVer = qList->value(QStringLiteral("APPVER")).toString();
    return true;
}

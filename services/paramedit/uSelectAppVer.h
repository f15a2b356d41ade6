#pragma once

// Chooses one version of an application (its id given as the picker's parameter).

#include "uParamPicker.h"

class TfmSelectAppVer : public TParamPicker
{
    Q_OBJECT
public:
    // ExcludedVersionID: a version left out of the list (a template's own version when it
    // moves to another); -1 for none.
    TfmSelectAppVer(QWidget *AOwner, const QString &Schema, db::Session *Session, qint32 AppID,
                    qint32 ExcludedVersionID = -1);
    ~TfmSelectAppVer() override;

    qint32 ApplicationVersionID() const { return m_versionId; }
    QString AppVer() const { return m_appVer; }

    // Shows the picker; true with the results set when the operator chose a version.
    static bool Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 AppID,
                       const QString &Caption, qint32 &VersionID, QString &AppVer, qint32 ExcludedVersionID = -1);

protected:
    void FormShow() override;
    bool TakeResult() override;

private:
    qint32 m_versionId = 0;
    QString m_appVer;
};

#pragma once

// The modal list of configuration templates from which a configuration is created or
// copied, or to which one is moved: optionally only one application version, only
// application types allowed on one terminal model, and only one application's
// templates but one.

#include "uConfigPicker.h"

#include <QtCore/QVariantList>

class TfmSelectTemplate : public TConfigPicker
{
    Q_OBJECT
public:
    TfmSelectTemplate(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectTemplate() override;

    // Inputs, set before showing. A null version lists every version; a terminal model
    // of 0 allows every application type.
    QVariant AppVersionFilter;
    QVariant TemplateToShow;
    int TerminalTypeId = 0;
    // Lists only the templates of the application named AppName, without the template
    // ExcludedTemplateId (the template change of a configuration).
    void RestrictToApplication(const QString &AppName, int ExcludedTemplateId);

    // After OK: TemplateConfigID, TemplateConfigName, TemplateConfigDesc, AppName,
    // AppVersion, AppDesc, AppVerID.
    QVariantList Result;
    enum ResultIndex { rTemplateId, rTemplateName, rTemplateDesc, rAppName, rAppVersion, rAppDesc, rAppVerId };

protected:
    void PrepareList() override;
    QPair<QString, QVariant> StartRecord() const override;
    QString DetailText() const override;
    void TakeResult() override;

private:
    QString m_appName;
    int m_excludedTemplate = 0;
    bool m_restricted = false;
};

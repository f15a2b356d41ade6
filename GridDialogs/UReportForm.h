#pragma once

// The grid report dialog: file name, format, the child table and only-marked options;
// "Создать" writes the file and reports it saved, "Просмотр" writes it and opens it.

#include "uGridDialogForm.h"
#include "uReportWriter.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class TFReportForm : public TGridDialogForm
{
    Q_OBJECT
public:
    TFReportForm(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle, const QString &AChildTitle,
                 const gd::DialogTexts &ATexts, QWidget *AOwner = nullptr);

    static gd::TextDefaults Defaults();

    void SetFileName(const QString &AName);
    QString FileName() const;
    void SetFormat(TReportFormat AFormat);
    void SetIncludeChild(bool AOn);
    void SetOnlyMarked(bool AOn);
    bool OnlyMarkedEnabled() const;
    bool IncludeChildEnabled() const;
    // Writes the report; AView opens it afterwards. False when the file cannot be
    // written (the dialog stays open).
    bool Write(bool AView);

private:
    void ApplyNameRule();

    db::DataSet *m_parent;
    db::DataSet *m_child;
    QString m_parentTitle;
    QString m_childTitle;
    QLineEdit *edFile = nullptr;
    QComboBox *rgFormat = nullptr;
    QCheckBox *cbChild = nullptr;
    QCheckBox *cbOnlyMarked = nullptr;
};

// The dialog as the report exports open it.
void RunGridReport(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle, const QString &AChildTitle,
                   bool UseIni, int LangID, bool AAlwaysLookForFile);

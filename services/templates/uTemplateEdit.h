#pragma once

// Creates a template, changes its name and description, shows it read-only, or copies
// it. A new template gets its body from the version's parameters, a copy the body of
// its source. OK writes and commits; a failed write undoes only what this dialog wrote.

#include "uKivDlgBaseForm.h"

#include <QtCore/QVariantList>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TOraQuery;

class TfmTemplateEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeChange = 0, ModeCreate = 1, ModeView = 2, ModeCopy = 3 };

    TfmTemplateEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmTemplateEdit() override;

    // TemplateConfigID, TemplateConfigName, TemplateConfigDesc, DateCreate, AppName,
    // AppDesc, AppVersion, ApplicationVersionID; empty to create a template.
    QVariantList Record;
    bool CopyMode = false;

    // The template created, copied or changed.
    qint32 TemplateId = 0;
    qint32 VersionId = 0;
    Mode CurrentMode() const;

    QLineEdit *edTemplateID = nullptr;
    QLineEdit *edDateCreate = nullptr;
    QLineEdit *edTemplateName = nullptr;
    QPlainTextEdit *reTemplateDesc = nullptr;
    QGroupBox *pgboxApp = nullptr;
    QLineEdit *edAppName = nullptr;
    QLineEdit *edAppVersion = nullptr;
    QPlainTextEdit *reAppDesc = nullptr;
    QAction *acSelectApp = nullptr;
    QToolButton *btnSelectApp = nullptr;
    TOraQuery *OraQuery1 = nullptr;

    static constexpr int NameLength = 50;
    static constexpr int DescLength = 255;

    void acSelectAppExecute();
    void accept() override;

protected:
    void FormShow() override;

private:
    void buildForm();
    void fillFromRecord();
    void showVersion(qint32 Version);
    bool checkInput();
    void save();

    QList<QWidget *> m_headRows;
};

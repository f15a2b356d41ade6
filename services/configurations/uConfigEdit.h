#pragma once

// The dialog that creates a configuration from a template, changes a configuration's
// description, load mode and software release, shows one, or copies one into a new
// configuration. It is the only place where the load mode the load server reads is set.
// The database work happens when OK is pressed, which commits the shared session.

#include "uKivDlgBaseForm.h"

#include <QtCore/QVariant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The values of the configuration the dialog opens on (every mode but create), as the
// list row holds them. The last-load values are not known to the list and stay null.
struct TConfigEditInput
{
    QVariant TerminalConfigID;
    QVariant AppID, AppName, AppVer, AppDesc;
    QVariant DateCreate;
    QVariant TemplateConfigID, TemplateConfigName, TemplateConfigDesc;
    QVariant TerminalConfigDesc;
    QVariant LoadMode;
    QVariant IsFullLoadParam;
    QVariant ApplicationVersionID;
    QVariant AppType, ExistFile;
    QVariant AppBuildID, AppBuildName, AppBuildDesc, ABDateLoad;
    QVariant LastParamLoad, LastSoftLoad, LastLoadMode;
};

class TfmConfigEdit : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmConfigEdit(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmConfigEdit() override;

    // Set by the caller before showing; create mode is neither view nor copy without input.
    TConfigEditInput Input;
    bool HasInput = false;
    bool IsView = false;
    bool IsCopy = false;

    // The configuration; in create and copy mode the new one after OK.
    int ConfigId = 0;
    int AppId = 0;
    int VersionId = 0;
    int SourceVersionId = 0;
    int TemplateId = 0;
    int LastLoadModeIndex = 0;
    // The dialog offers no terminal choice.
    int TerminalId = 0;
    bool HasSoftware = false;
    QVariant BuildId;
    QVariant SourceBuildId;

    QLineEdit *edConfigID = nullptr;
    QLineEdit *edDateCreate = nullptr;
    QLineEdit *reDesc = nullptr;
    QGroupBox *gbLastLoad = nullptr;
    QLineEdit *edLastParamDate = nullptr;
    QLineEdit *edLastSoftDate = nullptr;
    QLineEdit *edLastMode = nullptr;
    QGroupBox *gbLoad = nullptr;
    QComboBox *cbLoadMode = nullptr;
    QCheckBox *pchFullParam = nullptr;
    QLineEdit *edAppName = nullptr;
    QLineEdit *edAppVer = nullptr;
    QLineEdit *edAppDesc = nullptr;
    QLineEdit *edTemplName = nullptr;
    QLineEdit *edTemplDesc = nullptr;
    QLineEdit *edBuildName = nullptr;
    QLineEdit *edBuildDesc = nullptr;
    QLineEdit *edBuildDate = nullptr;
    QCheckBox *pchUseCurrentBuild = nullptr;
    QAction *acSelectTemplate = nullptr;
    QAction *acSelectBuild = nullptr;
    QAction *acClearBuild = nullptr;

    void acSelectTemplateExecute();
    void acSelectBuildExecute();
    void acClearBuildExecute();
    void cbLoadModeChange();
    void OkBtnClick();
    void SetBuild(const QVariant &Value);
    // What the dialog shows as its caption for the mode and configuration.
    QString ModeCaption() const;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    QWidget *buildGeneral();
    QGroupBox *buildLastLoad();
    QGroupBox *buildLoad();
    QGroupBox *buildApplication();
    QGroupBox *buildTemplate();
    void createActions();
    void fillFromInput();
    void applyModeVisibility();
    bool IsCreate() const { return !HasInput && !IsCopy && !IsView; }
    QVariant callFunction(const QString &Routine, const QVariantMap &Args, QVariantMap *Outs = nullptr);
    void callProcedure(const QString &Routine, const QVariantMap &Args);
    bool refuseModeForLoadedTerminals(int Index);
    void applyFullLoadRule(int Index);
    void setLoadModeIndex(int Index);
    void saveAll();
    void writeConfig();
};

#pragma once

// The import window: starts a parameter-file or software-file import on the session it
// is given and shows what the run loaded. The run stays uncommitted until the operator
// saves; undo, cancel, closing and hiding roll it back. The creator sets the Allowed
// flags, runs one import action directly and shows the window only when it succeeded.

#include "uKivDlgBaseForm.h"

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class TImportDbRoutines;
class TImportDialogs;
class TImportXML;

class TfmImportXML : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmImportXML(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmImportXML() override;

    // Set by the creator before the window is used.
    bool ParamAllowed = true;
    bool SoftAllowed = true;
    bool AnyFileAllowed = false;
    // The software dialog was confirmed with a file name.
    bool SoftFileChosen = false;

    // The application of the last successful run, -1 when there was none.
    int AppId() const { return m_appId; }
    // The last action imported something that waits for Save or Undo.
    bool IsPending() const;

    void acImportParamExecute();
    // Import errors pass on to the caller after the run is rolled back.
    void acImportSoftExecute();
    void acSaveExecute();
    void acUnDoExecute();
    void OkBtnClick();
    void CancelBtnClick();

    void ClearResults();
    void SetResultState(bool Pending);
    bool IsSingleAppVersion();
    void ComputeStats();
    // Labels follow the fields to their right after translation changed their widths.
    void AlignLabels();

    QToolBar *ToolBar1 = nullptr;
    QWidget *paResult = nullptr;
    QLabel *laAppName = nullptr;
    QLineEdit *edAppName = nullptr;
    QLabel *laVersions = nullptr;
    QListWidget *lboxVersion = nullptr;
    QGroupBox *pgboxQntElement = nullptr;
    QLineEdit *edQntModule = nullptr;
    QLineEdit *edQntSection = nullptr;
    QLineEdit *edQntParam = nullptr;
    QLineEdit *edQntArray = nullptr;
    QLineEdit *edQntTable = nullptr;
    QAction *acImportParam = nullptr;
    QAction *acImportSoft = nullptr;
    QAction *acSave = nullptr;
    QAction *acUnDo = nullptr;

protected:
    void FormShow() override;
    void FormHide() override;
    void FormClose(TCloseAction &Action) override;
    bool event(QEvent *e) override;
    void AfterTranslate() override;

private:
    void buildForm();
    void buildCounters();
    void fitCounters();
    void showCounters(bool Shown);
    void placeVersions();
    void createActions();
    QString chooseFile(const QString &title, const QString &filter);
    void showRun(bool withCounters);
    void rollbackQuietly();

    std::unique_ptr<TImportDbRoutines> m_db;
    std::unique_ptr<TImportDialogs> m_operator;
    std::unique_ptr<TImportXML> m_engine;
    int m_appId = -1;
};

#pragma once

// The configuration templates service's main window: the list of templates, their
// creation, copy, change, view and deletion, record marks, a details panel, a legend of
// the software column and the template's file operations.

#include "uKivMainBaseForm.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QRect;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfmTemplate : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TfmTemplate(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID, TICallback *Callback);
    // Without the host (tests): the given session, schema and rights.
    TfmTemplate(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &AccessMode);
    ~TfmTemplate() override;

    // Rights in the order of the service's access list: the first governs change and
    // copy, the second creation.
    bool CanCopyChange = false;
    bool CanCreate = false;
    bool CanDelete = false;
    bool CanEditBody = false;
    bool CanChangeVersion = false;

    TOraQuery *OraQuery1 = nullptr;
    TPlusDBGrid *pdbgrTemplate = nullptr;
    QToolBar *barTemplate = nullptr;
    QAction *acInsert = nullptr;
    QAction *acCopy = nullptr;
    QAction *acUpdate = nullptr;
    QAction *acDelete = nullptr;
    QAction *acEditReadOnly = nullptr;
    QAction *acTemplateBody = nullptr;
    QAction *acViewBuilds = nullptr;
    QAction *acChangeVersion = nullptr;
    QAction *acMarked = nullptr;
    QAction *acFileOperation = nullptr;
    QAction *acViewBasement = nullptr;
    QAction *acViewLegend = nullptr;
    QWidget *pnlBasement = nullptr;
    QWidget *pnlLegend = nullptr;
    // The legend's sample of a marked record, shown while any record is marked.
    QLabel *lblMarkSample = nullptr;
    QLineEdit *edDateCreate = nullptr;
    QPlainTextEdit *reTemplateDesc = nullptr;
    QPlainTextEdit *reAppDesc = nullptr;

    // Mode: TfmTemplateEdit::Mode.
    void EditTemplate(int Mode);
    void acDeleteExecute();
    void acTemplateBodyExecute();
    void acViewBuildsExecute();
    void acChangeVersionExecute();
    // Opens the current template's file operations; errors are logged, not shown.
    void acFileOperationExecute();
    // Shows the body editor; GroupIds empty for one template.
    void EditTemplateBody(int TemplateId, const QString &Name, int VersionId, const QList<qint32> &GroupIds);
    void acMarkedExecute();
    void LocateTemplate(int TemplateId);
    void UpdateEditActions();
    // Fills the details panel now, as its timer does.
    void ShowBasement();

protected:
    void InitAccessList() override;
    void InitForm() override;
    void FormCreate() override;
    void FormHide() override;

private:
    void buildForm();
    void buildBasement(QSplitter *splitter);
    void buildLegend();
    void buildSoftwareColumn();
    void drawSoftwareImage(QPainter *painter, const QRect &rect);
    void OpenFileOperations();
    void createActions();
    void UpdateActions();
    bool HasRecords() const;
    int CurrentTemplateId() const;
    QVariantList CurrentRecord() const;
    bool HasConfigurations(int TemplateId);
    void DeleteTemplate(int TemplateId);
    // False when the operator cancelled the build choice; Build stays null without a choice.
    bool SelectBuild(int Version, QVariant &Build);
    bool MoveToVersion(int TemplateId, int Version, const QVariant &Build);

    quint32 m_updateConfigsMessage = 0;

    std::unique_ptr<db::DataSource> m_source;
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *tmBasement = nullptr;
    QSplitter *m_splitter = nullptr;
};

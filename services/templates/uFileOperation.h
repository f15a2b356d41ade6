#pragma once

// The file operations of one template ("FTP commands"): their list, deletion, and the
// addition of a file load, which the file packer turns into command packets and the
// import stores as rows of the template. Nothing is committed here: the opener commits
// when the dialog ends with OK and rolls back otherwise.

#include "uKivDlgBaseForm.h"

#include <QtCore/QByteArray>

#include <memory>

class QAction;
class QToolBar;
class TOraStoredProc;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfFileOperation : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfFileOperation(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfFileOperation() override;

    // Set by the opener before the list is opened.
    int TemplateId = -1;
    int AppVersionId = -1;

    void acAddOperationExecute();
    void acDeleteOperationExecute();
    // Toggles the mark of every operation, from the first to the last.
    void acMarkedExecute();

    TOraStoredProc *ospGetFileOperation = nullptr;
    TPlusDBGrid *pdbgrFOper = nullptr;
    QToolBar *barNavigation = nullptr;
    QAction *acAddOperation = nullptr;
    QAction *acDeleteOperation = nullptr;
    QAction *acMarked = nullptr;

protected:
    void FormCreate() override;
    // Errors of the list and of its commands go to the error log, as the opener's do.
    void ApplicationEventsException(const std::exception &e) override;

private:
    void buildForm();
    void createActions();
    void updateActions();
    // The packer's stream of one load command; empty when the packer refused it.
    static QByteArray PackLoadCommand(const QString &Storage, const QString &FileName);
    // Reads the stream into the template's operations; errors pass on.
    void ImportStream(const QByteArray &Stream);
    void ReportFatalError(const std::exception &e);
    void SetConfigCacheStatus();
    void DeleteOperation(const QVariant &Template, const QVariant &LinkId, const QVariant &Operation);

    std::unique_ptr<db::DataSource> m_source;
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
};

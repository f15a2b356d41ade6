#pragma once

// The software builds of one application version. Three uses: picking a build (a
// caller creates the dialog, sets the version and terminal type, opens the list and
// shows it only when there is a choice to make), viewing the builds of a version
// (ShowBuildList), and viewing with deletion from that version or from every version
// (ShowBuildDeleteList). Deletions are not committed here: they stay in the session's
// transaction for the caller to commit.
//
// The list's parameter has five elements: 0 the build to position on (or an empty
// value), 1 the application version, 2 the application name, 3 the version text, 4 the
// terminal type (0 for all). In pick mode OK replaces it with the chosen build's
// (AppBuildID, AppBuildName, AppBuildDesc, DateLoad).

#include "uKivDlgBaseForm.h"

#include <QtCore/QVariantList>

#include <memory>

class QAction;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfmSelectBuild_Delete : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum { ModePick = 1, ModeView = 2 };

    TfmSelectBuild_Delete(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectBuild_Delete() override;

    int Mode = ModePick;
    QVariantList Param;

    // The version and terminal type (0: every build of the version) of the list query.
    void SetListFilter(int AppVer, int TerminalType);
    int BuildCount() const;
    int CurrentBuildId() const;

    // The current build's content in the build viewer.
    void acViewBuildBodyExecute();
    void acDeleteBuildExecute();
    void acDeleteBuildFromAllVersionsExecute();
    // Double click (without Ctrl) and Ctrl+Enter: OK in pick mode, the content in view mode.
    void Choose();
    // Reads the current build's description now, as the timer does.
    void ShowDescription();

    TOraQuery *qBuilds = nullptr;
    TPlusDBGrid *grBuilds = nullptr;
    QPlainTextEdit *reDesc = nullptr;
    QToolBar *barNavigation = nullptr;
    QToolBar *barSettings = nullptr;
    QToolBar *barView = nullptr;
    QAction *acViewBasement = nullptr;
    QAction *acViewBuildBody = nullptr;
    QAction *acDeleteBuild = nullptr;
    QAction *acDeleteBuildFromAllVersions = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void createActions();
    void createToolBars();
    void updateOk();
    void pickCurrent();
    // The shared steps of both deletions: the question, the template check, the call.
    void deleteCurrent(const QString &question, const QString &routine, bool fromAllVersions, const QString &success);

    std::unique_ptr<db::DataSource> m_source;
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QSplitter *m_splitter = nullptr;
    QTimer *m_descTimer = nullptr;
};

// View mode: the builds of a version, without deletion.
void ShowBuildList(const QVariantList &Version, db::Session *Session, const QString &Schema);
// View mode with deletion from the version (CanDeleteBuild) and from every version of
// the application (CanDeleteAllVersions).
void ShowBuildDeleteList(const QVariantList &Version, db::Session *Session, const QString &Schema,
                         bool CanDeleteAllVersions, bool CanDeleteBuild);

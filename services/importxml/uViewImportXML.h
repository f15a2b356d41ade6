#pragma once

// The import service's main window: the applications loaded from XML description
// files and the versions of the current one, with marks telling whether software and
// parameters were loaded for each version. From here the operator imports a parameter
// file or a software file (the import window), views and deletes the builds of a
// version, and deletes a version together with its builds.

#include "uKivMainBaseForm.h"

#include <memory>

class QAction;
class QPainter;
class QRect;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class TfmImportXML;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TfmViewImportXML : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TfmViewImportXML(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                     TICallback *Callback);
    ~TfmViewImportXML() override;

    // Rights in the order of the service's access list.
    bool CanLoadParam = false;
    bool CanLoadSoft = false;
    bool CanChooseAnyFile = false;
    bool CanDeleteVersion = false;
    bool CanDeleteBuild = false;
    bool CanDeleteBuildAllVersions = false;

    // The mark image of a version's software or parameters: 20 available, 21 not.
    static int AvailabilityImage(const QVariant &Exists);

    void acLoadParamExecute();
    void acLoadPOExecute();
    void acViewReleaseExecute();
    void acDelVersionExecute();
    void UpdateActions();

    TOraQuery *qApplication = nullptr;
    TOraQuery *qVersion = nullptr;
    TOraQuery *qBuild = nullptr;
    TPlusDBGrid *pdbgrApplication = nullptr;
    TPlusDBGrid *pdbgrApplicationVersion = nullptr;
    QGroupBox *gbDescription = nullptr;
    QLineEdit *edAppDesc = nullptr;
    QLineEdit *edVersionDesc = nullptr;
    // The legend: the versions' two marks and what they mean.
    QWidget *laLegend = nullptr;
    QAction *acLoadParam = nullptr;
    QAction *acLoadPO = nullptr;
    QAction *acDelVersion = nullptr;
    QAction *acViewRelease = nullptr;
    QAction *acViewDescr = nullptr;
    QAction *acViewLegend = nullptr;

protected:
    void InitAccessList() override;
    void FormCreate() override;
    void FormShow() override;

private:
    void buildForm();
    TPlusDBGrid *addGrid(QWidget *parent, const char *name, db::DataSource *source);
    void createActions();
    void createToolBars();
    void drawMarks(QPainter *painter, const QRect &rect, const char *field);
    void followApplication();
    void followVersion();
    bool hasVersion() const;
    std::unique_ptr<TfmImportXML> createImport(const QString &caption);
    void showFatalError();
    void refreshAt(int AppId);
    bool deleteBuildsOf(int VersionId);
    void deleteVersion(int VersionId);

    std::unique_ptr<db::DataSource> m_appSource;
    std::unique_ptr<db::DataSource> m_versionSource;
    // The grids link to the data sources, so they go first, also when creation fails.
    struct GridGuard
    {
        QList<QWidget *> grids;
        ~GridGuard();
    } m_gridGuard;
};

#pragma once

// The job-title service's main window: the list of job titles with Add and Change,
// both granted by the service's one right.

#include "uKivMainBaseForm.h"

#include <memory>

class QAction;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TFormJobTitle : public TKivMainBaseForm
{
    Q_OBJECT
public:
    TFormJobTitle(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                  TICallback *Callback);
    ~TFormJobTitle() override;

    bool FEdit = false;

    TOraQuery *qJobTitle = nullptr;
    TPlusDBGrid *grdJobTitle = nullptr;
    QToolBar *barJobTitle = nullptr;
    QAction *ActionAddJobTitle = nullptr;
    QAction *ActionEditJobTitle = nullptr;

    void ActionAddJobTitleExecute();
    void ActionEditJobTitleExecute();

protected:
    void InitAccessList() override;
    void FormCreate() override;
    void FormShow() override;

private:
    std::unique_ptr<db::DataSource> m_source;
};

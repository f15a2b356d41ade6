#pragma once

// The application-type picker of the import: asked for when a file names no type. A
// read-only list of v_AppType with a navigator and a status bar under it; a double click
// without Ctrl, or Ctrl+Enter, on the list confirms the current type as OK does. The
// window has no close button: it ends through "Continue" or "Stop loading".

#include "uKivDlgBaseForm.h"

#include <memory>

class QStatusBar;
class TDBNavigator;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
class Session;
}

class TfmSelectAppType : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfmSelectAppType(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectAppType() override;

    // The chosen AppTypeID; -1 until the window closed with OK on a record.
    int AppTypeID() const { return m_appTypeId; }

    TOraQuery *qAppType = nullptr;
    TPlusDBGrid *grdAppType = nullptr;
    TDBNavigator *navAppType = nullptr;
    QStatusBar *StatusBar = nullptr;

    void done(int r) override;

protected:
    void FormCreate() override;
    void AfterCreationSteps() override;
    void FormShow() override;
    void FormHide() override;
    void AfterTranslate() override;
    // The hint of what the pointer is over goes to the status bar.
    bool event(QEvent *e) override;

private:
    std::unique_ptr<db::DataSource> m_source;
    int m_appTypeId = -1;
};

// Tells the operator the type is missing, shows the picker modally and returns the
// chosen type; -1 when cancelled or when there was nothing to choose.
int SelectAppType(db::Session &session, const QString &schema);

#pragma once

// What the services' pickers share: a read-only list with a details panel under it that
// follows the current record after a pause, a bar with the list's navigation and the
// details toggle, OK enabled only while the list has records, and a double click
// (without Ctrl) or Ctrl+Enter on the list pressing OK.

#include "uKivDlgBaseForm.h"

#include <memory>

class QLabel;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TListPicker : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    // How a picker names its bar and details toggle, and how long the details wait.
    struct Design
    {
        const char *barTitle;    // transliterated, translated with the form's bars
        const char *detailName;  // the toggle's object name
        QString detailCaption;
        int detailDelayMs;
    };

    TListPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const Design &Design);
    ~TListPicker() override;

    TOraQuery *qList = nullptr;
    TPlusDBGrid *grdList = nullptr;
    QLabel *lblDetail = nullptr;
    QToolBar *barList = nullptr;
    QAction *actDetail = nullptr;

    bool CanAccept() const;
    // Fills the details panel now, as the timer does.
    void ShowDetail();
    // Takes the current record as the result and closes the dialog with OK; nothing
    // while the list is empty.
    void OkBtnClick();

protected:
    void FormCreate() override;
    // The details of the current record.
    virtual QString DetailText() const = 0;
    // Keeps what the caller reads after OK.
    virtual void TakeResult() {}
    void UpdateOk();
    // Enables what else depends on the list having records.
    virtual void UpdateActions() {}

private:
    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_timer = nullptr;
};

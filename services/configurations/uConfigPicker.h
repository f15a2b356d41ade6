#pragma once

// What the pickers of the configurations service share: a read-only list opened when
// the dialog is shown, a details panel under it filled from the current record once it
// has stayed put for half a second, OK enabled only while the list has records, and a
// double click (without Ctrl) or Ctrl+Enter on the list pressing OK.

#include "uKivDlgBaseForm.h"

#include <memory>

class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class TOraQuery;
class TPlusDBGrid;
namespace db {
class DataSource;
}

class TConfigPicker : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TConfigPicker(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TConfigPicker() override;

    TOraQuery *qList = nullptr;
    TPlusDBGrid *grdList = nullptr;
    QLabel *lblDetail = nullptr;
    QToolBar *barList = nullptr;
    QAction *acViewBasement = nullptr;

    bool CanAccept() const;
    // Fills the details panel now, as the timer does.
    void ShowDetail();
    // Takes the current record as the result and closes the dialog with OK; nothing
    // while the list is empty.
    void OkBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    // Sets the list's text and parameters from the caller's inputs; the list opens after.
    // A derived picker sets a text in its constructor too, so that the form binds its schema.
    virtual void PrepareList() = 0;
    // The record to position on after opening, as (field, value); an empty field: none.
    virtual QPair<QString, QVariant> StartRecord() const = 0;
    virtual QString DetailText() const = 0;
    virtual void TakeResult() = 0;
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

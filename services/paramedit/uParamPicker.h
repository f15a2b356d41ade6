#pragma once

// What the pickers of the parameter editors share: a read-only list over one query with
// a navigator bar, a double click (Ctrl not held) or Ctrl+Enter on the list confirming
// the current record, Enter on the list pressing OK, OK refused while it is disabled, and
// the query closed when the picker hides. A picker takes its results in TakeResult when
// it is confirmed.

#include "uKivDlgBaseForm.h"

#include <memory>

class QToolBar;
class TOraQuery;
class TPlusDBGrid;
class TPlusDBColumn;
namespace db {
class DataSource;
}

class TParamPicker : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TParamPicker(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TParamPicker() override;

    TOraQuery *qList = nullptr;
    TPlusDBGrid *grdList = nullptr;
    QToolBar *barNavigator = nullptr;
    // Ctrl+Enter on the list.
    QAction *actConfirm = nullptr;
    // Enter on the list: the list keeps the key from the dialog's default button.
    QAction *actOk = nullptr;

    // OK, when enabled: the results are taken and the picker closes.
    void accept() override;
    // What a double click or Ctrl+Enter on the list does.
    virtual void ConfirmCurrent();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormHide() override;
    // Takes the current record's results; false keeps the picker open.
    virtual bool TakeResult() = 0;
    TPlusDBColumn *AddColumn(const QString &Field, const QString &Caption, int Width);
    // Opens the list when closed and focuses it; true when it holds records.
    bool OpenList();
    bool HasRecords() const;

private:
    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
};

#pragma once

// What the model picker and the point-of-sale picker share: a read-only list with a
// detail panel under it that follows the current record after a pause, positioned on
// the given key; a double click or Ctrl+Enter accepts while OK is enabled.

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

class TTerminalPicker : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TTerminalPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &KeyField,
                    const QVariant &Key, int DetailDelayMs);
    ~TTerminalPicker() override;

    TOraQuery *qList = nullptr;
    TPlusDBGrid *grdList = nullptr;
    QLabel *lblDetail = nullptr;
    QAction *actShowAdditionalInfo = nullptr;
    QToolBar *barList = nullptr;

    QVariant CurrentKey() const;
    // Fills the detail panel now, as the timer does.
    void ShowDetail();

protected:
    void InitForm() override;
    void FormCreate() override;
    // The detail text of the current record.
    virtual QString DetailText() const = 0;
    bool CanAccept() const;

private:
    void UpdateOk();

    std::unique_ptr<db::DataSource> m_source;
    // The grid links to the data source, so it goes first, also when creation fails.
    struct GridGuard
    {
        QWidget *grid = nullptr;
        ~GridGuard();
    } m_gridGuard;
    QTimer *m_timer = nullptr;
    QString m_keyField;
    QVariant m_key;
};

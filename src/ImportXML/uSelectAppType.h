#pragma once

#include <QtCore/QList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QDialog>

#include <functional>

class QTableWidget;

namespace db {
class Session;
}

// Picker of one application type, opened when a file names none. Rows are the
// records of v_AppType (APPTYPEID, APPTYPENAME) in AppTypeID order.
class TfmSelectAppType : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSelectAppType(const QList<QVariantMap> &rows, QWidget *parent = nullptr);

    // The chosen AppTypeID; -1 until the operator confirms a record.
    int result() const { return m_result; }
    QTableWidget *grid() const { return m_grid; }

    void done(int r) override;

private:
    QTableWidget *m_grid;
    QList<QVariantMap> m_rows;
    int m_result = -1;
};

// The rows of a picker's query on the session (field names upper case).
QList<QVariantMap> ReadPickerRows(db::Session &session, const QString &sql, const QVariantMap &params = {});

// What the pickers' grids share: a double click without Ctrl, or Ctrl+Enter, on the grid
// runs Confirm, as on every picker of the import, the templates and the configurations.
void ConfirmOnGrid(QTableWidget *Grid, const std::function<void()> &Confirm);

// Tells the operator the type is missing, shows the picker modally and returns
// the chosen type, -1 when cancelled or when there is nothing to choose.
int SelectAppType(db::Session &session, const QString &schema);

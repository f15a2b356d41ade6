#pragma once

#include "uImportTypes.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QDialog>

class QTableWidget;

namespace db {
class Session;
}

// Picker of the terminal models of an application type, several at once: the
// operator marks rows in the column "Выбрать". Rows carry TERMINALTYPENAME,
// TPID (platform) and TTID (model).
class TfmSelectTerminalTypes : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSelectTerminalTypes(const QList<QVariantMap> &rows, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    void setMarked(int row, bool marked);
    // The marked models in list order, as (platform, model).
    TArrTT chosen() const;

    void accept() override;

private:
    QTableWidget *m_grid;
    QList<QVariantMap> m_rows;
};

// Tells the operator the models are missing and lets them choose; true with
// the chosen models when the operator confirmed a choice.
bool SelectTerminalTypes(db::Session &session, const QString &schema, int appType, TArrTT &models);

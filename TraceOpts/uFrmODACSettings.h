#pragma once

#include "uSettingsFile.h"

#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

// The trace-flags dialog: one check item per traced event kind.
class TFrmODACSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmODACSettings(QWidget *parent = nullptr);

    TraceSettings::TraceSet CheckedSet() const;
    // Writes the ticked set when it differs from the stored one; true when it did.
    bool ApplyChanges();

    QListWidget *chklstTraceFlags = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows the dialog modally; true when confirmed with a changed set (then written).
bool EditTraceFlags(QWidget *parent = nullptr);

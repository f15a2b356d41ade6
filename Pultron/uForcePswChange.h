#pragma once

// Asks a user whose account must change its password for a new one, twice.

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

class TfmForcePswChange : public QDialog
{
    Q_OBJECT
public:
    explicit TfmForcePswChange(QWidget *parent = nullptr);

    QLineEdit *edPass1 = nullptr;
    QLineEdit *edPass2 = nullptr;
    QPushButton *bbtnChange = nullptr;
    QPushButton *bbtnPostpone = nullptr;

    // Empty or different texts are refused with a message; True when they may be used.
    bool Validate();
    QString NewPassword() const;

    void done(int r) override;
};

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

    // Empty or different texts, or the old password again, are refused with a message and
    // the dialog stays open; True when they may be used.
    bool Validate();
    QString NewPassword() const;

    void done(int r) override;

    // The password the user logged in with, when known.
    QString OldPassword;
};

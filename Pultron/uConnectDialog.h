#pragma once

// The login window: server, user name and password, with Connect and Cancel.

#include <QtWidgets/QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

class TConnectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TConnectDialog(QWidget *parent = nullptr);

    void SetTexts(const QString &Caption, const QString &Server, const QString &User, const QString &Password,
                  const QString &Connect, const QString &Cancel);

    QLineEdit *edServer = nullptr;
    QLineEdit *edUser = nullptr;
    QLineEdit *edPassword = nullptr;
    QPushButton *btnConnect = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QLabel *m_lblServer = nullptr;
    QLabel *m_lblUser = nullptr;
    QLabel *m_lblPassword = nullptr;
};

#include "uConnectDialog.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TConnectDialog::TConnectDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("condlgConnect"));
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    m_lblServer = new QLabel(this);
    m_lblUser = new QLabel(this);
    m_lblPassword = new QLabel(this);
    btnConnect = new QPushButton(this);
    btnConnect->setDefault(true);
    btnCancel = new QPushButton(this);
    auto *form = new QFormLayout;
    form->addRow(m_lblUser, edUser);
    form->addRow(m_lblPassword, edPassword);
    form->addRow(m_lblServer, edServer);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnConnect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(360);
}

void TConnectDialog::SetTexts(const QString &Caption, const QString &Server, const QString &User,
                              const QString &Password, const QString &Connect, const QString &Cancel)
{
    setWindowTitle(Caption);
    m_lblServer->setText(Server);
    m_lblUser->setText(User);
    m_lblPassword->setText(Password);
    btnConnect->setText(Connect);
    btnCancel->setText(Cancel);
}

#include "uForcePswChange.h"

#include "dialogs.h"
#include "uPultronFunctions.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

TfmForcePswChange::TfmForcePswChange(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmForcePswChange"));
    setWindowTitle(TranslateHostText(QStringLiteral("Введите новый пароль")));
    edPass1 = new QLineEdit(this);
    edPass1->setObjectName(QStringLiteral("edPass1"));
    edPass1->setEchoMode(QLineEdit::Password);
    edPass2 = new QLineEdit(this);
    edPass2->setObjectName(QStringLiteral("edPass2"));
    edPass2->setEchoMode(QLineEdit::Password);
    bbtnChange = new QPushButton(TranslateHostText(QStringLiteral("Поменять")), this);
    bbtnChange->setDefault(true);
    bbtnPostpone = new QPushButton(TranslateHostText(QStringLiteral("Отложить")), this);
    auto *form = new QFormLayout;
    form->addRow(TranslateHostText(QStringLiteral("Новый пароль:")), edPass1);
    form->addRow(TranslateHostText(QStringLiteral("Подтверждение:")), edPass2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnChange);
    buttons->addWidget(bbtnPostpone);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(bbtnChange, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnPostpone, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfmForcePswChange::Validate()
{
    QString message;
    if (edPass1->text().isEmpty() || edPass2->text().isEmpty())
        message = QStringLiteral("Не задан пароль");
    else if (edPass1->text() != edPass2->text())
        message = QStringLiteral("Пароль не соответствует подтверждению");
    else if (!OldPassword.isEmpty() && edPass1->text() == OldPassword)
        message = QStringLiteral("Новый пароль идентичен старому.");
    if (message.isEmpty())
        return true;
    MsgBox(TranslateHostText(message), TranslateHostText(QStringLiteral("Информация")), win::MessageBoxFlag::IconInformation);
    return false;
}

QString TfmForcePswChange::NewPassword() const
{
    return edPass1->text();
}

void TfmForcePswChange::done(int r)
{
    if (r == QDialog::Accepted && !Validate())
        return;
    QDialog::done(r);
}

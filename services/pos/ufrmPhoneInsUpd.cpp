/*
 * Asks for one phone number in a dialog. Edit builds the form on the caller's number, runs it and
 * copies the text back only on acceptance, so a cancelled dialog leaves the number as it was. The
 * OK button is rewired to OkBtnClick, which accepts the dialog once the box holds some text.
 */
#include "ufrmPhoneInsUpd.h"

#include "uPosControls.h"

#include "REdit.h"
#include "uKivDataModule.h"

#include "dialogs.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TfrmPhoneInsUpd::TfrmPhoneInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &Number)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("frmPhoneInsUpd"));
    KeepFormCaption();
    setWindowTitle(PosText(u"Телефон"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edPhone = new TZavEdit(fields);
    edPhone->setObjectName(QStringLiteral("edPhone"));
    edPhone->setMaxLength(24);
    edPhone->setText(Number);
    form->addRow(PosText(u"Номер"), edPhone);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);
    // Drops the connections from the OK button to this form that the base class made. Otherwise a
    // base handler would run on the same click beside OkBtnClick and could close the dialog
    // without the check for an empty number.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
}

bool TfrmPhoneInsUpd::Edit(QWidget *Owner, const QString &Schema, db::Session *Session, QString &Number)
{
    std::unique_ptr<TfrmPhoneInsUpd> dialog(CreateForm<TfrmPhoneInsUpd>(Owner, Schema, Session, Number));
    if (win::Dialogs::instance().exec(dialog.get()) != QDialog::Accepted)
        return false;
    Number = dialog->edPhone->text();
    return true;
}

void TfrmPhoneInsUpd::OkBtnClick()
{
    if (edPhone->text().isEmpty()) {
        ShowNotAllowed(this, QStringLiteral("Телефонный номер должен быть заполнен!"), QStringLiteral("Ошибка"));
        return;
    }
    accept();
}

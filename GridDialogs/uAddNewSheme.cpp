#include "uAddNewSheme.h"

#include "dialogs.h"
#include "uGridDialogsCommon.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TfmAddNewSheme::TfmAddNewSheme(const QString &ACaption, const QString &APrompt, const QString &AOkCaption,
                               const QString &ACancelCaption, const QString &AValue, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("fmAddNewSheme"));
    setWindowTitle(ACaption);
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(APrompt, this);
    prompt->setObjectName(QStringLiteral("lbPrompt"));
    edName = new QLineEdit(AValue, this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(prompt);
    layout->addWidget(edName);
    QPushButton *ok = gd::AddOkCancelRow(this, layout, AOkCaption, ACancelCaption, false);
    connect(ok, &QPushButton::clicked, this, &TfmAddNewSheme::Confirm);
}

void TfmAddNewSheme::Confirm()
{
    edName->setText(edName->text().trimmed());
    if (edName->text().isEmpty()) {
        gd::Inform(gd::Ru(QStringLiteral("Название параметров не должно быть пустым")), gd::Ru(QStringLiteral("Информация")));
        return;
    }
    accept();
}

QString TfmAddNewSheme::Value() const
{
    return edName->text();
}

bool RunInputQuery(const QString &ACaption, const QString &APrompt, const QString &AOkCaption,
                   const QString &ACancelCaption, QString &AValue)
{
    TfmAddNewSheme form(ACaption, APrompt, AOkCaption, ACancelCaption, AValue);
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    AValue = form.Value();
    return true;
}

#include "UFileList.h"

#include "uGridDialogsCommon.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TFFileList::TFFileList(QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("FFileList"));
    setWindowTitle(gd::Ru(QStringLiteral("Список сохраненных файлов")));
    auto *layout = new QVBoxLayout(this);
    lbHeader = new QLabel(gd::Ru(QStringLiteral("Были созданы следующие файлы отчетов:")), this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    mmList = new QPlainTextEdit(this);
    mmList->setObjectName(QStringLiteral("mmList"));
    mmList->setReadOnly(true);
    layout->addWidget(lbHeader);
    layout->addWidget(mmList);
    auto *buttons = new QHBoxLayout;
    btnClose = new QPushButton(gd::Ru(QStringLiteral("Закрыть")), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnAccept = new QPushButton(gd::Ru(QStringLiteral("Принять")), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnCancel = new QPushButton(gd::Ru(QStringLiteral("Отменить")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    for (QPushButton *b : {btnClose, btnAccept, btnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    btnAccept->hide();
    btnCancel->hide();
    btnAccept->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAccept, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mmList, &QPlainTextEdit::textChanged, this, [this] { btnAccept->setEnabled(!mmList->isReadOnly()); });
}

void TFFileList::SetLines(const QStringList &ALines)
{
    const QSignalBlocker blocker(mmList);
    for (const QString &line : ALines)
        mmList->appendPlainText(line);
}

QStringList TFFileList::Lines() const
{
    const QString text = mmList->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TFFileList::SetEditMode(bool AOn)
{
    mmList->setReadOnly(!AOn);
    btnClose->setVisible(!AOn);
    btnAccept->setVisible(AOn);
    btnCancel->setVisible(AOn);
}

void TFFileList::HideHeader()
{
    lbHeader->hide();
}

bool TFFileList::AcceptEnabled() const
{
    return btnAccept->isEnabled();
}

bool TFFileList::HeaderVisible() const
{
    return !lbHeader->isHidden();
}

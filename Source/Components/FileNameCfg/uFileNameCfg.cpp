#include "uFileNameCfg.h"

#include "dialogs.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TFileNameCfg::TFileNameCfg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Формирование имени файла"));
    auto *group = new QGroupBox(this);
    m_date = new QCheckBox(QStringLiteral("Дата"), group);
    m_date->setObjectName(QStringLiteral("CheckBox1"));
    m_dogovor = new QRadioButton(QStringLiteral("Договор"), group);
    m_dogovor->setObjectName(QStringLiteral("RadioButton1"));
    m_dogovor->setChecked(true);
    m_name = new QRadioButton(QStringLiteral("Наим. Клиента"), group);
    m_name->setObjectName(QStringLiteral("RadioButton2"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_date);
    groupLayout->addWidget(m_dogovor);
    groupLayout->addWidget(m_name);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(QStringLiteral("Применить"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отменить"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFileNameCfg::GetUseData() const
{
    return m_date->isChecked();
}

void TFileNameCfg::SetUseDate(bool value)
{
    m_date->setChecked(value);
}

bool TFileNameCfg::UseDogovor() const
{
    return m_dogovor->isChecked();
}

void TFileNameCfg::SetUseDogovor(bool value)
{
    m_dogovor->setChecked(value);
    if (!value && !m_name->isChecked()) {
        // An exclusive pair cannot be cleared by a click; clearing it here keeps
        // the flag the caller gave.
        m_dogovor->setAutoExclusive(false);
        m_dogovor->setChecked(false);
        m_dogovor->setAutoExclusive(true);
    }
}

bool TFileNameCfg::UseName() const
{
    return m_name->isChecked();
}

void TFileNameCfg::SetUseName(bool value)
{
    if (value) {
        m_name->setChecked(true);
        return;
    }
    m_name->setAutoExclusive(false);
    m_name->setChecked(false);
    m_name->setAutoExclusive(true);
}

bool ShowFileNameCfg(bool &useDate, bool &useDogovor, bool &useName)
{
    TFileNameCfg dialog;
    dialog.SetUseDate(useDate);
    dialog.SetUseDogovor(useDogovor);
    dialog.SetUseName(useName);
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    useDate = dialog.GetUseData();
    useDogovor = dialog.UseDogovor();
    useName = dialog.UseName();
    return true;
}

#include "uConfigPultron.h"

#include "dialogs.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(TranslateHostText(QString::fromUtf8(caption)), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TfmConfigPultron::TfmConfigPultron(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmConfigPultron"));
    setWindowTitle(TranslateHostText(QStringLiteral("Настройки")));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *host = new QGroupBox(QStringLiteral("Pultron"), this);
    chHideMinimized = checkBox(host, "chHideMinimized", "Скрывать свернутое");
    chFormTop = checkBox(host, "chFormTop", "Прижимать к верхнему краю экрана");
    chViewLogo = checkBox(host, "chViewLogo", "Показывать логотип при загрузке");
    auto *hostLayout = new QVBoxLayout(host);
    for (QCheckBox *box : {chHideMinimized, chFormTop, chViewLogo})
        hostLayout->addWidget(box);

    auto *toolBar = new QGroupBox(TranslateHostText(QStringLiteral("Панель инструментов")), this);
    rgBtnSize = new QGroupBox(TranslateHostText(QStringLiteral("Размер кнопок")), toolBar);
    rgBtnSize->setObjectName(QStringLiteral("rgBtnSize"));
    rbLarge = new QRadioButton(TranslateHostText(QStringLiteral("Большой")), rgBtnSize);
    rbSmall = new QRadioButton(TranslateHostText(QStringLiteral("Маленький")), rgBtnSize);
    auto *sizeLayout = new QVBoxLayout(rgBtnSize);
    sizeLayout->addWidget(rbLarge);
    sizeLayout->addWidget(rbSmall);
    chCreateSeparators = checkBox(toolBar, "chCreateSeparators", "Разделители  пунктов меню");
    auto *toolLayout = new QVBoxLayout(toolBar);
    toolLayout->addWidget(rgBtnSize);
    toolLayout->addWidget(chCreateSeparators);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslateHostText(QStringLiteral("Применить")));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslateHostText(QStringLiteral("Отменить")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(host);
    layout->addWidget(toolBar);
    layout->addWidget(buttons);
    ShowSettings();
}

int TfmConfigPultron::ButtonSize() const
{
    return rbSmall->isChecked() ? 1 : 0;
}

void TfmConfigPultron::ShowSettings()
{
    (IsMiniTB() ? rbSmall : rbLarge)->setChecked(true);
    chHideMinimized->setChecked(IsHideMinimized());
    chCreateSeparators->setChecked(IsCreateSeps());
    chFormTop->setChecked(IsFormTop());
    chViewLogo->setChecked(IsViewLogo());
}

void TfmConfigPultron::StoreSettings()
{
    if (ButtonSize() != (IsMiniTB() ? 1 : 0))
        MsgBox(TranslateHostText(QStringLiteral("Настройки вступят в силу после перезагрузки приложения")),
               TranslateHostText(QStringLiteral("Параметр \"%s\"")).replace(QStringLiteral("%s"), rgBtnSize->title()),
               win::MessageBoxFlag::IconInformation);
    SetMiniTB(ButtonSize() == 1);
    SetHideMinimized(chHideMinimized->isChecked());
    SetCreateSeps(chCreateSeparators->isChecked());
    SetFormTop(chFormTop->isChecked());
    SetViewLogo(chViewLogo->isChecked());
}

void TfmConfigPultron::done(int Result)
{
    if (Result == QDialog::Accepted)
        StoreSettings();
    QDialog::done(Result);
}

bool ShowHostSettings(QWidget *Parent)
{
    TfmConfigPultron form(Parent);
    return win::Dialogs::instance().exec(&form) == QDialog::Accepted;
}

#include "uHomeTuning.h"

#include "dialogs.h"
#include "uPultronCfg.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int EntryCount = 7;

} // namespace

std::function<TOracleHomes()> TfmHomeTuning::DetectHomes = [] { return TOracleHomes(); };

TfmHomeTuning::TfmHomeTuning(QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmHomeTuning"));
    setWindowTitle(QStringLiteral("Oracle Homes"));
    labActiveHome = new QLabel(this);
    stActiveHome = new QLabel(this);
    stActiveHome->setObjectName(QStringLiteral("stActiveHome"));
    cbHome = new QComboBox(this);
    cbHome->setObjectName(QStringLiteral("cbHome"));
    btnActivate = new QPushButton(this);
    btnActivate->setEnabled(false);
    btnExit = new QPushButton(this);

    FillEntries();
    if (GetHome() > 6 || GetHome() < 0)
        SetHome(0);
    labActiveHome->setText(LangWord("rstrActiveOracleHome", QStringLiteral("Активный \"Oracle Home\""),
                                QStringLiteral("Active \"Oracle Home\"")));
    btnActivate->setText(LangWord("rstr_to_Activate", QStringLiteral("Активизировать"), QStringLiteral("Activate")));
    btnExit->setText(LangWord("rstrExit", QStringLiteral("Выход"), QStringLiteral("Exit")));
    cbHome->setCurrentIndex(GetHome() < cbHome->count() ? GetHome() : 0);
    stActiveHome->setText(cbHome->currentText());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnActivate);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labActiveHome);
    layout->addWidget(stActiveHome);
    layout->addWidget(cbHome);
    layout->addLayout(buttons);

    connect(cbHome, &QComboBox::currentIndexChanged, this, [this](int index) { btnActivate->setEnabled(index != GetHome()); });
    connect(btnActivate, &QPushButton::clicked, this, &TfmHomeTuning::Activate);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// "Default", then "Home0".."Home5"; a detected name follows its entry in brackets.
void TfmHomeTuning::FillEntries()
{
    const TOracleHomes homes = DetectHomes ? DetectHomes() : TOracleHomes();
    QStringList entries{QStringLiteral("Default")};
    for (int i = 0; i < EntryCount - 1; ++i)
        entries.append(QStringLiteral("Home%1").arg(i));
    if (!homes.DefaultHome.isEmpty())
        entries[0] += QStringLiteral(" [") + homes.DefaultHome + u']';
    for (int k = 0; k < homes.Homes.size() && k + 1 < EntryCount; ++k)
        entries[k + 1] += QStringLiteral(" [") + homes.Homes.at(k) + u']';
    cbHome->addItems(entries);
}

void TfmHomeTuning::Activate()
{
    SetHome(cbHome->currentIndex());
    accept();
}

int ShowHomeDialog()
{
    TfmHomeTuning form;
    win::Dialogs::instance().exec(&form);
    return GetHome();
}

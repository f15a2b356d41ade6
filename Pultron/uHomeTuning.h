#pragma once

// Chooses which client installation ("Oracle Home") the session uses: entry 0 is the
// default one, entries 1 to 6 the homes "Home0" to "Home5", stored as [CONNECTION]
// home of Pultron.ini. Runs before any login, so its texts come from the language file.

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// What the data-access layer knows of installed client homes.
struct TOracleHomes
{
    QString DefaultHome;
    QStringList Homes;
};

class TfmHomeTuning : public QDialog
{
    Q_OBJECT
public:
    explicit TfmHomeTuning(QWidget *Parent = nullptr);

    QLabel *labActiveHome = nullptr;
    QLabel *stActiveHome = nullptr;
    QComboBox *cbHome = nullptr;
    QPushButton *btnActivate = nullptr;
    QPushButton *btnExit = nullptr;

    void Activate();

    // The installed homes; this platform's data-access layer knows none, tests set some.
    static std::function<TOracleHomes()> DetectHomes;

private:
    void FillEntries();
};

// Shows the dialog and returns [CONNECTION] home afterwards.
int ShowHomeDialog();

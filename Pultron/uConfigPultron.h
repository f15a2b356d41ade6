#pragma once

// The main window's options of Pultron.ini: hiding when minimized, docking at the
// top, the logo at start-up, the tool bar's button size and menu separators.

#include <QtWidgets/QDialog>

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TfmConfigPultron : public QDialog
{
    Q_OBJECT
public:
    explicit TfmConfigPultron(QWidget *Parent = nullptr);

    QCheckBox *chHideMinimized = nullptr;
    QCheckBox *chFormTop = nullptr;
    QCheckBox *chViewLogo = nullptr;
    QCheckBox *chCreateSeparators = nullptr;
    QGroupBox *rgBtnSize = nullptr;
    QRadioButton *rbLarge = nullptr;
    QRadioButton *rbSmall = nullptr;

    // 0 large buttons, 1 small ones.
    int ButtonSize() const;

    void done(int Result) override;

private:
    void ShowSettings();
    void StoreSettings();
};

// Runs the dialog; True when it was closed with OK (the settings are then stored).
bool ShowHostSettings(QWidget *Parent);

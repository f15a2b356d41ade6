#pragma once

#include "uSettingsFile.h"

#include <QtWidgets/QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The paging settings of the monitor's result grid. OK and "Применить" save them and
// call the apply callback; OK also closes.
class TFrmGridSettings : public QDialog
{
    Q_OBJECT
public:
    using ApplyCallback = std::function<void()>;

    explicit TFrmGridSettings(ApplyCallback apply, QWidget *parent = nullptr);

    TraceSettings::GridSettings Values() const;
    void SaveAndApply();

    QRadioButton *rbPageSize = nullptr;
    QRadioButton *rbFixedBlock = nullptr;
    QLabel *laRecCntFix = nullptr;
    QSpinBox *spnRecCntFix = nullptr;
    QCheckBox *chkDefault = nullptr;
    QSpinBox *spnPause = nullptr;
    QSlider *trkPause = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void load();

    ApplyCallback m_apply;
};

void EditGridSettings(const TFrmGridSettings::ApplyCallback &apply, QWidget *parent = nullptr);

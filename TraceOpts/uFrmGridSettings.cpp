/*
 * Edits the grid navigation settings: how many records a jump covers and how long to pause between
 * repeated jumps. Load fills the controls from TraceSettings, Values turns them back into a
 * GridSettings, and SaveAndApply stores that and then runs the caller's callback. Apply does this
 * with the window left open, OK does it and closes, so Cancel discards only what was changed since
 * the last Apply.
 */
#include "uFrmGridSettings.h"
#include "uTraceOptsTexts.h"

#include "dialogs.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

TFrmGridSettings::TFrmGridSettings(ApplyCallback apply, QWidget *parent)
    : QDialog(parent), m_apply(std::move(apply))
{
    setWindowTitle(TraceText(QStringLiteral("Настройки грида")));
    createControls();
    load();
    rbPageSize->setFocus();
}

void TFrmGridSettings::createControls()
{
    auto *page = new QWidget;
    auto *rule = new QGroupBox(TraceText(QStringLiteral(" Определение кол-ва записей для перехода")), page);
    rbPageSize = new QRadioButton(TraceText(QStringLiteral("По текущему размеру страницы")), rule);
    rbFixedBlock = new QRadioButton(TraceText(QStringLiteral("Фиксированный блок")), rule);
    auto *ruleLayout = new QVBoxLayout(rule);
    ruleLayout->addWidget(rbPageSize);
    ruleLayout->addWidget(rbFixedBlock);
    laRecCntFix = new QLabel(TraceText(QStringLiteral("Кол-во записей в фикс. блоке")), page);
    spnRecCntFix = new QSpinBox(page);
    spnRecCntFix->setRange(1, 10000);
    spnRecCntFix->setSingleStep(10);
    chkDefault = new QCheckBox(TraceText(QStringLiteral("по умолчанию")), page);
    auto *pause = new QGroupBox(TraceText(QStringLiteral("Пауза при многократном переходе (млсек)")), page);
    spnPause = new QSpinBox(pause);
    // The slider below has the same range, so neither control can clamp a value that the other one
    // passes on.
    spnPause->setRange(0, 3000);
    spnPause->setSingleStep(200);
    trkPause = new QSlider(Qt::Horizontal, pause);
    trkPause->setRange(0, 3000);
    trkPause->setSingleStep(100);
    trkPause->setPageStep(200);
    trkPause->setTickInterval(200);
    trkPause->setTickPosition(QSlider::TicksBelow);
    auto *pauseLayout = new QHBoxLayout(pause);
    pauseLayout->addWidget(spnPause);
    pauseLayout->addWidget(trkPause, 1);
    for (QSpinBox *spin : {spnRecCntFix, spnPause}) {
        // The spin box and its inner line edit are both watched, so a minus is caught whichever of
        // them receives the key.
        spin->installEventFilter(this);
        if (auto *edit = spin->findChild<QLineEdit *>()) {
            // Five characters are enough for the largest count, 10000.
            edit->setMaxLength(5);
            edit->installEventFilter(this);
        }
    }
    auto *grid = new QGridLayout(page);
    grid->addWidget(rule, 0, 0, 1, 3);
    grid->addWidget(laRecCntFix, 1, 0);
    grid->addWidget(spnRecCntFix, 1, 1);
    grid->addWidget(chkDefault, 1, 2);
    grid->addWidget(pause, 2, 0, 1, 3);
    auto *pages = new QTabWidget(this);
    pages->addTab(page, TraceText(QStringLiteral("Навигация")));

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(TraceText(QStringLiteral("Отмена")));
    btnApply = new QPushButton(TraceText(QStringLiteral("Применить")));
    btnApply->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(chkDefault, &QCheckBox::toggled, this, [this](bool on) {
        spnRecCntFix->setEnabled(!on);
        laRecCntFix->setEnabled(!on);
    });
    // The two controls drive each other without looping, since setValue emits valueChanged only on
    // a real change: the slider moved to 600 sets the spin box to 600, which sets the slider to
    // 600 again, and there it stops.
    connect(spnPause, &QSpinBox::valueChanged, trkPause, &QSlider::setValue);
    connect(trkPause, &QSlider::valueChanged, spnPause, &QSpinBox::setValue);
    connect(btnApply, &QPushButton::clicked, this, &TFrmGridSettings::SaveAndApply);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        SaveAndApply();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmGridSettings::load()
{
    // Only a StepRule of 1 selects the fixed block. Any other stored number shows as page size and
    // is written back as 0 on the next save.
    const TraceSettings::GridSettings g = TraceSettings::ReadGridSettings();
    (g.StepRule == 1 ? rbFixedBlock : rbPageSize)->setChecked(true);
    // The spin box clamps to 1..10000, so a stored 0 appears as 1 and is saved as 1.
    spnRecCntFix->setValue(g.RecCntFix);
    chkDefault->setChecked(g.UsedDefRecCntFix);
    // Set directly as well, because toggled is not emitted when setChecked leaves the box as it
    // was.
    spnRecCntFix->setEnabled(!g.UsedDefRecCntFix);
    laRecCntFix->setEnabled(!g.UsedDefRecCntFix);
    // Also moves the slider, through the connection made in createControls, which therefore has to
    // run before load.
    spnPause->setValue(g.TmOutALst);
}

TraceSettings::GridSettings TFrmGridSettings::Values() const
{
    TraceSettings::GridSettings g;
    g.StepRule = rbFixedBlock->isChecked() ? 1 : 0;
    // Read even while the field is disabled, so the user's own count survives a period of using
    // the default.
    g.RecCntFix = spnRecCntFix->value();
    g.UsedDefRecCntFix = chkDefault->isChecked();
    g.TmOutALst = spnPause->value();
    return g;
}

void TFrmGridSettings::SaveAndApply()
{
    // The settings are written before the callback, which gets no arguments and can find the new
    // values only in storage.
    TraceSettings::WriteGridSettings(Values());
    if (m_apply)
        m_apply();
}

bool TFrmGridSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Counts and pauses are never negative: a typed minus is dropped.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Minus)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFrmGridSettings::keyPressEvent(QKeyEvent *event)
{
    // Handled before QDialog, which would otherwise click the default button, Apply. A focused
    // dialog button is clicked itself; with focus elsewhere, such as in a spin box, or nowhere,
    // the cast gives null or no match and OK is clicked.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused == btnOK || focused == btnCancel || focused == btnApply ? focused : btnOK)->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EditGridSettings(const TFrmGridSettings::ApplyCallback &apply, QWidget *parent)
{
    // The dialog lives on the stack, so it and its copy of the callback are gone when this
    // function returns.
    TFrmGridSettings dialog(apply, parent);
    win::Dialogs::instance().exec(&dialog);
}

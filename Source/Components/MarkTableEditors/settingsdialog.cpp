/*
 * Gives the settings dialogs a form of named controls above a panel with OK and Cancel. The add
 * functions each create a control with its starting value, append it as a row and return it, so
 * that a derived class can read it in store(). accept() calls store() before closing.
 */
#include "settingsdialog.h"

#include "colorbox.h"
#include "fontstylesbox.h"
#include "hotkeyedit.h"

#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

SettingsDialog::SettingsDialog(const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_form(new QFormLayout)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // m_form was made without a parent; adding it here hands it to the dialog's layout.
    layout->addLayout(m_form);
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, panel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    panelLayout->addWidget(buttons);
    layout->addWidget(panel);
}

// The values are stored before the base class ends the dialog. reject() is not overridden, so
// Cancel never reaches store().
void SettingsDialog::accept()
{
    store();
    QDialog::accept();
}

// The name is both the row's label and the object name under which findChild() finds the control.
void SettingsDialog::addRow(const char *name, QWidget *field)
{
    field->setObjectName(QLatin1String(name));
    m_form->addRow(QLatin1String(name), field);
}

// A check box carries its own label and takes the whole row, so it does not go through addRow()
// and sets its object name here.
QCheckBox *SettingsDialog::addCheck(const char *name, bool value)
{
    auto *box = new QCheckBox(QLatin1String(name), this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(value);
    m_form->addRow(box);
    return box;
}

QSpinBox *SettingsDialog::addSpin(const char *name, int minimum, int maximum, int value)
{
    auto *spin = new QSpinBox(this);
    // The range goes first: a new spin box ends at 99 and would cut a value of 500.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    addRow(name, spin);
    return spin;
}

ColorBox *SettingsDialog::addColor(const char *name, const QColor &value, const QColor &defaultValue)
{
    auto *box = new ColorBox(defaultValue, this);
    box->setColor(value);
    addRow(name, box);
    return box;
}

HotKeyEdit *SettingsDialog::addHotKey(const char *name, TShortCut value)
{
    auto *edit = new HotKeyEdit(this);
    edit->setShortCut(value);
    addRow(name, edit);
    return edit;
}

QLineEdit *SettingsDialog::addEdit(const char *name, const QString &value)
{
    auto *edit = new QLineEdit(value, this);
    addRow(name, edit);
    return edit;
}

FontStylesBox *SettingsDialog::addStyles(const char *name, TFontStyles value)
{
    auto *box = new FontStylesBox(this);
    box->setStyles(value);
    addRow(name, box);
    return box;
}

// Centres the window on each show, so a dialog moved earlier returns to the middle when shown
// again. The frame geometry includes the title bar, and move() takes the frame's corner.
void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
}

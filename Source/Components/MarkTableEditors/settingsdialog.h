#pragma once

#include "uPlusDBGridTypes.h"

#include <QtWidgets/QDialog>

class ColorBox;
class FontStylesBox;
class HotKeyEdit;
class QCheckBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;

// The frame of the grid's settings dialogs: a stay-on-top tool window centred on the
// desktop, one row per setting labelled with the property's name (each control is
// named after its property too), OK and Cancel on a bottom panel. Only OK writes the
// values back, through store().
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(const QString &caption, QWidget *parent);

    void accept() override;

protected:
    // Writes the controls' values into the edited object.
    virtual void store() = 0;

    QCheckBox *addCheck(const char *name, bool value);
    QSpinBox *addSpin(const char *name, int minimum, int maximum, int value);
    ColorBox *addColor(const char *name, const QColor &value, const QColor &defaultValue);
    HotKeyEdit *addHotKey(const char *name, TShortCut value);
    QLineEdit *addEdit(const char *name, const QString &value);
    FontStylesBox *addStyles(const char *name, TFontStyles value);
    void addRow(const char *name, QWidget *field);

    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *m_form;
};

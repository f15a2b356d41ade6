#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QComboBox>

// The colour box of the settings dialogs: the standard, extended and system colours by
// their names, a none entry (transparent), a default entry (the setting's value in a
// new grid) and a custom entry that asks for any colour.
class ColorBox : public QComboBox
{
    Q_OBJECT

public:
    ColorBox(const QColor &defaultColor, QWidget *parent = nullptr);

    QColor color() const;
    // A colour without an entry of its own is shown as a custom one.
    void setColor(const QColor &color);

private:
    void chooseCustom();
    int customIndex() const { return count() - 1; }

    QColor m_default;
    QColor m_custom;
    int m_lastIndex = 0;
};

/*
 * Shows a set of font styles as four check boxes, where the box at index bit stands for the flag 1
 * << bit in both directions.
 */
#include "fontstylesbox.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>

FontStylesBox::FontStylesBox(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const char *names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    for (int bit = 0; bit < 4; ++bit) {
        m_boxes[bit] = new QCheckBox(QLatin1String(names[bit]), this);
        m_boxes[bit]->setObjectName(QLatin1String(names[bit]));
        layout->addWidget(m_boxes[bit]);
    }
}

// Boxes 1 and 3 checked give 2 | 8 = 10; no box checked gives the empty set.
TFontStyles FontStylesBox::styles() const
{
    TFontStyles value;
    for (int bit = 0; bit < 4; ++bit)
        value.setFlag(FontStyle(1 << bit), m_boxes[bit]->isChecked());
    return value;
}

void FontStylesBox::setStyles(TFontStyles value)
{
    for (int bit = 0; bit < 4; ++bit)
        m_boxes[bit]->setChecked(value.testFlag(FontStyle(1 << bit)));
}

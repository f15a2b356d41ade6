#pragma once

#include "uPlusDBGridTypes.h"

#include <QtWidgets/QWidget>

class QCheckBox;

// Four check boxes "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut" for a style set,
// in the bit order of the set.
class FontStylesBox : public QWidget
{
    Q_OBJECT

public:
    explicit FontStylesBox(QWidget *parent = nullptr);

    TFontStyles styles() const;
    void setStyles(TFontStyles value);

private:
    QCheckBox *m_boxes[4];
};

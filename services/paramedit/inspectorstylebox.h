#pragma once

// The paint-style list of a tool bar, captioned "Способ визуализации:": its items
// "1 - Стандартный" to "5 - Категории" (translated when created) choose the inspector's
// paint style by position. The combo box is named dxbarInspStyle, so that the form's
// layout keeps the choice with the other tool-bar combo boxes.

#include <QtWidgets/QWidget>

class Inspector;
class QComboBox;

class InspectorStyleBox : public QWidget
{
public:
    InspectorStyleBox(Inspector *inspector, QWidget *parent = nullptr);

    QComboBox *combo() const { return m_combo; }

private:
    QComboBox *m_combo;
};

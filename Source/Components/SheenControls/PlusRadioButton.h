#pragma once

#include "PlusCheckBox.h"

// A radio button painted from small images; exclusive among the
// TPlusRadioButton siblings of one parent.
class SHEENCONTROLS_EXPORT TPlusRadioButton : public TPlusBoxControl
{
    Q_OBJECT
public:
    explicit TPlusRadioButton(QWidget *parent = nullptr);

    bool Checked() const { return m_checked; }
    void SetChecked(bool value);

protected:
    void DrawBox(QPainter &p, const QPoint &at) const override;
    void Released() override;
    void Pressed() override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void checkAndUncheckSiblings();

    bool m_checked = false;
};

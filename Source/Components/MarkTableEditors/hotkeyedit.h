#pragma once

#include "uPlusDBGridTypes.h"

#include <QtWidgets/QLineEdit>

// The hot-key box of the settings dialogs: the next key pressed with its Ctrl, Shift
// and Alt becomes the shortcut; Backspace alone clears it. Tab and Esc keep their
// usual meaning, so the dialog can still be left and cancelled from here.
class HotKeyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit HotKeyEdit(QWidget *parent = nullptr);

    TShortCut shortCut() const { return m_shortCut; }
    void setShortCut(TShortCut value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TShortCut m_shortCut = 0;
};

#include "hotkeyedit.h"

#include <QtGui/QKeyEvent>

HotKeyEdit::HotKeyEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Read-only line edits hide the cursor; the box still takes the focus and keys.
    setFocusPolicy(Qt::StrongFocus);
}

void HotKeyEdit::setShortCut(TShortCut value)
{
    m_shortCut = value;
    setText(value ? ShortCutToText(value) : QString());
}

void HotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    const quint16 key = virtualKeyOf(event);
    const TShiftState shift = shiftStateOf(event->modifiers());
    if (key == vk::Tab || key == vk::Escape || key == 0) {
        event->ignore();
        return;
    }
    setShortCut(key == vk::Back && shift == Qt::NoModifier ? 0 : ShortCut(key, shift));
    event->accept();
}

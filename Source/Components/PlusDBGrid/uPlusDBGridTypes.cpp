#include "uPlusDBGridTypes.h"

#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>

TShortCut ShortCut(quint16 key, TShiftState shift)
{
    TShortCut result = key & 0xFF;
    if (shift.testFlag(Qt::ShiftModifier))
        result |= scShift;
    if (shift.testFlag(Qt::ControlModifier))
        result |= scCtrl;
    if (shift.testFlag(Qt::AltModifier))
        result |= scAlt;
    return result;
}

bool shortCutMatches(TShortCut shortCut, quint16 key, TShiftState shift)
{
    return key != 0 && ShortCut(key, shiftStateOf(shift)) == shortCut && (key & 0xFF00) == 0;
}

QString ShortCutToText(TShortCut shortCut)
{
    const quint16 key = shortCut & 0xFF;
    int qtKey = 0;
    switch (key) {
    case vk::Space: qtKey = Qt::Key_Space; break;
    case vk::Return: qtKey = Qt::Key_Return; break;
    case vk::Escape: qtKey = Qt::Key_Escape; break;
    case vk::Delete: qtKey = Qt::Key_Delete; break;
    case vk::Insert: qtKey = Qt::Key_Insert; break;
    case vk::OemComma: qtKey = Qt::Key_Comma; break;
    case vk::OemPeriod: qtKey = Qt::Key_Period; break;
    default: qtKey = key; break;
    }
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(qtKey | modifiers).toString(QKeySequence::PortableText);
}

TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

quint16 virtualKeyOf(const QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers().testFlag(Qt::KeypadModifier)) {
        switch (key) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        default: break;
        }
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint16(key);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_F2: return vk::F2;
    case Qt::Key_Comma: case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Period: case Qt::Key_Greater: return vk::OemPeriod;
    default: return 0;
    }
}

QFont applyFontStyles(const QFont &font, TFontStyles styles)
{
    QFont result = font;
    result.setBold(styles.testFlag(FontStyle::Bold));
    result.setItalic(styles.testFlag(FontStyle::Italic));
    result.setUnderline(styles.testFlag(FontStyle::Underline));
    result.setStrikeOut(styles.testFlag(FontStyle::StrikeOut));
    return result;
}

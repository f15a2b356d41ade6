#include "uIncEdit.h"

#include "uPlusDBGridCustom.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

TIncEdit::TIncEdit(TPlusDBGridCustom *grid, QWidget *parent) : QLineEdit(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("IncEdit"));
    hide();
}

bool TIncEdit::passToGrid(QKeyEvent *event)
{
    quint16 key = virtualKeyOf(event);
    if (key == 0)
        return false;
    const quint16 original = key;
    m_grid->KeyDown(key, shiftStateOf(event->modifiers()));
    return key == 0 || original == vk::Up || original == vk::Down;
}

void TIncEdit::typeCharacter(QKeyEvent *event)
{
    const QString text = event->text();
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_exitMode = ExitAccepted;
        finish();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_exitMode = ExitCancelled;
        finish();
        return;
    }
    if (event->key() != Qt::Key_Backspace && ch.isPrint() && !m_grid->fIsValidChar(ch)) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TIncEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Escape
        && passToGrid(event))
        return;
    typeCharacter(event);
}

// Enter and Esc give the focus back to the grid, which ends the search.
void TIncEdit::finish()
{
    m_grid->setFocus();
    if (isVisible())
        m_grid->incEditClosed(this);
}

void TIncEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (isVisible())
        m_grid->incEditClosed(this);
}

bool TIncEdit::event(QEvent *event)
{
    // Accelerator characters typed here are text, not a dialog's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

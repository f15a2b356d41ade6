#include "uStatusPanel.h"

#include <QtGui/QFontMetrics>

namespace {

// What a panel that gives way still shows: a few letters either side of the ellipsis.
constexpr int LeastLetters = 12;

} // namespace

TStatusPanel::TStatusPanel(Qt::TextElideMode Elide, QWidget *parent)
    : QLabel(parent)
    , m_elide(Elide)
{
    setSizePolicy(Elide == Qt::ElideNone ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TStatusPanel::setFullText(const QString &Text)
{
    m_fullText = Text;
    setToolTip(m_elide == Qt::ElideNone ? QString() : Text);
    showFitting();
    updateGeometry();
}

int TStatusPanel::textWidth(const QString &Text) const
{
    const QMargins m = contentsMargins();
    // indent() is -1 where the style decides: no indent for a text label.
    return fontMetrics().horizontalAdvance(Text) + 2 * margin() + 2 * qMax(0, indent()) + m.left() + m.right() + 2;
}

QSize TStatusPanel::sizeHint() const
{
    return QSize(textWidth(m_fullText), QLabel::sizeHint().height());
}

QSize TStatusPanel::minimumSizeHint() const
{
    if (m_elide == Qt::ElideNone)
        return sizeHint();
    const int least = textWidth(QString(LeastLetters, u'W'));
    return QSize(qMin(least, sizeHint().width()), QLabel::minimumSizeHint().height());
}

void TStatusPanel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showFitting();
}

void TStatusPanel::showFitting()
{
    const int room = contentsRect().width() - 2 * margin() - 2 * qMax(0, indent()) - 2;
    const QString shown = m_elide != Qt::ElideNone && fontMetrics().horizontalAdvance(m_fullText) > room
                              ? fontMetrics().elidedText(m_fullText, m_elide, room)
                              : m_fullText;
    if (shown != text())
        setText(shown);
}

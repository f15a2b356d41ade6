#include "uPairSpeedBtns.h"

#include <QtCore/QEvent>
#include <QtWidgets/QToolButton>

TPairSpeedButtons::TPairSpeedButtons(QToolButton *button1, QToolButton *button2)
    : QObject(button1)
{
    m_items[0].button = button1;
    m_items[1].button = button2;
    button1->installEventFilter(this);
    button2->installEventFilter(this);
}

TPairSpeedButtons::~TPairSpeedButtons()
{
    for (Item &item : m_items) {
        if (item.button)
            item.button->removeEventFilter(this);
    }
}

bool TPairSpeedButtons::IsInside(const QToolButton *button) const
{
    for (const Item &item : m_items) {
        if (item.button == button)
            return item.inside;
    }
    return false;
}

TPairSpeedButtons::Item &TPairSpeedButtons::itemOf(QObject *button)
{
    return m_items[0].button == button ? m_items[0] : m_items[1];
}

TPairSpeedButtons::Item &TPairSpeedButtons::GetPairItem(const Item &item)
{
    return &item == &m_items[0] ? m_items[1] : m_items[0];
}

void TPairSpeedButtons::light(Item &item, bool on)
{
    // A flat button draws its raised look while the pointer is over it.
    item.inside = on;
    item.button->setAttribute(Qt::WA_UnderMouse, on);
    item.button->update();
}

void TPairSpeedButtons::markOutside(Item &item)
{
    item.inside = false;
    Item &partner = GetPairItem(item);
    if (partner.inside && partner.button)
        light(partner, false);
}

bool TPairSpeedButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_items[0].button && watched != m_items[1].button)
        return QObject::eventFilter(watched, event);
    Item &item = itemOf(watched);
    switch (event->type()) {
    case QEvent::Enter: {
        item.inside = true;
        Item &partner = GetPairItem(item);
        if (!partner.inside && partner.button)
            light(partner, true);
        break;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        markOutside(item);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

TPairSpeedButtons *PairSpeedButtons(QToolButton *button1, QToolButton *button2)
{
    button1->setAutoRaise(true);
    button2->setAutoRaise(true);
    return new TPairSpeedButtons(button1, button2);
}

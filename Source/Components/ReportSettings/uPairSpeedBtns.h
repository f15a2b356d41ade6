#pragma once

#include "zavcomponents_global.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QToolButton;

// Makes a button and its drop-down arrow light up and go dark together.
class ZAVCOMPONENTS_EXPORT TPairSpeedButtons : public QObject
{
    Q_OBJECT
public:
    TPairSpeedButtons(QToolButton *button1, QToolButton *button2);
    ~TPairSpeedButtons() override;

    bool IsInside(const QToolButton *button) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QPointer<QToolButton> button;
        bool inside = false;
    };
    Item &itemOf(QObject *button);
    Item &GetPairItem(const Item &item);
    void markOutside(Item &item);
    void light(Item &item, bool on);

    Item m_items[2];
};

// Makes both buttons flat and pairs them; the pair is owned by button1.
ZAVCOMPONENTS_EXPORT TPairSpeedButtons *PairSpeedButtons(QToolButton *button1, QToolButton *button2);

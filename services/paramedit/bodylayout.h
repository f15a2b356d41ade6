#pragma once

// Layout rules the parameter editors' windows share: splitters that stop short of
// hiding a panel (31 pixels), and the value column's header label that follows the
// inspector's divider at divider + 21 pixels.

class Inspector;
class QLabel;
class QSplitter;

class BodyLayout
{
public:
    static constexpr int MinPanel = 31;
    static constexpr int HeaderOffset = 21;

    static void keepPanels(QSplitter *splitter);
    // Moves Label now and whenever the divider moves.
    static void followDivider(Inspector *inspector, QLabel *label);
};

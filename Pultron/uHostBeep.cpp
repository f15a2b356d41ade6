#include "uHostBeep.h"

#include <QtWidgets/QApplication>

namespace {

std::function<void(TBeepKind)> &beeper()
{
    static std::function<void(TBeepKind)> s_beeper;
    return s_beeper;
}

} // namespace

void HostBeep(TBeepKind Kind)
{
    if (beeper())
        beeper()(Kind);
    else
        QApplication::beep();
}

void SetHostBeeper(std::function<void(TBeepKind)> Beeper)
{
    beeper() = std::move(Beeper);
}

#pragma once

#include "uPlusDBGridTypes.h"

// Title-click sorting settings of the grid (published as Sort).
class MARKTABLECORE_EXPORT TSort
{
public:
    explicit TSort(TPlusDBGridCustom *grid);

    bool Enable() const { return m_enable; }
    // Also turns the title buttons on or off.
    void setEnable(bool value);
    TShortCut ShortCut() const { return m_shortCut; }
    void setShortCut(TShortCut value) { m_shortCut = value; }
    int RecMinQnt() const { return m_recMinQnt; }
    void setRecMinQnt(int value) { m_recMinQnt = qMax(0, value); }
    bool RecMinWarn() const { return m_recMinWarn; }
    void setRecMinWarn(bool value) { m_recMinWarn = value; }

    // Copies the settings, not the events.
    void assign(const TSort &source);

    TSortColumnEvent OnSortColumn;

private:
    TPlusDBGridCustom *m_grid;
    bool m_enable = false;
    TShortCut m_shortCut = 32851;
    int m_recMinQnt = 100;
    bool m_recMinWarn = true;
};

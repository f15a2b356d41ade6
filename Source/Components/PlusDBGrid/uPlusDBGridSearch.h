#pragma once

#include "uPlusDBGridTypes.h"

// Incremental-search settings of the grid (published as Search).
class MARKTABLECORE_EXPORT TSearch
{
public:
    explicit TSearch(TPlusDBGridCustom *grid);

    bool Enable() const { return m_enable; }
    void setEnable(bool value) { m_enable = value; }
    TShortCut ShortCut() const { return m_shortCut; }
    void setShortCut(TShortCut value) { m_shortCut = value; }
    QColor Color() const { return m_color; }
    void setColor(const QColor &value) { m_color = value; }
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &value) { m_textColor = value; }
    TFontStyles TextStyle() const { return m_textStyle; }
    void setTextStyle(TFontStyles value) { m_textStyle = value; }

    // Copies the settings, not the events.
    void assign(const TSearch &source);

    TNotifyEvent OnShowIncEditor; // Sender: the grid
    TNotifyEvent OnHideIncEditor; // Sender: the search box
    TIncSearchEvent OnIncSearch;

private:
    TPlusDBGridCustom *m_grid;
    bool m_enable = false;
    TShortCut m_shortCut = 49235;
    QColor m_color = QColor(0xC0, 0xDC, 0xC0);
    QColor m_textColor = QColor(0, 0, 0xFF);
    TFontStyles m_textStyle = FontStyle::Bold;
};

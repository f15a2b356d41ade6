#pragma once

#include "uPlusDBGridTypes.h"

// Painting of the current row and of the focus frame (published as Select).
class MARKTABLECORE_EXPORT TSelect
{
public:
    explicit TSelect(TPlusDBGridCustom *grid);

    bool SelectAllRow() const { return m_selectAllRow; }
    void setSelectAllRow(bool value);
    QColor Color() const { return m_color; }
    void setColor(const QColor &value);
    QColor TextColor() const { return m_textColor; }
    void setTextColor(const QColor &value);
    TFontStyles TextStyle() const { return m_textStyle; }
    void setTextStyle(TFontStyles value);
    bool RepaintFocusRect() const { return m_repaintFocusRect; }
    void setRepaintFocusRect(bool value);
    QColor FocusRectColor() const { return m_focusRectColor; }
    void setFocusRectColor(const QColor &value);
    int FocusRectHeight() const { return m_focusRectHeight; }
    void setFocusRectHeight(int value);

    // Copies the seven settings, not the events.
    void assign(const TSelect &source);

    TBeforePaintSelectEvent OnBeforePaintSelect;
    TBeforePaintFocusREvent OnBeforePaintFocusR;

private:
    template<typename T>
    void change(T &member, const T &value);

    TPlusDBGridCustom *m_grid;
    bool m_selectAllRow = false;
    QColor m_color;
    QColor m_textColor;
    TFontStyles m_textStyle;
    bool m_repaintFocusRect = false;
    QColor m_focusRectColor = Qt::white;
    int m_focusRectHeight = 1;
};

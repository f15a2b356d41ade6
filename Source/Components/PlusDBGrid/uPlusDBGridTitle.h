#pragma once

#include "uPlusDBGridTypes.h"

#include <QtGui/QPixmap>

// The title row: its height, title buttons and the grid-editor button (published as TitleGrid).
class MARKTABLECORE_EXPORT TTitleGrid
{
public:
    explicit TTitleGrid(TPlusDBGridCustom *grid);

    int Height() const { return m_height; }
    void setHeight(int value);
    bool TitleButtons() const { return m_titleButtons; }
    void setTitleButtons(bool value);
    bool GridEditorBtn() const { return m_gridEditorBtn; }
    void setGridEditorBtn(bool value);
    QString GridEditorHint() const { return m_gridEditorHint; }
    void setGridEditorHint(const QString &value) { m_gridEditorHint = value; }
    QColor GridEditorColor() const { return m_gridEditorColor; }
    void setGridEditorColor(const QColor &value);
    bool GridEditorIconView() const { return m_gridEditorIconView; }
    void setGridEditorIconView(bool value);
    QPixmap Image() const { return m_image; }
    // Refuses a picture larger than 10 x 16 with an error box and keeps the old one.
    void setImage(const QPixmap &value);

    // 0 up, 1 pressed with the mouse outside, 2 pressed with the mouse on it.
    int editorButtonState() const { return m_editorButtonState; }
    void setEditorButtonState(int state) { m_editorButtonState = state; }

    TTitleClickAskEvent OnBeforeTitleBtnClick;
    TTitleClickEvent OnAfterTitleBtnClick;
    TGridEditorClickEvent OnGridEditorClick;
    TGridEditorDrawEvent OnGridEditorDraw;
    TGridEditorDrawIconEvent OnGridEditorIconDraw;

private:
    TPlusDBGridCustom *m_grid;
    int m_height = 0;
    bool m_titleButtons = true;
    bool m_gridEditorBtn = true;
    QString m_gridEditorHint = QStringLiteral("Grid Editor...");
    QColor m_gridEditorColor;
    bool m_gridEditorIconView = true;
    QPixmap m_image;
    int m_editorButtonState = 0;
};

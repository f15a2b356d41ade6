// The small settings objects of the grid: sorting, search, current-row painting,
// column actions and the title row.

#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridCustom.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"

#include "dialogs.h"

#include <QtGui/QBitmap>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QHeaderView>

TSort::TSort(TPlusDBGridCustom *grid) : m_grid(grid) {}

void TSort::setEnable(bool value)
{
    m_enable = value;
    m_grid->TitleGrid()->setTitleButtons(value);
}

void TSort::assign(const TSort &source)
{
    m_shortCut = source.m_shortCut;
    setEnable(source.m_enable);
    m_recMinWarn = source.m_recMinWarn;
    m_recMinQnt = source.m_recMinQnt;
}

TSearch::TSearch(TPlusDBGridCustom *grid) : m_grid(grid) {}

void TSearch::assign(const TSearch &source)
{
    m_color = source.m_color;
    m_textColor = source.m_textColor;
    m_textStyle = source.m_textStyle;
    m_enable = source.m_enable;
    m_shortCut = source.m_shortCut;
}

TSelect::TSelect(TPlusDBGridCustom *grid)
    : m_grid(grid),
      m_color(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight)),
      m_textColor(QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText))
{
}

template<typename T>
void TSelect::change(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    m_grid->viewport()->update();
}

void TSelect::setSelectAllRow(bool value) { change(m_selectAllRow, value); }
void TSelect::setColor(const QColor &value) { change(m_color, value); }
void TSelect::setTextColor(const QColor &value) { change(m_textColor, value); }
void TSelect::setTextStyle(TFontStyles value) { change(m_textStyle, value); }
void TSelect::setRepaintFocusRect(bool value) { change(m_repaintFocusRect, value); }
void TSelect::setFocusRectColor(const QColor &value) { change(m_focusRectColor, value); }
void TSelect::setFocusRectHeight(int value) { change(m_focusRectHeight, qMax(0, value)); }

void TSelect::assign(const TSelect &source)
{
    setSelectAllRow(source.m_selectAllRow);
    setColor(source.m_color);
    setTextColor(source.m_textColor);
    setTextStyle(source.m_textStyle);
    setRepaintFocusRect(source.m_repaintFocusRect);
    setFocusRectColor(source.m_focusRectColor);
    setFocusRectHeight(source.m_focusRectHeight);
}

TColumnActions::TColumnActions(TPlusDBGridCustom *grid) : m_grid(grid) {}

int TColumnActions::GetFixedCols() const
{
    if (m_grid->isDataLinkActive())
        return m_grid->fixedColumnCount();
    return m_fixedCols;
}

void TColumnActions::SetFixedCols(int value)
{
    int k = qMax(value, 0);
    if (m_grid->isDataLinkActive() && m_grid->ColumnsCount() > 1) {
        // At least one column stays free for the cursor.
        k = qMin(k, m_grid->ColumnsCount() - 1);
        m_grid->setFixedColumnCount(k);
    }
    m_fixedCols = k;
}

void TColumnActions::assign(const TColumnActions &source)
{
    m_resizeEnable = source.m_resizeEnable;
    m_viewFldEnable = source.m_viewFldEnable;
    m_viewFldShortCut = source.m_viewFldShortCut;
    m_columnRepresent = source.m_columnRepresent;
    m_colRepShortCut = source.m_colRepShortCut;
}

TTitleGrid::TTitleGrid(TPlusDBGridCustom *grid)
    : m_grid(grid), m_gridEditorColor(QGuiApplication::palette().color(QPalette::Button))
{
}

void TTitleGrid::setHeight(int value)
{
    m_height = qMax(0, value);
    m_grid->horizontalHeader()->setFixedHeight(m_height);
    m_grid->viewport()->update();
}

void TTitleGrid::setTitleButtons(bool value)
{
    m_titleButtons = value;
    m_grid->setOptions(m_grid->Options());
    m_grid->horizontalHeader()->viewport()->update();
}

void TTitleGrid::setGridEditorBtn(bool value)
{
    m_gridEditorBtn = value;
    m_grid->update();
}

void TTitleGrid::setGridEditorColor(const QColor &value)
{
    m_gridEditorColor = value;
    m_grid->update();
}

void TTitleGrid::setGridEditorIconView(bool value)
{
    m_gridEditorIconView = value;
    m_grid->update();
}

void TTitleGrid::setImage(const QPixmap &value)
{
    if (value.width() > 10 || value.height() > 16) {
        win::Dialogs::instance().messageDlg(QString::fromUtf8("Размер изображения не должен превышать 10х16"),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, m_grid);
        return;
    }
    m_image = value;
    if (!m_image.isNull() && !m_image.hasAlphaChannel())
        m_image.setMask(m_image.createHeuristicMask());
}

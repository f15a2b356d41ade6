#pragma once

#include "uPlusDBGridTypes.h"

// Keyboard column actions and fixed columns (published as ColumnActions).
class MARKTABLECORE_EXPORT TColumnActions
{
public:
    explicit TColumnActions(TPlusDBGridCustom *grid);

    bool ColumnRepresent() const { return m_columnRepresent; }
    void setColumnRepresent(bool value) { m_columnRepresent = value; }
    TShortCut ColRepShortCut() const { return m_colRepShortCut; }
    void setColRepShortCut(TShortCut value) { m_colRepShortCut = value; }
    bool ViewFldEnable() const { return m_viewFldEnable; }
    void setViewFldEnable(bool value) { m_viewFldEnable = value; }
    TShortCut ViewFldShortCut() const { return m_viewFldShortCut; }
    void setViewFldShortCut(TShortCut value) { m_viewFldShortCut = value; }
    bool ResizeEnable() const { return m_resizeEnable; }
    void setResizeEnable(bool value) { m_resizeEnable = value; }

    // Fixed data columns, left of which only the indicator stands.
    int FixedCols() const { return GetFixedCols(); }
    void setFixedCols(int value) { SetFixedCols(value); }
    int GetFixedCols() const;
    void SetFixedCols(int value);
    // The number asked for, applied again whenever the data set opens.
    int storedFixedCols() const { return m_fixedCols; }

    // Copies the settings, not the events.
    void assign(const TColumnActions &source);

    TViewColumnsEvent OnViewColumns;
    TChangeViewStateColEvent OnChangeViewStateCol;
    TViewAllFldsEvent OnViewAllFld;
    TViewEachFldEvent OnViewEachFld;
    TResizeColumnsEvent OnResizeColumns;
    TResizeEachColEvent OnResizeEachCol;

private:
    TPlusDBGridCustom *m_grid;
    bool m_columnRepresent = true;
    TShortCut m_colRepShortCut = 24662;
    bool m_viewFldEnable = false;
    TShortCut m_viewFldShortCut = 32854;
    bool m_resizeEnable = false;
    int m_fixedCols = 0;
};

#pragma once

#include "marktablecore_global.h"

#include <QtWidgets/QLineEdit>

class TPlusDBGridCustom;

// The incremental-search box the grid shows over the current column's title.
class MARKTABLECORE_EXPORT TIncEdit : public QLineEdit
{
    Q_OBJECT

public:
    enum ExitMode { ExitNone = 0, ExitAccepted = 1, ExitCancelled = 2 };

    TIncEdit(TPlusDBGridCustom *grid, QWidget *parent);

    TPlusDBGridCustom *grid() const { return m_grid; }
    int exitMode() const { return m_exitMode; }
    void setExitMode(int mode) { m_exitMode = mode; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool passToGrid(QKeyEvent *event);
    void typeCharacter(QKeyEvent *event);
    void finish();

    TPlusDBGridCustom *m_grid;
    int m_exitMode = ExitNone;
};

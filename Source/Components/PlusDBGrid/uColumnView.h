#pragma once

#include "uPlusDBGridTypes.h"

#include <QtWidgets/QDialog>

class QListWidget;
class QPushButton;

// The column chooser: one check box per grid column; the ticked columns are shown.
class MARKTABLECORE_EXPORT TfmColumnView : public QDialog
{
    Q_OBJECT

public:
    explicit TfmColumnView(QWidget *parent = nullptr);

    QListWidget *chlboxColumns = nullptr;
    QPushButton *bbtnAll = nullptr;
    QPushButton *bbtnClear = nullptr;
    QPushButton *bbtnInvers = nullptr;
    QPushButton *bbtnOK = nullptr;
    QPushButton *bbtnCancel = nullptr;

public slots:
    void bbtnOKClick();
    void bbtnAllClick();
    void bbtnClearClick();
    void bbtnInversClick();

private:
    template<typename Rule>
    void setEnabledItems(Rule rule);
};

// Opens the chooser for the grid's columns and applies the ticks on OK, asking
// onChange for every column whose visibility would change.
MARKTABLECORE_EXPORT void GetColumn(TPlusDBGridCustom *grid, const TChangeViewStateColEvent &onChange);

#pragma once

// Edits which rights an existing menu entry grants: one check box per right.

#include <QtWidgets/QDialog>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class TMnuItem;

class TRightsEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TRightsEdit(TMnuItem *Item, QWidget *Parent = nullptr);

    QListWidget *lvRightList = nullptr;
    QLabel *stxtServiceName = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acSelAll = nullptr;
    QAction *acInvertSel = nullptr;
    QAction *acUnSelect = nullptr;

    void done(int Result) override;

private:
    TMnuItem *m_item;
};

// True when closed with OK; the item's rights then carry the new marks.
bool EditRights(TMnuItem *Item);

#pragma once

#include "zavcomponents_global.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QRadioButton;

// Lets the user choose the parts of a generated file name: the date, and either
// the contract or the client's name.
class ZAVCOMPONENTS_EXPORT TFileNameCfg : public QDialog
{
    Q_OBJECT
public:
    explicit TFileNameCfg(QWidget *parent = nullptr);

    bool GetUseData() const;
    void SetUseDate(bool value);
    bool UseDogovor() const;
    void SetUseDogovor(bool value);
    bool UseName() const;
    void SetUseName(bool value);

private:
    QCheckBox *m_date;
    QRadioButton *m_dogovor;
    QRadioButton *m_name;
};

// Shows the dialog with the three flags; on OK writes them back and returns true.
ZAVCOMPONENTS_EXPORT bool ShowFileNameCfg(bool &useDate, bool &useDogovor, bool &useName);

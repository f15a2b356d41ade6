#pragma once

// The business kinds of points of sale: list, picker and manager.

#include "uPosRefList.h"

class TfrmSClass : public TPosRefList
{
    Q_OBJECT
public:
    TfrmSClass(QWidget *AOwner, const QString &Schema, db::Session *Session);

    // The picker: the chosen kind, or Id when the operator cancelled.
    static int Pick(QWidget *Owner, const QString &Schema, db::Session *Session, int Id);

protected:
    bool RunEditor(bool Add, int &Id) override;
    TDeleteSteps DeleteSteps() override;
};

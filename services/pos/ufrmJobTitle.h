#pragma once

// The job titles of contact persons (the staff job titles): list, picker and manager.
// A job title that contact persons or staff carry is not deleted.

#include "uPosRefList.h"

class TfrmJobTitle : public TPosRefList
{
    Q_OBJECT
public:
    TfrmJobTitle(QWidget *AOwner, const QString &Schema, db::Session *Session);

    // The picker: the chosen job title, or Id when the operator cancelled.
    static int Pick(QWidget *Owner, const QString &Schema, db::Session *Session, int Id);
    // Why a job title cannot go, by the table that refers to it; empty for another table.
    static QString ReasonOf(const QString &RefTable);

protected:
    bool RunEditor(bool Add, int &Id) override;
    TDeleteSteps DeleteSteps() override;
};

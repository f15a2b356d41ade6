#pragma once

// How the lists of the points-of-sale service delete: the current record when none is
// marked, otherwise every marked record from the last mark to the first. Each record is
// confirmed, then checked for rows that refer to it; a referred record is refused with
// the reason and keeps its mark, the others are deleted, unmarked and the list refreshed.

#include <QtCore/QString>

#include <functional>

class QWidget;
class TOraQuery;
class TPlusDBGridCustom;

struct TDeleteSteps
{
    // Asks the operator about the current record; Marked tells which of the two
    // questions the list asks. False skips the record.
    std::function<bool(bool Marked)> Confirm;
    // The refusal text for the current record, or empty when nothing refers to it.
    std::function<QString(bool Marked)> Refusal;
    // Deletes the current record in the database.
    std::function<void()> Remove;
};

// Failures of the steps pass to the caller; the records not reached stay as they are.
void RunDeletion(QWidget *Parent, TPlusDBGridCustom *Grid, TOraQuery *Query, const TDeleteSteps &Steps);

// "Name" in double-quote characters, as the questions and refusals quote a record.
QString Quoted(const QString &Name);

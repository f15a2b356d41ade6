#pragma once

// What the list windows of the staff, access and job-title services share: a refresh
// that keeps the operator on a record, and the staff list's activity choice and row
// colours.

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <functional>

class QAction;
class QButtonGroup;
class QKeySequence;
class QGroupBox;
class QWidget;
class TPlusDBGrid;
namespace db {
class DataSet;
class Query;
}

// The name of a routine of the staff package in Schema, as the stored-procedure calls take it.
QString EmployePackRoutine(const QString &Schema, const char *Routine);

// A list over View (a name of ours): every field, ordered by ID through the ORDER macro,
// with the mark field RCHECK.
void SetListQuery(db::Query *Query, const char *View);

// A form action with its name, text and shortcut, running Run when triggered.
QAction *AddFormAction(QWidget *Form, const char *Name, const QString &Text, const QKeySequence &Key,
                       std::function<void()> Run);

// Re-reads the list with its controls disabled and goes to the record whose KeyField
// holds Key; the list stays where the refresh left it when no record does.
void RefreshAndLocate(db::DataSet *DataSet, const QString &KeyField, const QVariant &Key);

// The activity choice of a staff list, in the order of its three buttons.
enum class TStaffActivity { InWork = 0, NotInWork = 1, All = 2 };

// The local filter of the choice: "IN_WORK = 1", "IN_WORK = 0" or none.
QString StaffActivityFilter(TStaffActivity Choice);
void ApplyStaffActivity(db::DataSet *DataSet, TStaffActivity Choice);

// Three exclusive buttons with Captions (in work, not in work, all), the first checked;
// OnChange gets the choice whenever the operator changes it.
QGroupBox *CreateStaffActivityChoice(QWidget *Parent, const QStringList &Captions,
                                     std::function<void(TStaffActivity)> OnChange);
TStaffActivity CheckedStaffActivity(const QGroupBox *Choice);
void SetStaffActivity(QGroupBox *Choice, TStaffActivity Value);

// The colour of a cell of a staff row that is not selected: the window colour unless
// the row's activity (IN_WORK, or ACTIVE in a list without it) reads "0".
QColor StaffRowColor(const QVariant &Activity, const QColor &Window);
// The grid paints its rows so.
void SetStaffRowColouring(TPlusDBGrid *Grid);
// An empty list shows in the button-face colour; called whenever the rows change.
void PaintStaffListBackground(TPlusDBGrid *Grid);

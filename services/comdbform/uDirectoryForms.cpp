/*
 * Gives list windows their common pieces: query text, actions, refresh, and the activity choice of
 * staff lists. The functions keep no state of their own; they configure the query, form or grid
 * passed in. The choice travels as a button ID, becomes a TStaffActivity and ends as a local
 * filter on the data set. Row colouring is installed once as a drawing hook, while the background
 * has to be painted again by the window after its rows change.
 */
#include "uDirectoryForms.h"

#include "uPlusDBGrid.h"

#include "dataset.h"
#include "field.h"
#include "query.h"

#include <QtGui/QAction>

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QRadioButton>

namespace {

const QColor s_notInWork(209, 205, 190);

// The activity field of a staff list's records; nullptr when the list has neither.
db::Field *activityField(const db::DataSet *DataSet)
{
    // IN_WORK wins when a list has both fields.
    if (db::Field *field = DataSet->findField(QStringLiteral("IN_WORK")))
        return field;
    return DataSet->findField(QStringLiteral("ACTIVE"));
}

} // namespace

QString EmployePackRoutine(const QString &Schema, const char *Routine)
{
    return Schema + QStringLiteral(".EMPLOYE_PACK.") + QLatin1String(Routine);
}

void SetListQuery(db::Query *Query, const char *View)
{
    // The view name is placed in the text at once, while &shema is left as a macro that is not set
    // here. With the two macros below, the query ends in "ORDER BY ID" until a caller changes
    // FIELD.
    Query->setSql(QStringLiteral("SELECT * FROM &shema.%1 &ORDER &FIELD").arg(QLatin1String(View)));
    Query->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    Query->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    Query->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
}

QAction *AddFormAction(QWidget *Form, const char *Name, const QString &Text, const QKeySequence &Key,
                       std::function<void()> Run)
{
    auto *action = new QAction(Text, Form);
    action->setObjectName(QString::fromLatin1(Name));
    action->setShortcut(Key);
    // Adding the action to the form lets its shortcut work even when no menu or tool bar shows it.
    // The form is also its parent and the connection's context, so neither outlives the form.
    Form->addAction(action);
    QObject::connect(action, &QAction::triggered, Form, std::move(Run));
    return action;
}

void RefreshAndLocate(db::DataSet *DataSet, const QString &KeyField, const QVariant &Key)
{
    DataSet->disableControls();
    // Controls are enabled again on both paths; an exception from the refresh would otherwise
    // leave them disabled for good.
    try {
        DataSet->refresh();
        DataSet->locate(KeyField, Key);
    } catch (...) {
        DataSet->enableControls();
        throw;
    }
    DataSet->enableControls();
}

QString StaffActivityFilter(TStaffActivity Choice)
{
    switch (Choice) {
    case TStaffActivity::InWork:
        return QStringLiteral("IN_WORK = 1");
    case TStaffActivity::NotInWork:
        return QStringLiteral("IN_WORK = 0");
    case TStaffActivity::All:
        break;
    }
    return {};
}

void ApplyStaffActivity(db::DataSet *DataSet, TStaffActivity Choice)
{
    const QString filter = StaffActivityFilter(Choice);
    DataSet->setFilter(filter);
    // An empty filter switches filtering off: InWork gives "IN_WORK = 1" and true, All gives an
    // empty text and false. The data set must have IN_WORK for the other two choices.
    DataSet->setFiltered(!filter.isEmpty());
}

QGroupBox *CreateStaffActivityChoice(QWidget *Parent, const QStringList &Captions,
                                     std::function<void(TStaffActivity)> OnChange)
{
    auto *box = new QGroupBox(Parent);
    box->setObjectName(QStringLiteral("rgActivity"));
    auto *row = new QHBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(QStringLiteral("rgActivityButtons"));
    for (int i = 0; i < Captions.size(); ++i) {
        auto *button = new QRadioButton(Captions.at(i), box);
        button->setObjectName(QStringLiteral("rbActivity%1").arg(i));
        // The button ID is the caption's index and is later cast to TStaffActivity, so Captions
        // must follow the order of the enum.
        group->addButton(button, i);
        row->addWidget(button);
    }
    if (QAbstractButton *first = group->button(0))
        first->setChecked(true);
    // A change toggles two buttons, one off and one on, and the checked test lets only the second
    // through. Connecting after the first button is checked keeps OnChange from running during
    // construction.
    QObject::connect(group, &QButtonGroup::idToggled, box, [OnChange](int id, bool checked) {
        if (checked && OnChange)
            OnChange(TStaffActivity(id));
    });
    return box;
}

TStaffActivity CheckedStaffActivity(const QGroupBox *Choice)
{
    const auto *group = Choice->findChild<QButtonGroup *>(QStringLiteral("rgActivityButtons"));
    // checkedId() is -1 when no button is checked, and the choice then reads as InWork.
    return group && group->checkedId() >= 0 ? TStaffActivity(group->checkedId()) : TStaffActivity::InWork;
}

void SetStaffActivity(QGroupBox *Choice, TStaffActivity Value)
{
    auto *group = Choice->findChild<QButtonGroup *>(QStringLiteral("rgActivityButtons"));
    // Checking the button fires the same signal as a click, so OnChange runs here too, unless that
    // button was already checked.
    if (QAbstractButton *button = group ? group->button(int(Value)) : nullptr)
        button->setChecked(true);
}

QColor StaffRowColor(const QVariant &Activity, const QColor &Window)
{
    // The comparison is by text, so a null activity reads as an empty string and keeps the window
    // colour; a numeric 0 reads "0" and gets the other one.
    return Activity.toString() == QLatin1String("0") ? s_notInWork : Window;
}

void SetStaffRowColouring(TPlusDBGrid *Grid)
{
    Grid->OnDrawColumnCell = [Grid](QObject *, TGridCanvas &canvas, const QRect &rect, int, TPlusDBColumn *,
                                    TGridDrawState state) {
        db::DataSet *records = Grid->dataSet();
        if (!records || state.testFlag(GridDrawFlag::gdSelected))
            return;
        db::Field *activity = activityField(records);
        // The row comes from the rectangle being painted, not from the current record. Rows count
        // from 0 and records from 1, so row 0 reads record 1.
        const int row = Grid->rowAt(rect.center().y());
        if (activity && row >= 0)
            *canvas.brush = StaffRowColor(records->valueAt(row + 1, activity->index()), Grid->palette().color(QPalette::Base));
    };
}

void PaintStaffListBackground(TPlusDBGrid *Grid)
{
    db::DataSet *records = Grid->dataSet();
    const bool empty = !records || !records->isActive() || records->isEmpty();
    QPalette palette = Grid->viewport()->palette();
    // The colour is read from the grid's palette and written to the viewport's, so repeated calls
    // do not build on an earlier result.
    palette.setColor(QPalette::Window, Grid->palette().color(empty ? QPalette::Button : QPalette::Base));
    Grid->viewport()->setPalette(palette);
    Grid->viewport()->setBackgroundRole(QPalette::Window);
    Grid->viewport()->setAutoFillBackground(true);
}

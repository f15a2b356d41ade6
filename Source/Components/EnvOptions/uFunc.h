#pragma once

#include "zavcomponents_global.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QComboBox;
class QWidget;
namespace db {
class DataSource;
}

// The groups of parameters a saved configuration keeps, shared by every toolbar.
using TGroupSet = QList<int>;

// One setting of a control: its name, the property and the value as text.
struct TPropObj
{
    QString controlName;
    QString propertyName;
    QString value;
};

ZAVCOMPONENTS_EXPORT void InitArr();
ZAVCOMPONENTS_EXPORT void MakeGroupSet(int group);
ZAVCOMPONENTS_EXPORT const TGroupSet &GroupSet();
// Opens Settings.ini in the program's folder, or the given file.
ZAVCOMPONENTS_EXPORT void SetIniFile(const QString &fileName = QString());
ZAVCOMPONENTS_EXPORT QString IniFileName();
// Empties the group array and returns the entries of [PROPSET] psVal.
ZAVCOMPONENTS_EXPORT QStringList ReadGroupSet();
ZAVCOMPONENTS_EXPORT void WriteGroupSet();
ZAVCOMPONENTS_EXPORT void WriteConfigNames(const QStringList &names);
// Adds the "NAME" value of every record of the source's data set to comboBox.
ZAVCOMPONENTS_EXPORT void FillOptCB(db::DataSource *source, QComboBox *comboBox);
// Describes a control's setting; false for a control of no known kind.
ZAVCOMPONENTS_EXPORT bool CheckComp(const QWidget *component, TPropObj &propObj);

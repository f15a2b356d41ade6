#pragma once

// The rows a body editor puts into its inspector for a tree node, and what it keeps
// per parameter row (its definition rules and limits) while the node is shown:
//   application node: one TConfApp row per module;
//   module node: the back row and a TConfSection row for its first section;
//   section node: the back row, the parameter rows, then one TConfSection row per
//   sub-section.
// A scalar parameter is a TConfBtn row (read-only, the value picker chooses) when its
// type is an enumeration, a TConfCheck row for a Boolean, else a TConfText row as many
// lines high as its text with the type's maximum length. Arrays and tables are
// TConfArray / TConfTable rows showing "<ТАБЛИЦА>".

#include "uKivBaseUnit.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class Inspector;
class InspectorRow;
class ParamSource;
class QTreeWidgetItem;
class TConfBack;

// One parameter as the body views give it (PARAMID, PARAMNAME, PARAMDESC, BASETYPE,
// PARAMTYPEID, ISENUM, LENVAL, MINVAL, MAXVAL), with its definition rules.
struct ParamRowSpec
{
    qint32 paramId = 0;
    QString name;
    QString desc;
    int baseType = 0;
    qint32 paramTypeId = 0;
    bool isEnum = false;
    int lenVal = 0;
    // A null MinVal or MaxVal is no limit on that side.
    TMinMaxInt64 limits{NoLowerLimit, NoUpperLimit};
    TParamConfArr defs;

    static ParamRowSpec fromRecord(const QVariantMap &record);
};

enum class ParamRowKind { Text, Check, Button };

class BodyRows
{
public:
    explicit BodyRows(Inspector *inspector)
        : m_inspector(inspector)
    {
    }

    static ParamRowKind kindOf(bool isEnum, int baseType);

    // The text a parameter row shows for a stored value: an enumeration's item name,
    // a check row's value itself, a text row's shown form.
    static QString shownValue(const ParamRowSpec &spec, const QString &stored, const ParamSource &source,
                              qint32 versionId);

    // Removes every row and what was kept of them.
    void clear();
    // The navigation rows of Node before and after its parameters (see above).
    void addLeadingRows(QTreeWidgetItem *node);
    void addTrailingRows(QTreeWidgetItem *node);
    TConfBack *addBack(QTreeWidgetItem *node);
    InspectorRow *addParam(const ParamRowSpec &spec, const QString &shown);
    // A TConfTable row when Table, else a TConfArray row; read-only.
    InspectorRow *addEditorRow(const ParamRowSpec &spec, bool table);

    // What was kept of a parameter row; nullptr for any other row.
    const ParamRowSpec *specOf(const InspectorRow *row) const;

private:
    void addNavigation(QTreeWidgetItem *node, int count);

    Inspector *m_inspector;
    QHash<const InspectorRow *, ParamRowSpec> m_specs;
};

#pragma once

// The rows of the parameter inspectors. The editors decide what a row does (open a
// node, open an editor or a picker, toggle a value, go back up) by its class alone, so
// each kind of row is a class of its own:
//   navigation rows (category rows, read-only): TConfBack, TConfApp, TConfSection,
//   TConfGroup, TConfBuild;
//   value rows: TConfText (text), TConfCheck (Boolean or a build's file), TConfBtn
//   (enumeration item, button opens the value picker);
//   TConfArray and TConfTable, whose buttons open the array and table editors.
// The tag holds the id of what the row stands for, the caption its name and the hint its
// description.

#include "inspectorrow.h"
#include "uKivConstants.h"

class QTreeWidgetItem;

// Rows of a parameter value: its base type, its type id (the value picker lists that
// type's items) and whether the configuration editor lets the operator change it.
class TConfValueInfo
{
public:
    TBaseTypeRec BaseType{QStringLiteral("UnDef"), 0};
    qint32 ParamTypeID = 0;
    quint8 Editable = 0;
};

// A navigation row: a read-only category row.
class TConfNavigationRow : public InspectorRow
{
protected:
    TConfNavigationRow()
        : InspectorRow(Style::Text)
    {
        setCategory(true);
    }
};

// The first row of a level; opening it selects BackNode, which the tree owns.
class TConfBack : public TConfNavigationRow
{
public:
    QTreeWidgetItem *BackNode = nullptr;
};

class TConfApp : public TConfNavigationRow
{
};

class TConfSection : public TConfNavigationRow
{
};

class TConfGroup : public TConfNavigationRow
{
};

// One of a build's two folders: tag 1 sections, tag 2 file groups.
class TConfBuild : public TConfNavigationRow
{
};

class TConfText : public InspectorRow, public TConfValueInfo
{
public:
    TConfText()
        : InspectorRow(Style::Memo)
    {
    }

    // Lines shown; a new count sets the height to 17 pixels a line, the same count again
    // leaves the height alone.
    qint32 LineCount() const { return m_lineCount; }
    void SetLineCount(qint32 Value);

    static constexpr int LineHeight = 17;

private:
    qint32 m_lineCount = 0;
};

class TConfCheck : public InspectorRow, public TConfValueInfo
{
public:
    TConfCheck()
        : InspectorRow(Style::Check)
    {
    }
};

class TConfBtn : public InspectorRow, public TConfValueInfo
{
public:
    TConfBtn()
        : InspectorRow(Style::Button)
    {
    }
};

class TConfArray : public InspectorRow
{
public:
    TConfArray()
        : InspectorRow(Style::Button)
    {
    }
};

class TConfTable : public InspectorRow
{
public:
    TConfTable()
        : InspectorRow(Style::Button)
    {
    }
};

#pragma once

#include "uImportSections.h"
#include "uImportDatabase.h"
#include "uImportTypes.h"

class TImportRun;
class TImportTypedefs;
class XmlDomNode;

// Table parameters: written out cell by cell, or generated from the column
// heads (attribute data_auto).
class TImportTables
{
public:
    TImportTables(TImportRun &run, TImportTypedefs &typedefs) : m_run(run), m_typedefs(typedefs) {}

    // Returns the table's parameter id. ParentVersions is the enclosing
    // table's list (a table in a cell), nullptr for a table in a section.
    int ImportTable(int inTable, int parentTable, const XmlDomNode &node, TImportFlags flags, int section,
                    const TArrVer *parentVersions);

private:
    struct Table
    {
        int ParamId = -1;
        int TypifId = -1;
        int ConfigId = 0;
        int Section = -1;
        TImportFlags Flags;
        bool HasVersions = false;
        TArrVer Versions;      // matched own list, when HasVersions
        TArrTableTitle Titles;
        TArrTarget Targets;
        int ColMax = 0;
        int StrMax = 0;
    };

    void ImportTableTitle(Table &t, const XmlDomNode &title);
    void ImportTableData(Table &t, const XmlDomNode &data);
    int ImportTableCellParam(Table &t, const XmlDomNode &node, int column);
    void ImportAutoTableData(Table &t);
    int CreateAutoCellParam(Table &t, int configId, int column, const TRecTableTitle &head,
                            const QString &poolIndex, int hidden);
    int insertCellParam(Table &t, const TImportArgs &args);
    void insertCell(const Table &t, const QVariant &child, int column, int row, const QString &padding);
    QList<int> linkedVersions(const Table &t) const;
    const TRecTableTitle *headOfColumn(const Table &t, int column) const;

    TImportRun &m_run;
    TImportTypedefs &m_typedefs;
};

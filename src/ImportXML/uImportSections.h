#pragma once

#include <QtCore/QVariant>

class TImportRun;
class TImportTypedefs;
class TImportTables;
class XmlDomNode;

// Flags passed down the section tree. Hidden and Template are -1 when nothing
// above forces them, else 0 or 1 forced by the enclosing array or table.
struct TImportFlags
{
    int Hidden = -1;
    int Template = -1;
};

// Pool placement of a parameter read from its target child.
struct TPoolPlacement
{
    QVariant PoolId, PoolIndex, PoolBitIndex;
};

// Sections of a module with their parameters and arrays; tables go to
// TImportTables.
class TImportSections
{
public:
    TImportSections(TImportRun &run, TImportTypedefs &typedefs, TImportTables &tables)
        : m_run(run), m_typedefs(typedefs), m_tables(tables) {}

    void ImportSection(const XmlDomNode &node, int parent);
    // Returns the parameter id (plain parameters) or -1 (reference ones).
    int ImportParameter(int inArray, int parent, const XmlDomNode &node, TImportFlags flags, int section);
    void ImportArray(const XmlDomNode &node, int section);

    // The target child of a parameter; refuses a bit index outside 0 to 7.
    static TPoolPlacement readTarget(const XmlDomNode &target);

private:
    int importReference(int inArray, int parent, const XmlDomNode &node, int templ, int hide, int section);
    int importPlain(int inArray, int parent, const XmlDomNode &node, int templ, int hide, int section);
    void linkParam(int typif, int param, const QList<int> &versions);
    void ImportArrayStruct(int inArray, const XmlDomNode &node, int section, TImportFlags flags, int parentTypif,
                           int parent);
    void importArrayChildParam(const XmlDomNode &child, int arrayParam, int arrayTypif, TImportFlags flags,
                               int section);
    void ImportArrayData(const XmlDomNode &node, int section, int parent, int parentLink);
    void importFileOperationRow(const XmlDomNode &node);

    TImportRun &m_run;
    TImportTypedefs &m_typedefs;
    TImportTables &m_tables;
};

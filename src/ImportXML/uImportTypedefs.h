#pragma once

class TImportRun;
class XmlDomNode;

// Type definitions of a parameter file: extended types, enumerations with their
// items, and value definitions (accept, except, notation rules).
class TImportTypedefs
{
public:
    explicit TImportTypedefs(TImportRun &run) : m_run(run) {}

    void importTypedefs(const XmlDomNode &typedefs);
    // Stores a definition element and returns the definition id.
    int importDefinition(const XmlDomNode &definition);

private:
    void importExtendedType(const XmlDomNode &type);
    void importEnum(const XmlDomNode &en);
    void importItem(const XmlDomNode &item, int enumId);
    int insertElement(const QString &action, const QString &type, const QString &first, const QString &second);

    TImportRun &m_run;
};

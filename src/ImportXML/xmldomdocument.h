#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class XmlDomDocumentPrivate;
struct _xmlNode;

// A read-only view of one element of an XmlDomDocument, valid while the
// document lives. It shows what the import relies on: children in document
// order without whitespace-only text or comments, attributes in document order,
// the first child of a name, and the element's text.
class XmlDomNode
{
public:
    XmlDomNode() = default;

    bool isNull() const { return m_node == nullptr; }
    bool isElement() const;
    // The element's name; "#text" for a text child.
    QString name() const;
    // The text of the node and its descendants, as written (entities of the
    // five predefined kinds resolved; no other entity is expanded).
    QString text() const;

    QList<XmlDomNode> children() const;
    // The first child element of that name (case-sensitive), or a null node.
    XmlDomNode child(const QString &name) const;
    bool hasChild(const QString &name) const { return !child(name).isNull(); }
    // Text of the first child of that name; empty when there is none.
    QString childText(const QString &name) const;

    struct Attribute
    {
        QString name;
        QString value;
    };
    QList<Attribute> attributes() const;
    bool hasAttribute(const QString &name) const;
    QString attribute(const QString &name) const;

    // Editing used to prepare a file-operation document before its import.
    XmlDomNode appendChild(const QString &name, const QString &text = {});
    void setAttribute(const QString &name, const QString &value);

private:
    friend class XmlDomDocument;
    explicit XmlDomNode(_xmlNode *node) : m_node(node) {}
    _xmlNode *m_node = nullptr;
};

// An XML document read through libxml2 with network access, entity expansion
// and DTD loading off. The encoding comes from the document's declaration.
//
// A whole document is held in memory, several times its size in the parser's nodes, so
// what is read is bounded: a file of more than MaxFileSize bytes is refused before it is
// read, and a document of more than MaxNodes elements and attributes while it is parsed.
// Parameter and software files of terminal applications stay far below both (a file of
// 20,000 parameters is about 4 MB and 160,000 nodes).
class XmlDomDocument
{
public:
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    static constexpr int MaxNodes = 1000000;

    XmlDomDocument();
    ~XmlDomDocument();
    XmlDomDocument(const XmlDomDocument &) = delete;
    XmlDomDocument &operator=(const XmlDomDocument &) = delete;

    // Both throw EImportFailure with the parser's message on failure, and EImportMessage
    // for a document beyond the bounds above.
    void loadFile(const QString &fileName);
    void loadBytes(const QByteArray &bytes, const QString &sourceName = {});

    bool isLoaded() const;
    // The first element at the top of the document (the one that follows the
    // declaration), or a null node when the document has none.
    XmlDomNode documentElement() const;

private:
    std::unique_ptr<XmlDomDocumentPrivate> d;
};

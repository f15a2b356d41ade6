/*
 * Loads XML through libxml2 under limits on file size and node count, and gives access to the tree
 * through light node handles. loadFile checks the size and passes the bytes to loadBytes, which
 * parses them with a counting hook and keeps the tree only when it is well formed and within the
 * bound. Reading starts at documentElement and goes on through child, children and the attribute
 * methods. The document owns the tree and the handles merely point into it, so they must not be
 * used after the document is destroyed or loaded again. Reading from an empty handle gives empty
 * results, which lets calls be chained without checks.
 */
#include "xmldomdocument.h"

#include "uImportErrors.h"
#include "uImportRun.h"

#include <QtCore/QFile>

#include <limits>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

namespace {

QString fromXml(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QByteArray toXml(const QString &text)
{
    return text.toUtf8();
}

// The pointer is valid only while the byte array lives, so callers keep the array in a variable or
// use the pointer within the same expression.
const xmlChar *xmlText(const QByteArray &utf8)
{
    return reinterpret_cast<const xmlChar *>(utf8.constData());
}

bool isBlank(const xmlNode *node)
{
    return node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode *>(node));
}

// The nodes the import sees: elements and text with content. Comments,
// processing instructions and layout whitespace are not part of the data.
bool isVisible(const xmlNode *node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        return true;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        // isBlank accepts text nodes only, so a CDATA section counts as content even when it holds
        // nothing but spaces.
        return !isBlank(node);
    default:
        return false;
    }
}

// Appends the text of all nested levels in document order: a<b>c</b>d gives "acd". Bytes are
// gathered first and decoded once by the caller.
void collectText(const xmlNode *node, QByteArray &out)
{
    for (const xmlNode *c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content)
                out.append(reinterpret_cast<const char *>(c->content));
        } else if (c->type == XML_ELEMENT_NODE) {
            collectText(c, out);
        }
    }
}

// An attribute's value with the predefined entities resolved by the parser;
// a reference to an entity of the document's own stays as written, so no
// declaration inside a file can make its values grow.
QString attributeText(const xmlAttr *a)
{
    // The parser splits a value at such references: x&e;y arrives as text x, reference e and text
    // y, and the loop joins them back into the same characters.
    QByteArray out;
    for (const xmlNode *c = a->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE && c->content)
            out.append(reinterpret_cast<const char *>(c->content));
        else if (c->type == XML_ENTITY_REF_NODE)
            out.append('&').append(reinterpret_cast<const char *>(c->name)).append(';');
    }
    return QString::fromUtf8(out);
}

// Counts what the parser builds and stops it once the document holds more than the
// bound: a file of millions of empty elements is refused before it fills the memory.
struct NodeBudget
{
    // The library's own handler, which still has to run for each accepted element, or no tree
    // would be built.
    startElementNsSAX2Func buildElement = nullptr;
    qint64 left = XmlDomDocument::MaxNodes;
    // Lets loadBytes tell a document over the bound from a malformed one, since both end without a
    // usable tree.
    bool exceeded = false;
};

void countedStartElement(void *context, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri,
                         int namespaceCount, const xmlChar **namespaces, int attributeCount, int defaulted,
                         const xmlChar **attributes)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto *budget = static_cast<NodeBudget *>(ctxt->_private);
    // An element costs one plus its attributes, so one with three attributes takes 4. With 4 left
    // it still passes and leaves 0; with 3 left the count falls to -1 and parsing stops before the
    // element is built. Text nodes are not counted.
    budget->left -= 1 + attributeCount;
    if (budget->left < 0) {
        budget->exceeded = true;
        xmlStopParser(ctxt);
        return;
    }
    budget->buildElement(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                         attributes);
}

} // namespace

bool XmlDomNode::isElement() const
{
    return m_node && m_node->type == XML_ELEMENT_NODE;
}

QString XmlDomNode::name() const
{
    if (!m_node)
        return {};
    // Text and CDATA nodes from children() share this name.
    if (m_node->type != XML_ELEMENT_NODE)
        return QStringLiteral("#text");
    return fromXml(m_node->name);
}

// A text node gives its own content, an element the joined text of everything below it.
QString XmlDomNode::text() const
{
    if (!m_node)
        return {};
    if (m_node->type != XML_ELEMENT_NODE)
        return fromXml(m_node->content);
    QByteArray out;
    collectText(m_node, out);
    return QString::fromUtf8(out);
}

QList<XmlDomNode> XmlDomNode::children() const
{
    QList<XmlDomNode> result;
    if (!m_node)
        return result;
    for (xmlNode *c = m_node->children; c; c = c->next) {
        if (isVisible(c))
            result.append(XmlDomNode(c));
    }
    return result;
}

// Looks at direct children only and returns the first match, so later elements of the same name
// are reached through children(). The comparison is case-sensitive.
XmlDomNode XmlDomNode::child(const QString &name) const
{
    if (!m_node)
        return {};
    const QByteArray wanted = toXml(name);
    for (xmlNode *c = m_node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, xmlText(wanted)))
            return XmlDomNode(c);
    }
    return {};
}

// A missing child and an empty one both give an empty string; use child() where the difference
// matters.
QString XmlDomNode::childText(const QString &name) const
{
    return child(name).text();
}

QList<XmlDomNode::Attribute> XmlDomNode::attributes() const
{
    QList<Attribute> result;
    if (!isElement())
        return result;
    for (xmlAttr *a = m_node->properties; a; a = a->next) {
        result.append({fromXml(a->name), attributeText(a)});
    }
    return result;
}

bool XmlDomNode::hasAttribute(const QString &name) const
{
    return isElement() && xmlHasProp(m_node, xmlText(toXml(name))) != nullptr;
}

// An absent attribute reads the same as an empty one; hasAttribute tells them apart.
QString XmlDomNode::attribute(const QString &name) const
{
    if (!isElement())
        return {};
    const xmlAttr *a = xmlHasProp(m_node, xmlText(toXml(name)));
    return a ? attributeText(a) : QString();
}

XmlDomNode XmlDomNode::appendChild(const QString &name, const QString &text)
{
    if (!isElement())
        return {};
    const QByteArray n = toXml(name);
    // The node is created without content because xmlNewDocNode would read entity references in
    // it. xmlNodeAddContent takes raw text, so "A & B" is stored as written.
    xmlNode *node = xmlNewDocNode(m_node->doc, nullptr, xmlText(n), nullptr);
    if (!text.isEmpty()) {
        const QByteArray t = toXml(text);
        xmlNodeAddContent(node, xmlText(t));
    }
    // From here the tree owns the new node and frees it with the document.
    xmlAddChild(m_node, node);
    return XmlDomNode(node);
}

// Replaces the value if the attribute exists and adds it otherwise; on anything but an element it
// does nothing.
void XmlDomNode::setAttribute(const QString &name, const QString &value)
{
    if (!isElement())
        return;
    const QByteArray n = toXml(name);
    const QByteArray v = toXml(value);
    xmlSetProp(m_node, xmlText(n), xmlText(v));
}

class XmlDomDocumentPrivate
{
public:
    ~XmlDomDocumentPrivate() { reset(); }
    void reset()
    {
        if (doc)
            xmlFreeDoc(doc);
        // Cleared so that a second reset, such as the one in the destructor, does not free the
        // tree twice.
        doc = nullptr;
    }
    xmlDoc *doc = nullptr;
};

XmlDomDocument::XmlDomDocument() : d(std::make_unique<XmlDomDocumentPrivate>()) {}
// Defined here because unique_ptr needs the complete private class to destroy it.
XmlDomDocument::~XmlDomDocument() = default;

void XmlDomDocument::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImportFailure(QStringLiteral("XmlDomDocument::loadFile: cannot open \"%1\": %2")
                                 .arg(fileName, file.errorString()));
    // Checked before readAll so that an oversized file is not read into memory. A failure up to
    // this point leaves a previously loaded document in place.
    if (file.size() > MaxFileSize)
        throw EImportMessage(ImportTr("Файл \"%1\" слишком велик: допускается не более %2 МБ!")
                                 .arg(fileName, QString::number(MaxFileSize / (1024 * 1024))));
    loadBytes(file.readAll(), fileName);
}

void XmlDomDocument::loadBytes(const QByteArray &bytes, const QString &sourceName)
{
    // The old tree goes first, so after an exception from here on isLoaded() is false.
    d->reset();
    // Network access off; entities are neither substituted nor loaded, and no
    // DTD is fetched, so a document cannot reach outside itself.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // The parser takes the length as int; this check keeps the conversion below from overflowing.
    if (bytes.size() > std::numeric_limits<int>::max())
        throw EImportMessage(ImportTr("Файл \"%1\" слишком велик: допускается не более %2 МБ!")
                                 .arg(sourceName, QString::number(MaxFileSize / (1024 * 1024))));
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    if (!ctxt)
        throw EImportFailure(QStringLiteral("XmlDomDocument::loadBytes: out of memory"));
    xmlCtxtUseOptions(ctxt, options);
    NodeBudget budget;
    // The original handler is saved before it is replaced; in the other order the hook would call
    // itself without end.
    budget.buildElement = ctxt->sax->startElementNs;
    ctxt->sax->startElementNs = countedStartElement;
    ctxt->_private = &budget;
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    const bool ok = doc && ctxt->wellFormed && !budget.exceeded;
    QString message;
    if (!ok && !budget.exceeded) {
        // The error belongs to the context, so its text is copied before the context is freed.
        const xmlError *error = xmlCtxtGetLastError(ctxt);
        message = error && error->message ? QString::fromUtf8(error->message).trimmed()
                                          : QStringLiteral("unknown error");
        if (error)
            message += QStringLiteral(" (line %1)").arg(error->line);
    }
    xmlFreeParserCtxt(ctxt);
    // A failed parse can leave a partial tree, which nothing else would free.
    if (!ok && doc)
        xmlFreeDoc(doc);
    // Tested before the general failure so that the operator sees the limit and not a parser
    // error.
    if (budget.exceeded)
        throw EImportMessage(ImportTr("Файл \"%1\" содержит слишком много элементов: допускается не более %2!")
                                 .arg(sourceName, QString::number(MaxNodes)));
    if (!ok)
        throw EImportFailure(QStringLiteral("XmlDomDocument::loadBytes: cannot read \"%1\": %2")
                                 .arg(sourceName, message));
    d->doc = doc;
}

bool XmlDomDocument::isLoaded() const
{
    return d->doc != nullptr;
}

XmlDomNode XmlDomDocument::documentElement() const
{
    if (!d->doc)
        return {};
    return XmlDomNode(xmlDocGetRootElement(d->doc));
}

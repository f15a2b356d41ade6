#pragma once

// What a test reads from a document the load server handed an agent (a parameter document
// or a software list). Header-only; the test links libxml2.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>

namespace kivtest {

class AgentDocument
{
public:
    explicit AgentDocument(const QByteArray &bytes)
        : m_doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET))
    {
    }
    ~AgentDocument() { xmlFreeDoc(m_doc); }
    AgentDocument(const AgentDocument &) = delete;
    AgentDocument &operator=(const AgentDocument &) = delete;

    bool isValid() const { return m_doc != nullptr; }

    // "name=value,..." of the first element called `name`; a null text without one.
    QString attributes(const char *name) const
    {
        QString result;
        walk([&](xmlNodePtr n) {
            if (!result.isNull() || !xmlStrEqual(n->name, BAD_CAST name))
                return;
            QStringList attrs;
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                xmlChar *v = xmlNodeListGetString(m_doc, a->children, 1);
                attrs << QString::fromUtf8(reinterpret_cast<const char *>(a->name)) + QLatin1Char('=')
                        + QString::fromUtf8(reinterpret_cast<const char *>(v));
                xmlFree(v);
            }
            result = attrs.join(QLatin1Char(','));
        });
        return result;
    }

    // Every parameter as "ID:value", in document order.
    QStringList parameters() const
    {
        QStringList values;
        walk([&](xmlNodePtr n) {
            if (!xmlStrEqual(n->name, BAD_CAST "parameter"))
                return;
            xmlChar *id = xmlGetProp(n, BAD_CAST "ID");
            QString value;
            for (xmlNodePtr c = n->children; c; c = c->next) {
                if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "value")) {
                    xmlChar *t = xmlNodeGetContent(c);
                    value = QString::fromUtf8(reinterpret_cast<const char *>(t));
                    xmlFree(t);
                }
            }
            values << QString::fromUtf8(reinterpret_cast<const char *>(id)) + QLatin1Char(':') + value;
            xmlFree(id);
        });
        return values;
    }

    // The value of the first parameter with the ID; a null text without one.
    QString parameterValue(int id) const
    {
        const QString prefix = QString::number(id) + QLatin1Char(':');
        for (const QString &p : parameters())
            if (p.startsWith(prefix))
                return p.mid(prefix.size());
        return {};
    }

private:
    void walk(const std::function<void(xmlNodePtr)> &visit) const { walk(xmlDocGetRootElement(m_doc), visit); }
    static void walk(xmlNodePtr node, const std::function<void(xmlNodePtr)> &visit)
    {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            visit(node);
            walk(node->children, visit);
        }
    }

    xmlDocPtr m_doc;
};

} // namespace kivtest

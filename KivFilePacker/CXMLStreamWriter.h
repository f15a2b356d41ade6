#pragma once

#include <QtCore/QByteArrayView>

#include <vector>

class CStreamBuffer;

// Writes the packer's XML layout element by element, so a stream of any size is
// written without building its tree first. Layout: each tag on its own line,
// indented by its depth times the step; a text element on one line with its
// text; a childless element written as an element with an empty text, never
// self-closing; an empty line between sibling elements.
// Names and values are Windows-1251 bytes; names must outlive the element.
class CXMLStreamWriter
{
public:
    explicit CXMLStreamWriter(CStreamBuffer &out, int indentStep = 3);

    void writeDeclaration();
    void startElement(QByteArrayView name);
    // Only between startElement() and the element's first child or text.
    void addAttribute(QByteArrayView name, QByteArrayView value);
    void addAttribute(QByteArrayView name, qint64 value);
    void writeText(QByteArrayView text);
    // Text known to hold no character that needs escaping (hexadecimal digits).
    char *appendPlainText(qsizetype size);
    void endElement();

    void textElement(QByteArrayView name, QByteArrayView text);
    void textElement(QByteArrayView name, qint64 value);

    static void appendEscaped(CStreamBuffer &out, QByteArrayView text);

private:
    struct Open
    {
        QByteArrayView name;
        bool tagOpen = true;      // the opening tag still lacks its ">"
        bool hasChildren = false;
    };

    void closeOpeningTag(Open &element);
    void writeIndent(qsizetype level);

    CStreamBuffer &m_out;
    int m_indentStep;
    std::vector<Open> m_stack;
};

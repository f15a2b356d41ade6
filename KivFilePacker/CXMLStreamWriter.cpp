#include "CXMLStreamWriter.h"

#include "CStreamBuffer.h"

#include <charconv>
#include <cstring>

namespace {

constexpr QByteArrayView crlf("\r\n");

QByteArrayView formatNumber(char (&buffer)[24], qint64 value)
{
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArrayView(buffer, result.ptr - buffer);
}

} // namespace

CXMLStreamWriter::CXMLStreamWriter(CStreamBuffer &out, int indentStep)
    : m_out(out)
    , m_indentStep(indentStep)
{
    m_stack.reserve(16);
}

void CXMLStreamWriter::writeDeclaration()
{
    m_out.append("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n");
}

void CXMLStreamWriter::writeIndent(qsizetype level)
{
    const qsizetype blanks = level * m_indentStep;
    if (char *at = m_out.appendSpace(blanks))
        std::memset(at, ' ', size_t(blanks));
}

void CXMLStreamWriter::closeOpeningTag(Open &element)
{
    if (element.tagOpen) {
        m_out.append('>');
        element.tagOpen = false;
    }
}

void CXMLStreamWriter::startElement(QByteArrayView name)
{
    if (!m_stack.empty()) {
        Open &parent = m_stack.back();
        if (parent.tagOpen) {
            closeOpeningTag(parent);
            m_out.append(crlf);
        } else if (parent.hasChildren) {
            m_out.append(crlf);     // the empty line between two siblings
        }
        parent.hasChildren = true;
    }
    writeIndent(qsizetype(m_stack.size()));
    m_out.append('<');
    m_out.append(name);
    m_stack.push_back(Open{name});
}

void CXMLStreamWriter::addAttribute(QByteArrayView name, QByteArrayView value)
{
    Q_ASSERT(!m_stack.empty() && m_stack.back().tagOpen);
    m_out.append(' ');
    m_out.append(name);
    m_out.append("=\"");
    appendEscaped(m_out, value);
    m_out.append('"');
}

void CXMLStreamWriter::addAttribute(QByteArrayView name, qint64 value)
{
    char buffer[24];
    addAttribute(name, formatNumber(buffer, value));
}

void CXMLStreamWriter::writeText(QByteArrayView text)
{
    Q_ASSERT(!m_stack.empty() && !m_stack.back().hasChildren);
    closeOpeningTag(m_stack.back());
    appendEscaped(m_out, text);
}

char *CXMLStreamWriter::appendPlainText(qsizetype size)
{
    Q_ASSERT(!m_stack.empty() && !m_stack.back().hasChildren);
    closeOpeningTag(m_stack.back());
    return m_out.appendSpace(size);
}

void CXMLStreamWriter::endElement()
{
    Q_ASSERT(!m_stack.empty());
    Open element = m_stack.back();
    m_stack.pop_back();
    if (element.hasChildren)
        writeIndent(qsizetype(m_stack.size()));
    else
        closeOpeningTag(element);   // no child: an element with an (empty) text
    m_out.append("</");
    m_out.append(element.name);
    m_out.append('>');
    m_out.append(crlf);
}

void CXMLStreamWriter::textElement(QByteArrayView name, QByteArrayView text)
{
    startElement(name);
    writeText(text);
    endElement();
}

void CXMLStreamWriter::textElement(QByteArrayView name, qint64 value)
{
    char buffer[24];
    textElement(name, formatNumber(buffer, value));
}

// Escapes the four characters that would end a text or a quoted value early
// or start an entity, so any file name still gives well-formed XML.
void CXMLStreamWriter::appendEscaped(CStreamBuffer &out, QByteArrayView text)
{
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QByteArrayView entity;
        switch (text[i]) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        default: continue;
        }
        out.append(text.sliced(plainFrom, i - plainFrom));
        out.append(entity);
        plainFrom = i + 1;
    }
    out.append(text.sliced(plainFrom));
}

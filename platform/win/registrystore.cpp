#include "registrystore_p.h"

#include "lockedfile_p.h"
#include "registry.h"
#include "winexception.h"

#include <QtCore/QDir>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>

#include <algorithm>

namespace win {

namespace {

const QString Header = QStringLiteral("Windows Registry Editor Version 5.00");
constexpr int MaxLineLength = 80;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString quoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Line breaks would split the value's line; the editor's format has no escape for
    // them, so the store uses the usual ones.
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Reads a quoted text at pos (on the opening quote); pos ends after the closing quote.
bool readQuoted(const QString &line, int &pos, QString &out)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            const QChar next = line.at(++pos);
            out += next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
            continue;
        }
        out += c;
    }
    return false;
}

QString hexLines(const QString &prefix, const QByteArray &bytes)
{
    QString out;
    QString line = prefix;
    for (int i = 0; i < bytes.size(); ++i) {
        QString token = QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0'));
        if (i + 1 < bytes.size())
            token += QLatin1Char(',');
        // Keep every line, with its continuation mark, within the editor's width.
        if (line.size() + token.size() + 1 > MaxLineLength) {
            out += line + QStringLiteral("\\\r\n");
            line = QStringLiteral("  ");
        }
        line += token;
    }
    return out + line + QStringLiteral("\r\n");
}

QString valueLine(const RegistryValue &v)
{
    const QString name = v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
    switch (v.type) {
    case RegistryValueType::String:
        return name + QLatin1Char('=') + quoted(v.text) + QStringLiteral("\r\n");
    case RegistryValueType::DWord:
        return name + QStringLiteral("=dword:%1\r\n").arg(v.number, 8, 16, QLatin1Char('0'));
    case RegistryValueType::Binary:
        return hexLines(name + QStringLiteral("=hex:"), v.bytes);
    case RegistryValueType::None:
        break;
    }
    return {};
}

void writeNode(const RegistryNode &node, const QString &path, QString &out)
{
    out += QLatin1Char('[') + path + QStringLiteral("]\r\n");
    for (const RegistryValue &v : node.values)
        out += valueLine(v);
    out += QStringLiteral("\r\n");
    for (const QString &name : node.childNames())
        writeNode(*node.child(name), path + QLatin1Char('\\') + name, out);
}

bool parseValueData(const QString &data, RegistryValue &v)
{
    int pos = 0;
    QString text;
    if (readQuoted(data, pos, text) && pos == data.size()) {
        v.type = RegistryValueType::String;
        v.text = text;
        return true;
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        v.number = data.mid(6).toUInt(&ok, 16);
        v.type = RegistryValueType::DWord;
        return ok && data.size() == 14;
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        v.type = RegistryValueType::Binary;
        const QString list = data.mid(4).remove(QLatin1Char(' '));
        for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint byte = part.toUInt(&ok, 16);
            if (!ok || byte > 0xFF || part.size() > 2)
                return false;
            v.bytes.append(char(byte));
        }
        return true;
    }
    return false;
}

bool parseValueLine(const QString &line, RegistryValue &v)
{
    int pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        v.name.clear();
        pos = 1;
    } else if (!readQuoted(line, pos, v.name) || v.name.isEmpty()) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    return parseValueData(line.mid(pos + 1), v);
}

QString decodeText(const QByteArray &data)
{
    if (data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(data.mid(2));
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    return decoder(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
}

// Joins continued lines (ending in a backslash) into one.
QStringList logicalLines(const QString &text)
{
    QStringList lines;
    QString pending;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!pending.isEmpty())
            line = line.trimmed();
        if (line.endsWith(QLatin1Char('\\')) && !line.startsWith(QLatin1Char('['))) {
            pending += line.chopped(1);
            continue;
        }
        lines.append(pending + line);
        pending.clear();
    }
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

} // namespace

RegistryNode *RegistryNode::child(const QString &childName) const
{
    for (const auto &c : children) {
        if (sameName(c->name, childName))
            return c.get();
    }
    return nullptr;
}

RegistryNode *RegistryNode::addChild(const QString &childName)
{
    if (RegistryNode *existing = child(childName))
        return existing;
    auto node = std::make_unique<RegistryNode>();
    node->name = childName;
    children.push_back(std::move(node));
    return children.back().get();
}

bool RegistryNode::removeChild(const QString &childName)
{
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&](const auto &c) { return sameName(c->name, childName); });
    if (it == children.end())
        return false;
    children.erase(it);
    return true;
}

RegistryValue *RegistryNode::value(const QString &valueName)
{
    for (RegistryValue &v : values) {
        if (sameName(v.name, valueName))
            return &v;
    }
    return nullptr;
}

const RegistryValue *RegistryNode::value(const QString &valueName) const
{
    return const_cast<RegistryNode *>(this)->value(valueName);
}

QStringList RegistryNode::childNames() const
{
    QStringList names;
    for (const auto &c : children)
        names.append(c->name);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList splitKeyPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

RegistryTree RegistryTree::parse(const QByteArray &data, const QString &rootName)
{
    RegistryTree tree;
    RegistryNode *current = nullptr;
    for (const QString &line : logicalLines(decodeText(data))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            QStringList path = splitKeyPath(line.mid(1, line.size() - 2));
            current = nullptr;
            if (!path.isEmpty() && sameName(path.takeFirst(), rootName) && !path.isEmpty())
                current = tree.create(path);
            continue;
        }
        RegistryValue v;
        if (current && parseValueLine(line, v)) {
            if (RegistryValue *existing = current->value(v.name))
                *existing = v;
            else
                current->values.append(v);
        }
    }
    return tree;
}

RegistryNode *RegistryTree::find(const QStringList &path) const
{
    const RegistryNode *node = &root;
    for (const QString &part : path) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return const_cast<RegistryNode *>(node);
}

RegistryNode *RegistryTree::create(const QStringList &path)
{
    RegistryNode *node = &root;
    for (const QString &part : path)
        node = node->addChild(part);
    return node;
}

bool RegistryTree::remove(const QStringList &path)
{
    if (path.isEmpty())
        return false;
    RegistryNode *parent = find(path.mid(0, path.size() - 1));
    return parent && parent->removeChild(path.last());
}

QByteArray writeRegText(const RegistryNode &node, const QString &keyPath, RegTextEncoding encoding)
{
    QString text = Header + QStringLiteral("\r\n\r\n");
    if (keyPath.contains(QLatin1Char('\\'))) {
        writeNode(node, keyPath, text);
    } else {
        // A whole root: its keys, without a section for the root itself.
        for (const QString &name : node.childNames())
            writeNode(*node.child(name), keyPath + QLatin1Char('\\') + name, text);
    }
    if (encoding == RegTextEncoding::Utf8)
        return text.toUtf8();
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder(text));
}

RegistryStore::RegistryStore(RegistryRoot root) : m_root(root) {}

QString RegistryStore::fileName() const
{
    return QDir(Registry::storeFolder(m_root)).filePath(Registry::rootName(m_root) + QStringLiteral(".reg"));
}

RegistryTree RegistryStore::read() const
{
    QByteArray data;
    QString error;
    if (!readSharedFile(fileName(), &data, &error))
        throw Exception(QStringLiteral("Registry"), error);
    return RegistryTree::parse(data, Registry::rootName(m_root));
}

void RegistryStore::change(const QString &where, const std::function<bool(RegistryTree &)> &edit)
{
    QString error;
    const QString rootName = Registry::rootName(m_root);
    const bool ok = changeLockedFile(fileName(), [&](QByteArray &data) {
        RegistryTree tree = RegistryTree::parse(data, rootName);
        if (!edit(tree))
            return false;
        data = writeRegText(tree.root, rootName, RegTextEncoding::Utf8);
        return true;
    }, &error);
    if (!ok)
        throw Exception(where, error);
}

} // namespace win

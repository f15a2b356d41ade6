#include "globalatoms.h"

#include "lockedfile_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <vector>

namespace win {

namespace {

constexpr GlobalAtoms::Atom FirstAtom = 0xC000;
constexpr int MaxNameLength = 255;

struct AtomEntry
{
    GlobalAtoms::Atom atom = 0;
    int count = 0;
    QString name;
};

// One line per atom: number, reference count and name, separated by tabs.
std::vector<AtomEntry> parseTable(const QByteArray &data)
{
    std::vector<AtomEntry> entries;
    for (const QByteArray &line : data.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3)
            continue;
        bool atomOk = false, countOk = false;
        AtomEntry e;
        e.atom = GlobalAtoms::Atom(parts[0].toUInt(&atomOk));
        e.count = parts[1].toInt(&countOk);
        e.name = QString::fromUtf8(parts[2]);
        if (atomOk && countOk && e.atom >= FirstAtom && e.count > 0 && !e.name.isEmpty())
            entries.push_back(e);
    }
    return entries;
}

QByteArray writeTable(const std::vector<AtomEntry> &entries)
{
    QByteArray out;
    for (const AtomEntry &e : entries)
        out += QByteArray::number(e.atom) + '\t' + QByteArray::number(e.count) + '\t' + e.name.toUtf8() + '\n';
    return out;
}

AtomEntry *findByName(std::vector<AtomEntry> &entries, const QString &name)
{
    for (AtomEntry &e : entries) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

GlobalAtoms::Atom freeAtom(const std::vector<AtomEntry> &entries)
{
    for (quint32 candidate = FirstAtom; candidate <= 0xFFFF; ++candidate) {
        bool used = false;
        for (const AtomEntry &e : entries)
            used = used || e.atom == candidate;
        if (!used)
            return GlobalAtoms::Atom(candidate);
    }
    return 0;
}

bool validName(const QString &name)
{
    return !name.isEmpty() && name.size() <= MaxNameLength && !name.contains(QLatin1Char('\n'))
           && !name.contains(QLatin1Char('\t'));
}

} // namespace

class GlobalAtomsPrivate
{
public:
    QString fileName;
    mutable QString error;

    std::vector<AtomEntry> read() const
    {
        QByteArray data;
        if (!readSharedFile(fileName, &data, &error))
            return {};
        return parseTable(data);
    }
};

GlobalAtoms::GlobalAtoms() : GlobalAtoms(defaultFolder()) {}

GlobalAtoms::GlobalAtoms(const QString &folder) : d(std::make_unique<GlobalAtomsPrivate>())
{
    d->fileName = QDir(folder).filePath(QStringLiteral("globalatoms"));
}

GlobalAtoms::~GlobalAtoms() = default;

QString GlobalAtoms::defaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("kiv"));
}

GlobalAtoms::Atom GlobalAtoms::add(const QString &name)
{
    d->error.clear();
    if (!validName(name)) {
        d->error = QCoreApplication::translate("win", "GlobalAtoms::add: invalid atom name \"%1\"").arg(name);
        return 0;
    }
    Atom result = 0;
    const bool ok = changeLockedFile(d->fileName, [&](QByteArray &data) {
        std::vector<AtomEntry> entries = parseTable(data);
        if (AtomEntry *e = findByName(entries, name)) {
            ++e->count;
            result = e->atom;
        } else {
            result = freeAtom(entries);
            if (result == 0)
                return false;
            entries.push_back({result, 1, name});
        }
        data = writeTable(entries);
        return true;
    }, &d->error);
    if (!ok)
        return 0;
    if (result == 0)
        d->error = QCoreApplication::translate("win", "GlobalAtoms::add: the atom table is full");
    return result;
}

GlobalAtoms::Atom GlobalAtoms::find(const QString &name) const
{
    d->error.clear();
    std::vector<AtomEntry> entries = d->read();
    const AtomEntry *e = findByName(entries, name);
    return e ? e->atom : 0;
}

bool GlobalAtoms::remove(Atom atom)
{
    d->error.clear();
    bool found = false;
    const bool ok = changeLockedFile(d->fileName, [&](QByteArray &data) {
        std::vector<AtomEntry> entries = parseTable(data);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->atom != atom)
                continue;
            found = true;
            if (--it->count <= 0)
                entries.erase(it);
            break;
        }
        data = writeTable(entries);
        return found;
    }, &d->error);
    return ok && found;
}

QString GlobalAtoms::name(Atom atom) const
{
    for (const AtomEntry &e : d->read()) {
        if (e.atom == atom)
            return e.name;
    }
    return {};
}

QString GlobalAtoms::errorString() const
{
    return d->error;
}

} // namespace win

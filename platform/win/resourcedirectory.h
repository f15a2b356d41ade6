#pragma once

#include "win_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace win {

// Resource type numbers of the directory's first level.
namespace ResourceType {
constexpr quint16 Cursor = 1;
constexpr quint16 Bitmap = 2;
constexpr quint16 Icon = 3;
constexpr quint16 Menu = 4;
constexpr quint16 Dialog = 5;
constexpr quint16 String = 6;
constexpr quint16 RcData = 10;
constexpr quint16 GroupCursor = 12;
constexpr quint16 GroupIcon = 14;
constexpr quint16 Version = 16;
} // namespace ResourceType

// A resource's type, name or language: a number or a name.
struct WIN_EXPORT ResourceId
{
    quint16 number = 0;
    QString name;

    ResourceId() = default;
    ResourceId(quint16 n) : number(n) {}
    ResourceId(const QString &n) : name(n) {}
    ResourceId(const char *n) : name(QString::fromUtf8(n)) {}

    bool isName() const { return !name.isEmpty(); }
    // Names compare ignoring case, as the resource directory sorts them.
    bool matches(const ResourceId &other) const;
    QString toString() const;
};

class ResourceDirectoryPrivate;

// Reader of a resource directory in the Windows format (three levels: type, name,
// language). Every offset is checked against the section: a damaged or hostile
// directory yields empty answers and an error text, never a read outside it.
class WIN_EXPORT ResourceDirectory
{
public:
    ResourceDirectory();
    // virtualAddress: the address that data entries are relative to.
    ResourceDirectory(const QByteArray &section, quint64 virtualAddress);
    ~ResourceDirectory();
    ResourceDirectory(const ResourceDirectory &other);
    ResourceDirectory &operator=(const ResourceDirectory &other);

    bool isValid() const;
    QString errorString() const;

    QList<ResourceId> types() const;
    QList<ResourceId> names(const ResourceId &type) const;
    QList<quint16> languages(const ResourceId &type, const ResourceId &name) const;
    bool contains(const ResourceId &type, const ResourceId &name) const;
    // The data of the resource in the given language, or in its first language when
    // language is negative; empty when missing or damaged.
    QByteArray data(const ResourceId &type, const ResourceId &name, int language = -1) const;

private:
    std::unique_ptr<ResourceDirectoryPrivate> d;
};

} // namespace win

#pragma once

#include "win_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

namespace win {

class ResourceSectionPrivate;

// The ".rsrc" section of an ELF program or library, read from the file without
// loading it. The bytes are the resource directory in the Windows format; data
// entries address their data relative to virtualAddress(), as in a PE file, so the
// same directory reader serves both kinds of file.
class WIN_EXPORT ResourceSection
{
public:
    ResourceSection();
    ~ResourceSection();
    ResourceSection(const ResourceSection &other);
    ResourceSection &operator=(const ResourceSection &other);

    // False, with errorString() naming the file, when the file cannot be read, is no
    // ELF file, is damaged or has no ".rsrc" section.
    bool load(const QString &fileName);
    bool isValid() const;
    QByteArray data() const;
    quint64 virtualAddress() const;
    QString fileName() const;
    QString errorString() const;

    static ResourceSection fromFile(const QString &fileName);

private:
    std::unique_ptr<ResourceSectionPrivate> d;
};

} // namespace win

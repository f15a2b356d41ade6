#pragma once

#include "resourcedescription.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace rsrc {

// Writes the resources of a description as a Windows resource directory (type, name and
// language levels). Data entries address their data by offset from the section's
// start, so a reader takes the section's virtual address as 0.
class ResourceWriter
{
public:
    // False with error naming the file when an input file is missing or malformed.
    static bool write(const ResourceDescription &description, QByteArray &section, QString &error);

    // The pieces, public for tests.
    static QByteArray versionBlock(const VersionResource &version);
    static QByteArray stringBlock(const QList<StringResource> &strings, quint16 blockId, quint16 language);
};

} // namespace rsrc

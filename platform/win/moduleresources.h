#pragma once

#include "resourcedirectory.h"
#include "win_global.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace win {

// One image of an icon group.
struct IconGroupEntry
{
    int width = 0;  // 0 in the directory means 256
    int height = 0;
    int colorCount = 0;
    int planes = 0;
    int bitCount = 0;
    quint16 id = 0;
    QByteArray data;  // the image as an icon resource holds it (a DIB or a PNG)
};

class ModuleResourcesPrivate;

// The resources of a program or library file, read without loading it: icon groups,
// bitmaps, strings and the version block.
class WIN_EXPORT ModuleResources
{
public:
    ModuleResources();
    ~ModuleResources();

    bool open(const QString &fileName);
    bool isValid() const;
    QString errorString() const;
    const ResourceDirectory &directory() const;

    QList<ResourceId> iconGroups() const;
    // The images of a group, in group order; images whose id is missing are left out.
    QList<IconGroupEntry> iconGroup(const ResourceId &name) const;
    // The group as an .ico file (loadable by QIcon/QImage); empty when missing.
    QByteArray iconFile(const ResourceId &name) const;
    // A bitmap as a .bmp file (the file header restored); empty when missing.
    QByteArray bitmapFile(const ResourceId &name) const;
    // A string of the string tables; empty when missing.
    QString string(quint16 id) const;
    bool hasString(quint16 id) const;

private:
    std::unique_ptr<ModuleResourcesPrivate> d;
};

} // namespace win

#include "uZavResLib.h"

#include "moduleloader.h"
#include "moduleresources.h"

#include <QtGui/QBitmap>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <memory>

namespace {

struct ZavRes
{
    quintptr handle = 0;
    std::unique_ptr<win::ModuleResources> resources;
};

ZavRes &zavRes()
{
    static ZavRes module = [] {
        ZavRes loaded;
        win::ModuleLoader &loader = win::ModuleLoader::instance();
        // A missing module is normal: no message, handle 0.
        loaded.handle = loader.load(QStringLiteral("ZavRes.dll"));
        if (loaded.handle) {
            loaded.resources = std::make_unique<win::ModuleResources>();
            if (!loaded.resources->open(loader.filePath(loaded.handle)))
                loaded.resources.reset();
        }
        return loaded;
    }();
    return module;
}

QPixmap transparentMagenta(const QPixmap &bitmap)
{
    QPixmap glyph = bitmap;
    glyph.setMask(glyph.createMaskFromColor(QColor(0xFF, 0x00, 0xFF), Qt::MaskInColor));
    return glyph;
}

} // namespace

quintptr HZavResInst()
{
    return zavRes().handle;
}

QPixmap ZavResBitmap(int id)
{
    const ZavRes &module = zavRes();
    QPixmap pixmap;
    if (module.resources)
        pixmap.loadFromData(module.resources->bitmapFile(win::ResourceId(quint16(id))), "BMP");
    return pixmap;
}

QIcon MaskedGlyph(const QPixmap &bitmap, int images)
{
    if (images < 2 || bitmap.width() < images * bitmap.height())
        return QIcon(transparentMagenta(bitmap));
    const int width = bitmap.width() / images;
    QIcon icon(transparentMagenta(bitmap.copy(0, 0, width, bitmap.height())));
    icon.addPixmap(transparentMagenta(bitmap.copy(width, 0, width, bitmap.height())), QIcon::Disabled);
    return icon;
}

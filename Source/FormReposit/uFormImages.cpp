#include "uFormImages.h"

#include "uZavResLib.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <array>

namespace {

// The resource module's bitmap for each place of the image list.
constexpr std::array<int, 12> ResourceBitmaps = {1, 2, 3, 5, 6, 7, 8, 9, 4, 10, 11, 12};

// Places 0 to 8: find, sort, report, first, prior, next, last, refresh, filter.
constexpr std::array<QStyle::StandardPixmap, 9> DesignedPictures = {
    QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,        QStyle::SP_FileDialogDetailedView,
    QStyle::SP_MediaSkipBackward,      QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
    QStyle::SP_MediaSkipForward,       QStyle::SP_BrowserReload,     QStyle::SP_FileDialogListView};

} // namespace

QIcon FormBaseImage(int index)
{
    if (index < 0 || index >= int(ResourceBitmaps.size()))
        return {};
    if (HZavResInst()) {
        const QPixmap bitmap = ZavResBitmap(ResourceBitmaps[size_t(index)]);
        if (!bitmap.isNull())
            return MaskedGlyph(bitmap);
    }
    if (index >= int(DesignedPictures.size()))
        return {};
    return QApplication::style()->standardIcon(DesignedPictures[size_t(index)]);
}

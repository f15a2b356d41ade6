#include "uHostGlyphs.h"

#include "uFormImages.h"
#include "uZavResLib.h"

#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

QIcon glyphOf(int id)
{
    if (!HZavResInst())
        return {};
    const QPixmap bitmap = ZavResBitmap(id);
    return bitmap.isNull() ? QIcon() : MaskedGlyph(bitmap);
}

// A button or an action keeps its picture when the module lacks the bitmap.
template <typename Target>
bool setPicture(Target *target, int id)
{
    const QIcon picture = glyphOf(id);
    if (picture.isNull())
        return false;
    target->setIcon(picture);
    return true;
}

} // namespace

bool HasHostBitmap(int Id)
{
    return HZavResInst() && !ZavResBitmap(Id).isNull();
}

void SetNavigatorImage(QAction *Action, TNavigatorImage Image)
{
    if (SetHostImage(Action, int(Image)))
        return;
    QStyle::StandardPixmap picture = QStyle::SP_BrowserReload;
    switch (Image) {
    case TNavigatorImage::Insert:
        picture = QStyle::SP_FileIcon;
        break;
    case TNavigatorImage::Edit:
        picture = QStyle::SP_FileDialogDetailedView;
        break;
    case TNavigatorImage::Delete:
        picture = QStyle::SP_TrashIcon;
        break;
    case TNavigatorImage::Refresh:
        break;
    }
    Action->setIcon(QApplication::style()->standardIcon(picture));
}

bool SetHostGlyph(QAbstractButton *Button, int Id)
{
    return setPicture(Button, Id);
}

bool SetHostImage(QAction *Action, int Id)
{
    return setPicture(Action, Id);
}

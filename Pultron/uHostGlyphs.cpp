#include "uHostGlyphs.h"

#include "uFormImages.h"
#include "uZavResLib.h"

#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>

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

bool SetHostGlyph(QAbstractButton *Button, int Id)
{
    return setPicture(Button, Id);
}

bool SetHostImage(QAction *Action, int Id)
{
    return setPicture(Action, Id);
}

#include "uPlusDBColumn.h"

#include "uPlusDBGridCustom.h"

#include "dialogs.h"
#include "field.h"

#include <QtGui/QBitmap>

namespace {

// Room in front of a caption so the title picture does not cover it.
const QString kPictureRoom = QStringLiteral("    ");

} // namespace

TPlusDBColumn::TPlusDBColumn(TPlusDBGridCustom *grid, const QString &fieldName)
    : m_grid(grid), m_fieldName(fieldName)
{
}

int TPlusDBColumn::Index() const
{
    return m_grid ? m_grid->columnIndex(this) : -1;
}

void TPlusDBColumn::setFieldName(const QString &value)
{
    m_fieldName = value;
    changed();
}

db::Field *TPlusDBColumn::Field() const
{
    return m_grid ? m_grid->fieldByName(m_fieldName) : nullptr;
}

QString TPlusDBColumn::Caption() const
{
    if (m_captionSet)
        return m_caption;
    if (db::Field *field = Field())
        return field->displayLabel();
    return m_fieldName;
}

void TPlusDBColumn::setCaption(const QString &value)
{
    m_caption = value;
    m_captionSet = true;
    changed();
}

void TPlusDBColumn::setTitleAlignment(Qt::Alignment value)
{
    m_titleAlignment = value;
    changed();
}

void TPlusDBColumn::setAlignment(Qt::Alignment value)
{
    m_alignment = value;
    changed();
}

void TPlusDBColumn::setWidth(int value)
{
    m_width = qMax(0, value);
    if (m_grid)
        m_grid->columnWidthChanged(this);
}

void TPlusDBColumn::setKeptWidth(int value)
{
    m_widthKept = true;
    setWidth(value);
}

void TPlusDBColumn::setVisible(bool value)
{
    m_visible = value;
    if (m_grid)
        m_grid->columnVisibilityChanged(this);
}

void TPlusDBColumn::setImage(const QPixmap &value)
{
    if (value.width() > 16 || value.height() > 16) {
        win::Dialogs::instance().messageDlg(QString::fromUtf8("Размер изображения не должен превышать 16х16"),
                                            win::MessageDlgType::Error, {win::DialogAnswer::Ok});
        return;
    }
    m_image = value;
    if (!m_image.isNull() && !m_image.hasAlphaChannel())
        m_image.setMask(m_image.createHeuristicMask());
    const QString caption = Caption();
    if (!m_image.isNull() && !caption.startsWith(kPictureRoom))
        setCaption(kPictureRoom + caption);
    else if (m_image.isNull() && caption.startsWith(kPictureRoom))
        setCaption(caption.mid(kPictureRoom.size()));
    else
        changed();
}

void TPlusDBColumn::assign(const TPlusDBColumn &source)
{
    m_fieldName = source.m_fieldName;
    m_caption = source.m_caption;
    m_captionSet = source.m_captionSet;
    m_titleAlignment = source.m_titleAlignment;
    m_alignment = source.m_alignment;
    m_width = source.m_width;
    m_widthKept = source.m_widthKept;
    m_visible = source.m_visible;
    m_image = source.m_image;
    m_hint = source.m_hint;
    m_canSort = source.m_canSort;
    m_canResize = source.m_canResize;
    m_canSearch = source.m_canSearch;
    m_canRepresent = source.m_canRepresent;
    changed();
    if (m_grid) {
        m_grid->columnWidthChanged(this);
        m_grid->columnVisibilityChanged(this);
    }
}

void TPlusDBColumn::changed()
{
    if (m_grid)
        m_grid->columnChanged(this);
}

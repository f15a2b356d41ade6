#pragma once

#include "uPlusDBGridTypes.h"

#include <QtGui/QPixmap>

// A column of the grid: the field it shows, its title and width, and what the
// grid's sorting, resizing, search and column chooser may do with it.
class MARKTABLECORE_EXPORT TPlusDBColumn
{
public:
    explicit TPlusDBColumn(TPlusDBGridCustom *grid, const QString &fieldName = QString());

    TPlusDBGridCustom *grid() const { return m_grid; }
    int Index() const;

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &value);
    // The data set's field of that name, or nullptr.
    db::Field *Field() const;

    // Title caption; the field's display label until one is set.
    QString Caption() const;
    void setCaption(const QString &value);
    // False while the caption follows the field's display label.
    bool captionIsSet() const { return m_captionSet; }
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment value);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment value);
    int Width() const { return m_width; }
    // The width the form gives the column: the grid widens it on opening to show the
    // title and the first rows, until the operator or a saved layout gives a width.
    void setWidth(int value);
    // The width the operator chose, here or in a saved layout: the grid keeps it as it is.
    void setKeptWidth(int value);
    bool isWidthKept() const { return m_widthKept; }
    bool Visible() const { return m_visible; }
    void setVisible(bool value);

    QPixmap Image() const { return m_image; }
    // Refuses a picture larger than 16 x 16 with an error box; otherwise makes room
    // for it in front of the caption (or takes that room back when cleared).
    void setImage(const QPixmap &value);
    QString Hint() const { return m_hint; }
    void setHint(const QString &value) { m_hint = value; }
    bool CanSort() const { return m_canSort; }
    void setCanSort(bool value) { m_canSort = value; }
    bool CanResize() const { return m_canResize; }
    void setCanResize(bool value) { m_canResize = value; }
    bool CanSearch() const { return m_canSearch; }
    void setCanSearch(bool value) { m_canSearch = value; }
    bool CanRepresent() const { return m_canRepresent; }
    void setCanRepresent(bool value) { m_canRepresent = value; }

    // The ordinary column settings first, then picture, hint and the four flags.
    void assign(const TPlusDBColumn &source);

private:
    void changed();

    TPlusDBGridCustom *m_grid;
    QString m_fieldName;
    QString m_caption;
    bool m_captionSet = false;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_width = 64;
    bool m_widthKept = false;
    bool m_visible = true;
    QPixmap m_image;
    QString m_hint;
    bool m_canSort = true;
    bool m_canResize = true;
    bool m_canSearch = true;
    bool m_canRepresent = true;
};

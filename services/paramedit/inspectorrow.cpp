/*
 * Holds a row's values and passes each change of caption, text, category, read-only state or
 * height through changed(), which has the owning inspector update the row.
 */
#include "inspectorrow.h"

#include "inspector.h"

InspectorRow::InspectorRow(Style style)
    : m_style(style)
{
    // The text is "0" from the start, not empty, so text() reads as a proper unchecked value
    // before setChecked() is ever called.
    if (style == Style::Check)
        m_text = QStringLiteral("0");
}

InspectorRow::~InspectorRow() = default;

void InspectorRow::setCaption(const QString &caption)
{
    m_caption = caption;
    changed();
}

void InspectorRow::setText(const QString &text)
{
    m_text = text;
    changed();
}

void InspectorRow::setChecked(bool checked)
{
    setText(checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void InspectorRow::setCategory(bool category)
{
    m_category = category;
    changed();
}

void InspectorRow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    changed();
}

void InspectorRow::setHeight(int height)
{
    m_height = height;
    changed();
}

void InspectorRow::changed()
{
    // A row that no inspector holds can be filled freely, with nothing to update.
    if (m_inspector)
        m_inspector->updateRow(this);
}

#pragma once

// One row of a parameter inspector: a caption on the left and a value on the right, in
// one of four styles (plain text, multi-line text, check box, text with an edit button).
// A row carries a numeric tag and a hint as the editors use them, and may be a category
// row, which is always read-only. The inspector that shows a row owns it.

#include <QtCore/QString>

class Inspector;

class InspectorRow
{
public:
    enum class Style { Text, Memo, Check, Button };

    explicit InspectorRow(Style style);
    virtual ~InspectorRow();
    InspectorRow(const InspectorRow &) = delete;
    InspectorRow &operator=(const InspectorRow &) = delete;

    Style style() const { return m_style; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The value as text; a check row holds "1" or "0".
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isChecked() const { return m_text == QLatin1String("1"); }
    void setChecked(bool checked);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }

    // Category rows are headings: read-only, whatever readOnly was set to.
    bool isCategory() const { return m_category; }
    void setCategory(bool category);
    bool isReadOnly() const { return m_readOnly || m_category; }
    void setReadOnly(bool readOnly);

    // Height in pixels; 0 is the inspector's default height.
    int height() const { return m_height; }
    void setHeight(int height);

    // The most characters the row's editor takes; 0 is no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = qMax(0, maxLength); }

    Inspector *inspector() const { return m_inspector; }

private:
    friend class Inspector;
    void changed();

    Style m_style;
    QString m_caption;
    QString m_text;
    QString m_hint;
    int m_tag = 0;
    int m_height = 0;
    int m_maxLength = 0;
    bool m_category = false;
    bool m_readOnly = false;
    Inspector *m_inspector = nullptr;
};

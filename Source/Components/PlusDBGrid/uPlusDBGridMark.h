#pragma once

#include "uPlusDBGridTypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

// Record marks of the grid (published as Mark): settings and the ordered list of marks.
// A mark holds the texts of the key fields (PrimaryField), of all fields (FindDyn), or a
// bookmark; the first two kinds survive re-querying. Marks are numbered from 0, oldest
// first; an index of their texts answers "is this record marked" without a scan.
class MARKTABLECORE_EXPORT TMark
{
public:
    enum class Kind { KeyValues, AllValues, Bookmark };

    // One mark: the canonical text of its key, stored once. Key and field marks hold the
    // kind letter and the texts joined by U+001F; bookmark marks 'B' and the row id. The
    // same text is the index key, so a mark costs one string and no other heap object.
    class Entry
    {
    public:
        Entry() = default;
        static Entry ofValues(Kind kind, const QStringList &values);
        static Entry ofBookmark(qint64 rowId);
        Kind kind() const;
        QStringList values() const; // texts in key-field or field order; empty for bookmarks
        qint64 rowId() const;       // -1 unless a bookmark mark
        const QString &identity() const { return m_identity; }

    private:
        QString m_identity;
    };

    explicit TMark(TPlusDBGridCustom *grid);

    QColor Color() const { return m_color; }
    void setColor(const QColor &value) { m_color = value; }
    QColor ColorText() const { return m_colorText; }
    void setColorText(const QColor &value) { m_colorText = value; }
    int AllowQnt() const { return m_allowQnt; }
    // Refuses a negative value with an error box; a smaller limit drops the oldest marks.
    void setAllowQnt(int value);
    bool Enable() const { return m_enable; }
    void setEnable(bool value) { m_enable = value; }
    TShortCut ShortCut() const { return m_shortCut; }
    void setShortCut(TShortCut value) { m_shortCut = value; }
    bool FindDyn() const { return m_findDyn; }
    void setFindDyn(bool value) { m_findDyn = value; }
    // Names separated by ';' (',' is taken as ';'); a different list drops every mark.
    QString PrimaryField() const { return GetPrimaryField(); }
    void setPrimaryField(const QString &value);
    QString GetPrimaryField() const;
    QStringList keyFields() const { return m_keyFields; }
    QColor IndicatorColor() const { return m_indicatorColor; }
    void setIndicatorColor(const QColor &value);
    bool FirstOnClear() const { return m_firstOnClear; }
    void setFirstOnClear(bool value) { m_firstOnClear = value; }

    // Copies the settings and key names, not the marks.
    void assign(const TMark &source);

    TNotifyEvent OnBeforeMark;
    TNotifyEvent OnAfterMark;
    TTPlusDBCanMarkEvent OnCanMark;

    // The list.
    int count() const { return int(m_entries.size()); }
    const Entry &entry(int n) const { return m_entries.at(n); }
    // A bookmark mark keeps the bookmark's key text beside the list, by row id.
    void append(Entry entry, const QString &bookmarkKey = QString());
    void reserve(int marks);
    void removeAt(int n);
    void clear();
    // The number of the first mark with this identity, or -1.
    int indexOf(const QString &identity) const;
    bool contains(const QString &identity) const { return m_counts.contains(identity); }
    // How many marks of a kind the list holds.
    int kindCount(Kind kind) const { return m_kindCounts[int(kind)]; }
    QString bookmarkKey(qint64 rowId) const { return m_bookmarkKeys.value(rowId); }

    bool mouseFlag() const { return m_mouseFlag; }
    void setMouseFlag(bool value) { m_mouseFlag = value; }

private:
    TPlusDBGridCustom *m_grid;
    QColor m_color = Qt::yellow;
    QColor m_colorText = Qt::red;
    int m_allowQnt = 0;
    bool m_enable = true;
    TShortCut m_shortCut = 32;
    bool m_findDyn = false;
    QStringList m_keyFields;
    QColor m_indicatorColor = Qt::yellow;
    bool m_firstOnClear = false;
    bool m_mouseFlag = false;

    QList<Entry> m_entries;
    // How many marks carry each identity, and (built on demand) where the first one is.
    QHash<QString, int> m_counts;
    int m_kindCounts[3] = {0, 0, 0};
    QHash<qint64, QString> m_bookmarkKeys;
    mutable QHash<QString, int> m_firstIndex;
    mutable bool m_firstIndexValid = true;
};

Q_DECLARE_TYPEINFO(TMark::Entry, Q_RELOCATABLE_TYPE);

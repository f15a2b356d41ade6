#pragma once

#include "REdit.h"

#include <QtGui/QIcon>

#include <optional>

class QIODevice;

// An owned list of icons, possibly with empty (nil) entries, announcing every
// change through OnChange unless an update is open.
class ZAVCOMPONENTS_EXPORT TIconList
{
public:
    TIconList() = default;
    virtual ~TIconList() = default;

    int GetCount() const { return int(m_icons.size()); }
    // An empty optional is a nil entry.
    std::optional<QIcon> Get(int index) const { return m_icons.value(index); }
    void Put(int index, const QIcon &icon);
    int Add(const QIcon &icon);
    void Insert(int index, const QIcon &icon);
    void InsertNil(int index);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(const QIcon &icon) const;
    void Assign(const TIconList *source);
    void Assign(const QIcon &icon);
    void Assign(const QList<QPixmap> &images);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();

    // 32-bit little-endian count, then per entry its byte size (0 for nil) and the
    // icon in the icon-file format.
    void LoadFromStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    void readEntries(QIODevice &stream);

    QList<std::optional<QIcon>> m_icons;
    int m_updateCount = 0;
};

#pragma once

// The resources of a module file as a tree: the root list holds one item per resource
// type, each type a list of names, each name a list of languages whose items hold the
// data. Lists and items are built only when asked for. The item's class follows the
// type it belongs to: icon and cursor groups list their images, bitmaps save as .bmp
// files, string tables and menus give text lines.

#include "resourcedirectory.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class QIODevice;
class QImage;
class TExeImage;
class TResourceItem;

// Where an item stands: Level 1 a type, 2 a name, 3 a language.
struct TResourceKey
{
    int Level = 0;
    win::ResourceId Type;
    win::ResourceId Name;
    int Language = -1;
};

class TResourceList
{
public:
    // ListType: the type number of the first level the list belongs to (0 for the root).
    TResourceList(TExeImage *Image, const TResourceKey &Key, int ListType);
    virtual ~TResourceList();
    TResourceList(const TResourceList &) = delete;
    TResourceList &operator=(const TResourceList &) = delete;

    int Count();
    TResourceItem *Items(int Index);
    // The first item of that name, or nullptr.
    TResourceItem *Find(const QString &Name);
    int ListType() const { return m_listType; }

protected:
    virtual void Fill();
    void Append(std::unique_ptr<TResourceItem> Item);
    TExeImage *m_image;
    TResourceKey m_key;

private:
    int m_listType;
    bool m_filled = false;
    std::vector<std::unique_ptr<TResourceItem>> m_items;
};

class TResourceItem
{
public:
    TResourceItem(TExeImage *Image, const TResourceKey &Key);
    virtual ~TResourceItem();
    TResourceItem(const TResourceItem &) = delete;
    TResourceItem &operator=(const TResourceItem &) = delete;

    // An item of the class for resources of type ListType.
    static std::unique_ptr<TResourceItem> Create(TExeImage *Image, const TResourceKey &Key, int ListType);

    virtual QString Name() const;
    virtual bool IsList() const;
    // Throws EExeError "ResourceItem is not a list" for a leaf.
    virtual TResourceList *List();
    // A name's data is that of its first language.
    QByteArray Data() const;
    int Size() const;
    const TResourceKey &Key() const { return m_key; }

    // Writes the item as a file of its kind (the raw data for most).
    virtual void SaveToStream(QIODevice &Stream) const;
    // Throws EExeError for kinds that are no picture or text.
    virtual void AssignTo(QImage &Picture) const;
    virtual void AssignTo(QStringList &Lines) const;
    // An icon or cursor image's size as its group entry gives it; empty for others.
    virtual QSize ImageSize() const { return QSize(); }

protected:
    virtual std::unique_ptr<TResourceList> CreateList();
    TExeImage *m_image;
    TResourceKey m_key;

private:
    std::unique_ptr<TResourceList> m_list;
};

#pragma once

// Translation of the texts a form's components show: captions, hints, texts, list
// items, action captions, field labels. A walker collects the components; for each, an
// adapter knows which of its texts to read and write; every text is cut into pieces
// (lines, parts, accelerator marks, surrounding blanks) and each piece goes to the
// caller's translation routine.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TLang;

namespace db {
class Field;
}

// Flags of one item.
namespace LangFlag {
constexpr quint8 MultiLine = 1;      // translated line by line
constexpr quint8 Parts = 2;          // a line is cut at " | ", each part translated alone
constexpr quint8 DropComment = 4;    // a part beginning with "//" is dropped
constexpr quint8 KeepComment = 8;    // a part beginning with "//" loses it and stays as it is
constexpr quint8 Accelerator = 32;   // an "&" near the start of the first part is kept in place
constexpr quint8 Default = KeepComment | Accelerator;
} // namespace LangFlag

// Flags of AddComponents.
namespace LangAdd {
constexpr int Owned = 1;        // also the components the component owns
constexpr int Children = 2;     // also child controls, actions and the fields of a data set
constexpr int NotItself = 4;    // not the component itself
} // namespace LangAdd

// Knows the texts of one kind of component.
class TComponentExt
{
public:
    virtual ~TComponentExt() = default;
    virtual void Translate(TLang &lang, quint8 flags) = 0;
    virtual QObject *Component() const = 0;
    virtual db::Field *Field() const { return nullptr; }
};

class TLangItem
{
public:
    TLangItem(std::unique_ptr<TComponentExt> ext, quint8 flags);
    ~TLangItem();
    TComponentExt *Ext() const { return m_ext.get(); }
    quint8 Flags;

private:
    std::unique_ptr<TComponentExt> m_ext;
};

class TLang
{
public:
    using TCheckEvent = std::function<void(QObject *component, bool &skip, quint8 &flags)>;
    using TTranslateTextEvent = std::function<void(QString &text)>;
    using TItemTranslatedEvent = std::function<void(TLangItem &item)>;

    TLang();
    ~TLang();

    bool AllowDuplicates = false;
    bool CollectOnly = false;
    TCheckEvent OnCheck;
    TTranslateTextEvent OnTranslateText;
    TItemTranslatedEvent OnItemTranslated;
    // The pieces gathered while CollectOnly is on.
    QStringList Collected;

    void AddComponents(QObject *component, const QList<QObject *> &skipList, int flags);
    void Translate();
    int Count() const { return int(m_items.size()); }
    TLangItem &Item(int index) { return *m_items[size_t(index)]; }

    // One text of a component through the piece rules; Name is the component's name.
    QString TranslateText(const QString &text, quint8 flags, const QString &name);

private:
    bool takesPart(QObject *component, const QList<QObject *> &skipList, quint8 &flags);
    void addItem(QObject *component, quint8 flags);
    void addFields(QObject *dataSetComponent, quint8 flags);
    bool holds(const QObject *component, const db::Field *field) const;
    QString translatePart(QString part, quint8 flags, bool firstPart);

    std::vector<std::unique_ptr<TLangItem>> m_items;
};

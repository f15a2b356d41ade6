#include "uItemID.h"

#include "GridDialogsExports.h"
#include "IProgress_001.h"
#include "commatext.h"
#include "dataset.h"
#include "delphiformat.h"
#include "dialogs.h"
#include "field.h"
#include "uComFunctions.h"
#include "uComLanguages.h"
#include "uComResources.h"
#include "uGridDialogsLib.h"

#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

namespace {

constexpr int ProgressEvery = 100;
constexpr int ProgressStep = 5;

bool isArray(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A value as the user sees it in a caption: numbers in the locale's form.
QString displayText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return rtl::floatToStr(value.toDouble(), QLocale().decimalPoint().front());
    return value.toString();
}

// A value in an SQL parameter list: texts as they are, numbers with "." whatever the locale.
QString paramText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return rtl::floatToStr(value.toDouble(), u'.');
}

QString translated(const QString &source)
{
    QString text = source;
    return TranslateAplText(text);
}

void plainMessage(const QString &text, const QString &caption = {})
{
    win::Dialogs::instance().messageBox(nullptr, text, caption, 0);
}

void repaintForm(QWidget *form)
{
    if (form)
        form->repaint();
}

QString loadingText()
{
    return translated(QStringLiteral("Загрузка данных")) + QStringLiteral("...");
}

// The progress window of a loader; gone when the loader ends, whatever happens.
std::unique_ptr<IProgress_001> openProgress(const QString &assertion)
{
    const auto getProgress = TGridDialogsLibrary::procedure<GetIProgressExProc>("GetIProgressEx");
    IProgress_001 *progress = nullptr;
    getProgress(&progress, translated(QStringLiteral("Загрузка")), loadingText(), 0, ProgressStep);
    Assert(progress != nullptr, assertion);
    return std::unique_ptr<IProgress_001>(progress);
}

void advanceOrStop(std::unique_ptr<IProgress_001> &progress)
{
    if (!progress->AdvanceProgress(loadingText())) {
        progress.reset();
        fThrowUserBreak();
    }
}

// The combinations of the unique fields seen so far, compared by their canonical text.
// Fields are found by name for each record: a detail data set reopens, with new
// fields, whenever its master moves.
class UniqueKeys
{
public:
    UniqueKeys(const db::DataSet *dataSet, const QString &fields, const QString &where)
        : m_dataSet(dataSet)
    {
        for (const QString &name : rtl::commaTextToList(fields)) {
            const db::Field *field = dataSet ? dataSet->findField(name) : nullptr;
            Assert(field != nullptr, where + (dataSet ? dataSet->name() : QString()) + QLatin1Char('.') + name
                                         + QStringLiteral(" = nil"));
            m_names << name;
        }
    }
    bool isUsed() const { return !m_names.isEmpty(); }
    // False when the current record's combination was seen before.
    bool addCurrent()
    {
        QStringList key;
        for (const QString &name : std::as_const(m_names))
            key << db::canonicalText(m_dataSet->value(name));
        const QString joined = key.join(QChar(0x1F));
        if (m_seen.contains(joined))
            return false;
        m_seen.insert(joined);
        return true;
    }

private:
    const db::DataSet *m_dataSet;
    QStringList m_names;
    QSet<QString> m_seen;
};

// Takes a data set back to a remembered record, if it is still there.
void returnTo(db::DataSet *dataSet, const db::Bookmark &bookmark)
{
    if (!bookmark.isNull() && dataSet->bookmarkValid(bookmark))
        dataSet->gotoBookmark(bookmark);
}

} // namespace

// ---- TDBItem ----

TDBItem::TDBItem()
    : m_numeric(true)
    , m_empty(true)
    , m_keys(QVariantList{-1})
{
}

TDBItem::TDBItem(double id, const QString &name)
    : m_numeric(true)
    , m_keys(QVariantList{id})
    , m_name(name)
{
}

TDBItem::TDBItem(const QVariant &keys, const QString &name, const QString &caption, const QString &findText)
    : m_caption(caption)
    , m_findText(findText)
    , m_keys(keys)
    , m_name(name)
{
    if (!isArray(keys))
        plainMessage(QStringLiteral("TDBItem.Create(const mas: Variant): \r mas is not an array"));
}

TDBItem::TDBItem(const TDBItem *item)
    : m_keys(item->m_keys)
    , m_name(item->m_name)
{
}

TDBItem::~TDBItem() = default;

QString TDBItem::GetCaption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    if (m_numeric)
        return QStringLiteral("[") + rtl::floatToStr(GetID(), QLocale().decimalPoint().front()) + QStringLiteral("] ")
               + m_name;
    return m_name;
}

QString TDBItem::GetCaptionStr() const
{
    QString keys;
    if (isArray(m_keys)) {
        for (const QVariant &element : m_keys.toList())
            keys += displayText(element) + QLatin1Char(' ');
    } else {
        keys = displayText(m_keys);
    }
    return QStringLiteral("[") + keys + QStringLiteral("] ") + m_name;
}

void TDBItem::Assign(const TDBItem *item)
{
    m_keys = item->m_keys;
    m_name = item->m_name;
    m_empty = item->m_empty;
    m_caption = item->GetCaption();
}

double TDBItem::GetID() const
{
    if (!m_keys.isValid() || m_keys.isNull())
        throw Exception(QStringLiteral("TDBItem.GetID: \rVarIsEmpty"));
    if (!isArray(m_keys))
        throw Exception(QStringLiteral("TDBItem.GetID: Param is not array"));
    const QVariantList keys = m_keys.toList();
    if (keys.isEmpty())
        throw Exception(QStringLiteral("TDBItem.GetID: no elements in array"));
    return keys.first().toDouble();
}

int TDBItem::GetIndexOfName(const QString &name) const
{
    Assert(FDBItemList != nullptr, QStringLiteral("TDBItem.GetIndexOfName: FDBItemList = nil!!!"));
    const QStringList &names = FDBItemList->names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void TDBItem::ShowObject() const
{
    plainMessage(QStringLiteral("TDBItem:\r") + GetCaptionStr());
}

// ---- TDBItemList ----

TDBItemList::TDBItemList() = default;

TDBItemList::TDBItemList(const QString &s)
{
    if (s.compare(translated(rstrAll), Qt::CaseInsensitive) == 0) {
        m_all = true;
        return;
    }
    for (const QString &entry : rtl::commaTextToList(s)) {
        bool ok = false;
        const int id = rtl::strToInt(entry, &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(entry));
        append(std::make_unique<TDBItem>(id, QString()));
    }
}

TDBItemList::~TDBItemList() = default;

void TDBItemList::append(std::unique_ptr<TDBItem> item)
{
    item->FDBItemList = this;
    m_items.push_back(std::move(item));
}

int TDBItemList::Add(TDBItem *item)
{
    if (ItemExists(item))
        return -1;
    append(std::unique_ptr<TDBItem>(item));
    return GetCount() - 1;
}

bool TDBItemList::ItemExists(const TDBItem *item) const
{
    for (const auto &listed : m_items) {
        if (!isArray(listed->m_keys)) {
            if (listed->m_keys == item->m_keys)
                return true;
            continue;
        }
        // Every element of the listed keys must match; an empty key list matches all.
        const QVariantList mine = listed->m_keys.toList();
        const QVariantList theirs = isArray(item->m_keys) ? item->m_keys.toList() : QVariantList{item->m_keys};
        bool equal = true;
        for (qsizetype i = 0; i < mine.size() && equal; ++i)
            equal = i < theirs.size() && mine.at(i) == theirs.at(i);
        if (equal)
            return true;
    }
    return false;
}

void TDBItemList::Clear()
{
    m_items.clear();
    m_all = false;
}

TDBItem *TDBItemList::GetItems(int index) const
{
    Assert(index >= 0 && index < GetCount(), QStringLiteral("TDBItemList.GetItems: index = %1").arg(index));
    return m_items[std::size_t(index)].get();
}

QString TDBItemList::GetItemsStr() const
{
    QString text;
    for (const auto &item : m_items)
        text += item->GetCaptionStr() + QStringLiteral("; ");
    return text;
}

void TDBItemList::ShowItemList() const
{
    QString caption;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget)) {
            caption = widget->windowTitle();
            break;
        }
    }
    plainMessage(GetItemsStr(), caption);
}

QString TDBItemList::GetAllStr() const
{
    return translated(rstrAll);
}

QString TDBItemList::GetsIDList() const
{
    QStringList ids;
    for (const auto &item : m_items)
        ids << rtl::floatToStr(item->GetID(), u'.');
    return ids.join(QLatin1Char(','));
}

QString TDBItemList::GetsParamList(int index) const
{
    QStringList values;
    for (const auto &item : m_items) {
        Assert(isArray(item->m_keys), QStringLiteral("TDBItemList.GetsParamList: Param is not VarArray"));
        const QVariantList keys = item->m_keys.toList();
        Assert(index >= 0 && index < keys.size(),
               QStringLiteral("TDBItemList.GetsParamList: Incorrect index ind = %1\r\n").arg(index));
        values << paramText(keys.at(index));
    }
    return values.join(QLatin1Char(','));
}

QString TDBItemList::GetsParamList(const TIntArray &indexes) const
{
    QStringList groups;
    for (const auto &item : m_items) {
        Assert(isArray(item->m_keys), QStringLiteral("TDBItemList.GetsParamList: Param is not VarArray"));
        const QVariantList keys = item->m_keys.toList();
        QStringList values;
        for (qsizetype position = 0; position < indexes.size(); ++position) {
            const int index = indexes.at(position);
            Assert(index >= 0 && index < keys.size(),
                   QStringLiteral("TDBItemList.GetsParamList.ConcatParamOfItem: Incorrect index[%1] = %2\r\n")
                       .arg(position)
                       .arg(index));
            values << paramText(keys.at(index));
        }
        groups << QStringLiteral("[") + values.join(QLatin1Char(',')) + QStringLiteral("]");
    }
    return groups.join(QLatin1Char(','));
}

QVariant TDBItemList::GetVarIDList() const
{
    QVariantList ids;
    for (const auto &item : m_items)
        ids << int(item->GetID());
    return ids;
}

void TDBItemList::Assign(const QVariant &ids)
{
    Clear();
    Assert(isArray(ids), QStringLiteral("TDBItemList.Assign: vID is not VarArray"));
    for (const QVariant &id : ids.toList()) {
        if (!id.isValid() || id.isNull())
            continue;
        auto item = std::make_unique<TDBItem>(id.toInt(), QString());
        if (Add(item.get()) >= 0)
            item.release();
    }
    m_all = false;
    m_names.clear();
}

void TDBItemList::Assign(const TDBItemList &list)
{
    Clear();
    for (const auto &source : list.m_items) {
        auto item = std::make_unique<TDBItem>(source.get());
        if (Add(item.get()) >= 0)
            item.release();
    }
    m_names = list.m_names;
    m_all = false;
}

void TDBItemList::DBItemOfCurrentRecord(const db::DataSet &fields, const TDBItemCreation &creation)
{
    m_current = creation(fields);
}

void TDBItemList::DBItemsOfDataSet(db::DataSet *dataSet, const TDBItemCreation &creation)
{
    DBItemsOfDataSet(dataSet, creation, QString());
}

void TDBItemList::DBItemsOfDataSet(db::DataSet *dataSet, const TDBItemCreation &creation,
                                   const QString &uniqueFields)
{
    Assert(dataSet != nullptr, QStringLiteral("TDBItem.DBItemOfDataSet: AInDataSet = nil"));
    Assert(bool(creation), QStringLiteral("TDBItem.DBItemOfDataSet: ADBItemCreation = nil"));
    std::unique_ptr<IProgress_001> progress =
        openProgress(QStringLiteral("TDBItemList.DBItemOfDataSet: FIProgress is not created"));
    QWidget *form = _GetActiveForm();
    const db::Bookmark start = dataSet->bookmark();
    DBItemOfCurrentRecord(*dataSet, creation);
    dataSet->disableControls();
    try {
        UniqueKeys unique(dataSet, uniqueFields, QStringLiteral("TDBItemList.PrepareUniqueDS: field "));
        int count = 0;
        for (dataSet->first(); !dataSet->isEof(); dataSet->next()) {
            if (!unique.isUsed() || unique.addCurrent())
                append(creation(*dataSet));
            if (++count % ProgressEvery == 0) {
                repaintForm(form);
                advanceOrStop(progress);
            }
        }
    } catch (...) {
        returnTo(dataSet, start);
        dataSet->enableControls();
        throw;
    }
    returnTo(dataSet, start);
    dataSet->enableControls();
    progress->ResetProgress(translated(QStringLiteral("Подсчет данных")), GetCount());
}

void TDBItemList::DBItemsOfGroup(db::DataSet *masterDataSet, db::DataSet *detailDataSet,
                                 const TDBItemCreation &creation, const QString &uniqueFields)
{
    Assert(masterDataSet != nullptr, QStringLiteral("TDBItem.DBItemsOfGroup: AMasterDataSet = nil"));
    Assert(detailDataSet != nullptr, QStringLiteral("TDBItem.DBItemsOfGroup: ADetailDataSet = nil"));
    Assert(bool(creation), QStringLiteral("TDBItem.DBItemsOfGroup: ADBItemCreation = nil"));
    std::unique_ptr<IProgress_001> progress =
        openProgress(QStringLiteral("uComFunctions.DBItemOfDataSet: FIProgress is not created"));
    QWidget *form = _GetActiveForm();
    const db::Bookmark masterStart = masterDataSet->bookmark();
    const db::Bookmark detailStart = detailDataSet->bookmark();
    DBItemOfCurrentRecord(*detailDataSet, creation);
    const auto goBack = [&] {
        GotoBookmarkCorrect(masterDataSet, masterStart);
        returnTo(detailDataSet, detailStart);
    };
    try {
        UniqueKeys unique(detailDataSet, uniqueFields, QStringLiteral("TDBItem.DBItemsOfGroup: field "));
        int counted = 0;
        for (masterDataSet->first(); !masterDataSet->isEof(); masterDataSet->next()) {
            for (detailDataSet->first(); !detailDataSet->isEof(); detailDataSet->next()) {
                ++counted;
                try {
                    if (!unique.isUsed() || unique.addCurrent())
                        append(creation(*detailDataSet));
                } catch (const std::exception &) {
                    // A record that cannot become an item is left out of the group on purpose.
                    continue;
                }
            }
            if (counted >= ProgressEvery) {
                repaintForm(form);
                counted -= ProgressEvery;
                advanceOrStop(progress);
            }
        }
    } catch (...) {
        goBack();
        throw;
    }
    goBack();
    progress->ResetProgress(translated(QStringLiteral("Подсчет данных")), GetCount());
}

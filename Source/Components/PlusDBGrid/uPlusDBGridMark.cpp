// Record marks: the mark list with its index, and the grid's mark operations.

#include "uPlusDBGridMark.h"

#include "plusdbgrid_p.h"

#include "dialogs.h"
#include "field.h"

#include <QtWidgets/QHeaderView>

// ---------------------------------------------------------------------------
// TMark

TMark::TMark(TPlusDBGridCustom *grid) : m_grid(grid) {}

void TMark::setAllowQnt(int value)
{
    if (value < 0) {
        // In the operator's language, as the grid's questions.
        win::Dialogs::instance().messageDlg(
            QObject::tr("Значение свойства MarkEnableQnt (разрешенное кол-во меток) \n"
                        "не может быть менее нуля [ноль - неограниченное кол-во меток]"),
            win::MessageDlgType::Error, {win::DialogAnswer::Ok}, m_grid);
        return;
    }
    m_allowQnt = value;
    while (value > 0 && count() > value) {
        const int before = count();
        m_grid->DeleteMark(0);
        if (count() == before)
            break;
    }
}

void TMark::setPrimaryField(const QString &value)
{
    QString normalised = value.trimmed();
    normalised.replace(QLatin1Char(','), QLatin1Char(';'));
    QStringList names = normalised.split(QLatin1Char(';'));
    if (normalised.isEmpty())
        names.clear();
    if (names == m_keyFields)
        return;
    clear();
    m_keyFields = names;
}

QString TMark::GetPrimaryField() const
{
    return m_keyFields.join(QLatin1Char(';')).trimmed();
}

void TMark::setIndicatorColor(const QColor &value)
{
    m_indicatorColor = value;
    m_grid->verticalHeader()->viewport()->update();
}

void TMark::assign(const TMark &source)
{
    m_indicatorColor = source.m_indicatorColor;
    m_color = source.m_color;
    m_colorText = source.m_colorText;
    setAllowQnt(source.m_allowQnt);
    m_enable = source.m_enable;
    m_shortCut = source.m_shortCut;
    m_findDyn = source.m_findDyn;
    if (m_keyFields != source.m_keyFields) {
        clear();
        m_keyFields = source.m_keyFields;
    }
    m_firstOnClear = source.m_firstOnClear;
}

namespace {
constexpr QChar kValueSeparator(0x1F);

QLatin1Char kindLetter(TMark::Kind kind)
{
    switch (kind) {
    case TMark::Kind::KeyValues:
        return QLatin1Char('K');
    case TMark::Kind::AllValues:
        return QLatin1Char('A');
    case TMark::Kind::Bookmark:
        break;
    }
    return QLatin1Char('B');
}
} // namespace

TMark::Entry TMark::Entry::ofValues(Kind kind, const QStringList &values)
{
    // Built in one piece: this runs for every mark added and every row painted.
    qsizetype size = 1 + values.size();
    for (const QString &value : values)
        size += value.size();
    Entry entry;
    entry.m_identity.reserve(size);
    entry.m_identity.append(kindLetter(kind));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            entry.m_identity.append(kValueSeparator);
        entry.m_identity.append(values.at(i));
    }
    return entry;
}

TMark::Entry TMark::Entry::ofBookmark(qint64 rowId)
{
    Entry entry;
    entry.m_identity = QLatin1Char('B') + QString::number(rowId);
    return entry;
}

TMark::Kind TMark::Entry::kind() const
{
    const QChar letter = m_identity.isEmpty() ? QChar() : m_identity.front();
    if (letter == QLatin1Char('K'))
        return Kind::KeyValues;
    return letter == QLatin1Char('A') ? Kind::AllValues : Kind::Bookmark;
}

QStringList TMark::Entry::values() const
{
    if (kind() == Kind::Bookmark)
        return {};
    return m_identity.mid(1).split(kValueSeparator);
}

qint64 TMark::Entry::rowId() const
{
    return kind() == Kind::Bookmark ? QStringView(m_identity).mid(1).toLongLong() : -1;
}

void TMark::append(Entry entry, const QString &bookmarkKey)
{
    const Kind kind = entry.kind();
    if (kind == Kind::Bookmark)
        m_bookmarkKeys.insert(entry.rowId(), bookmarkKey);
    // The index shares the entry's text: no second copy of the key.
    ++m_counts[entry.identity()];
    ++m_kindCounts[int(kind)];
    m_entries.append(std::move(entry));
    // Positions are built when first asked for, so marking many records hashes each once.
    m_firstIndexValid = false;
}

void TMark::reserve(int marks)
{
    m_entries.reserve(marks);
    m_counts.reserve(marks);
}

void TMark::removeAt(int n)
{
    if (n < 0 || n >= count())
        return;
    const QString identity = m_entries.at(n).identity();
    const Kind kind = m_entries.at(n).kind();
    const qint64 rowId = m_entries.at(n).rowId();
    --m_kindCounts[int(kind)];
    m_entries.removeAt(n);
    auto it = m_counts.find(identity);
    if (it != m_counts.end() && --it.value() == 0) {
        m_counts.erase(it);
        if (kind == Kind::Bookmark)
            m_bookmarkKeys.remove(rowId);
    }
    // Later marks moved down: the positions are rebuilt when next asked for.
    m_firstIndexValid = false;
    m_firstIndex.clear();
}

void TMark::clear()
{
    m_entries.clear();
    m_kindCounts[0] = m_kindCounts[1] = m_kindCounts[2] = 0;
    m_counts.clear();
    m_bookmarkKeys.clear();
    m_firstIndex.clear();
    m_firstIndexValid = true;
}

int TMark::indexOf(const QString &identity) const
{
    if (!m_counts.contains(identity))
        return -1;
    if (!m_firstIndexValid) {
        m_firstIndex.clear();
        m_firstIndex.reserve(m_counts.size());
        for (int i = count() - 1; i >= 0; --i)
            m_firstIndex.insert(m_entries.at(i).identity(), i);
        m_firstIndexValid = true;
    }
    return m_firstIndex.value(identity, -1);
}

// ---------------------------------------------------------------------------
// The grid's mark operations

TMark::Kind TPlusDBGridCustomPrivate::markKind() const
{
    if (!mark->keyFields().isEmpty())
        return TMark::Kind::KeyValues;
    return mark->FindDyn() ? TMark::Kind::AllValues : TMark::Kind::Bookmark;
}

QString TPlusDBGridCustomPrivate::rowIdentity(const GridRow &row, TMark::Kind kind) const
{
    db::DataSet *ds = q->dataSet();
    switch (kind) {
    case TMark::Kind::KeyValues: {
        QStringList values;
        values.reserve(mark->keyFields().size());
        for (const QString &name : mark->keyFields())
            values.append(row.texts.value(ds->fieldByName(name)->index()));
        return TMark::Entry::ofValues(kind, values).identity();
    }
    case TMark::Kind::AllValues:
        return TMark::Entry::ofValues(kind, row.texts).identity();
    case TMark::Kind::Bookmark:
        break;
    }
    return TMark::Entry::ofBookmark(row.rowId).identity();
}

TMark::Entry TPlusDBGridCustomPrivate::currentEntry() const
{
    const TMark::Kind kind = markKind();
    db::DataSet *ds = q->dataSet();
    QStringList values;
    switch (kind) {
    case TMark::Kind::KeyValues:
        values.reserve(mark->keyFields().size());
        for (const QString &name : mark->keyFields())
            values.append(ds->fieldByName(name)->asString());
        break;
    case TMark::Kind::AllValues:
        for (int i = 0; i < ds->fieldCount(); ++i)
            values.append(ds->field(i)->asString());
        break;
    case TMark::Kind::Bookmark:
        return TMark::Entry::ofBookmark(ds->bookmark().rowId);
    }
    return TMark::Entry::ofValues(kind, values);
}

QString TPlusDBGridCustomPrivate::currentIdentity(TMark::Kind kind) const
{
    return rowIdentity(reader.currentRow(), kind);
}

static QVariantList variantsOf(const QStringList &texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString &text : texts)
        values.append(text);
    return values;
}

bool TPlusDBGridCustomPrivate::goToEntry(const TMark::Entry &entry)
{
    db::DataSet *ds = q->dataSet();
    switch (entry.kind()) {
    case TMark::Kind::KeyValues:
        return ds->locate(mark->keyFields(), variantsOf(entry.values()));
    case TMark::Kind::AllValues:
        return ds->locate(ds->fieldNames(), variantsOf(entry.values()));
    case TMark::Kind::Bookmark: {
        db::Bookmark bookmark;
        bookmark.rowId = entry.rowId();
        bookmark.keyText = mark->bookmarkKey(bookmark.rowId);
        ds->gotoBookmark(bookmark);
        return true;
    }
    }
    return false;
}

int TPlusDBGridCustom::IndexMark()
{
    if (!isDataLinkActive() || dataSet()->isEmpty() || d->mark->count() == 0)
        return -1;
    const GridRow current = d->reader.currentRow();
    for (TMark::Kind kind : {TMark::Kind::KeyValues, TMark::Kind::AllValues, TMark::Kind::Bookmark}) {
        if (d->mark->kindCount(kind) == 0)
            continue;
        const int n = d->mark->indexOf(d->rowIdentity(current, kind));
        if (n >= 0)
            return n;
    }
    return -1;
}

bool TPlusDBGridCustom::isRowMarked(int row) const
{
    if (d->mark->count() == 0 || !isDataLinkActive() || row < 0)
        return false;
    const GridRow &data = row == d->currentRow() ? d->reader.currentRow() : d->reader.row(row);
    if (!data.valid)
        return false;
    for (TMark::Kind kind : {TMark::Kind::KeyValues, TMark::Kind::AllValues, TMark::Kind::Bookmark}) {
        if (d->mark->kindCount(kind) > 0 && d->mark->contains(d->rowIdentity(data, kind)))
            return true;
    }
    return false;
}

int TPlusDBGridCustom::GetCount() const
{
    return d->mark->count();
}

bool TPlusDBGridCustom::fRowsSelected() const
{
    return d->mark->count() == 0;
}

QStringList TPlusDBGridCustom::MarkValues(int n) const
{
    return n >= 0 && n < d->mark->count() ? d->mark->entry(n).values() : QStringList();
}

void TPlusDBGridCustom::AddMark()
{
    if (!d->isBrowsing() || dataSet()->isEmpty())
        return;
    TMark::Entry entry = d->currentEntry();
    const QString bookmarkKey =
        entry.kind() == TMark::Kind::Bookmark ? dataSet()->bookmark().keyText : QString();
    d->mark->append(std::move(entry), bookmarkKey);
    // With the controls held off (marking many records) the grid repaints once at the end.
    if (!dataSet()->controlsDisabled()) {
        viewport()->update();
        verticalHeader()->viewport()->update();
    }
}

void TPlusDBGridCustom::DeleteMark(int n)
{
    if (n < 0 || n >= d->mark->count())
        return;
    if (isDataLinkActive()) {
        GoToMark(n);
        if (d->mark->OnBeforeMark)
            d->mark->OnBeforeMark(this);
    }
    d->mark->removeAt(n);
    if (d->mark->OnAfterMark)
        d->mark->OnAfterMark(this);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TPlusDBGridCustom::ClearMark()
{
    while (d->mark->count() > 0)
        DeleteMark(0);
}

bool TPlusDBGridCustom::GoToMark(int n)
{
    if (!isDataLinkActive() || n < 0 || n >= d->mark->count())
        return false;
    return d->goToEntry(d->mark->entry(n));
}

QVariant TPlusDBGridCustom::GoToMarkNoMove(int n, const QString &resultFields, const QString &keyFields)
{
    if (!isDataLinkActive() || n < 0 || n >= d->mark->count())
        return {};
    const TMark::Entry &entry = d->mark->entry(n);
    db::DataSet *ds = dataSet();
    const QStringList texts = entry.values();
    const QVariantList list = variantsOf(texts);
    // One key takes its value, several take the list.
    const QVariant values = list.size() == 1 ? list.first() : QVariant(list);
    if (!keyFields.trimmed().isEmpty())
        return ds->lookup(keyFields.trimmed(), values, resultFields);
    if (entry.kind() == TMark::Kind::KeyValues)
        return ds->lookup(d->mark->keyFields().join(QLatin1Char(';')), values, resultFields);
    if (entry.kind() == TMark::Kind::AllValues) {
        // The key is every field up to the first one stored empty.
        QStringList names;
        QVariantList keyValues;
        for (int i = 0; i < ds->fieldCount() && i < texts.size() && !texts.at(i).isEmpty(); ++i) {
            names.append(ds->field(i)->fieldName());
            keyValues.append(texts.at(i));
        }
        const QVariant result = ds->lookup(names.join(QLatin1Char(';')), keyValues, resultFields);
        return result.isNull() ? QVariant(0) : result;
    }
    d->goToEntry(entry);
    return {};
}

bool TPlusDBGridCustom::CanMark()
{
    d->baseCanMarkRan = true;
    bool canMark = true;
    if (d->mark->OnCanMark)
        d->mark->OnCanMark(this, canMark);
    return canMark;
}

bool TPlusDBGridCustom::fEOF()
{
    db::DataSet *ds = dataSet();
    const int before = ds->recNo();
    ds->next();
    if (ds->recNo() == before)
        return true;
    ds->prior();
    return false;
}

// Steps 2 and 3 of the mark key; answers whether the move step applies.
static bool toggleCurrentMark(TPlusDBGridCustom *grid, TMark *mark)
{
    const int n = grid->IndexMark();
    if (n >= 0) {
        grid->DeleteMark(n);
        return true;
    }
    bool proceed = true;
    if (!grid->isDataLinkActive())
        return false;
    if (mark->OnCanMark) {
        bool canMark = true;
        mark->OnCanMark(grid, canMark);
        if (!canMark)
            return true;
    }
    if (mark->OnBeforeMark)
        mark->OnBeforeMark(grid);
    if (mark->AllowQnt() == 0 || mark->count() != mark->AllowQnt())
        grid->AddMark();
    else
        proceed = false;
    if (mark->OnAfterMark)
        mark->OnAfterMark(grid);
    return proceed;
}

void TPlusDBGridCustomPrivate::toggleMark(bool fromKeyboard)
{
    db::DataSet *ds = q->dataSet();
    if (!toggleCurrentMark(q, mark.get()))
        return;
    if (ds->isEof())
        ds->prior();
    if (fromKeyboard) {
        ds->next();
    } else if (!q->fEOF()) {
        ds->next();
        ds->prior();
    }
    q->viewport()->update();
}

void TPlusDBGridCustom::InsertMarkSec()
{
    if (!d->isBrowsing())
        return;
    struct MoveNext
    {
        db::DataSet *ds;
        ~MoveNext() { ds->next(); }
    } moveNext{dataSet()};
    if (d->mark->Enable())
        toggleCurrentMark(this, d->mark.get());
}

void TPlusDBGridCustom::InsertMark(const QVariant &values)
{
    if (d->mark->keyFields().isEmpty()) {
        quint16 key = vk::Space;
        MarkKeyDown(this, key, Qt::NoModifier);
        return;
    }
    const QStringList keyFields = d->mark->keyFields();
    QVariantList elements;
    if (values.typeId() == QMetaType::QVariantList) {
        elements = values.toList();
    } else if (isDataLinkActive()) {
        QVariantList current;
        for (const QString &name : keyFields)
            current.append(dataSet()->fieldByName(name)->asString());
        elements.append(keyFields.size() == 1 ? current.first() : QVariant(current));
    }
    for (const QVariant &element : elements) {
        if (d->mark->OnBeforeMark)
            d->mark->OnBeforeMark(this);
        QStringList texts;
        if (element.typeId() == QMetaType::QVariantList) {
            for (const QVariant &value : element.toList())
                texts.append(db::canonicalText(value));
        } else {
            texts.append(db::canonicalText(element));
        }
        TMark::Entry entry = TMark::Entry::ofValues(TMark::Kind::KeyValues, texts);
        const int n = d->mark->indexOf(entry.identity());
        if (n >= 0)
            d->mark->removeAt(n);
        else
            d->mark->append(std::move(entry));
        if (isDataLinkActive())
            dataSet()->next();
        if (d->mark->OnAfterMark)
            d->mark->OnAfterMark(this);
    }
    viewport()->update();
}

void TPlusDBGridCustomPrivate::removeAllMarks()
{
    if (mark->OnBeforeMark || mark->OnAfterMark) {
        const int total = mark->count();
        for (int i = 0; i < total; ++i)
            q->DeleteMark(0);
        return;
    }
    // Nobody watches the single removals: the end state is the same as removing one
    // by one (no marks, the cursor on the last one's record) without a search per mark.
    if (mark->count() == 0)
        return;
    const TMark::Entry last = mark->entry(mark->count() - 1);
    mark->clear();
    if (q->isDataLinkActive())
        goToEntry(last);
    q->viewport()->update();
    indicator->viewport()->update();
}

void TPlusDBGridCustomPrivate::markAll()
{
    removeAllMarks();
    db::DataSet *ds = q->dataSet();
    const int limit = mark->AllowQnt();
    mark->reserve(limit > 0 ? qMin(limit, ds->recordCount()) : ds->recordCount());
    ds->disableControls();
    try {
        ds->first();
        if (canMarkInPlace())
            markAllInPlace();
        else
            markAllVisiting();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    if (ds->isEof())
        ds->first();
    q->viewport()->update();
    indicator->viewport()->update();
}

// Marking every record needs the cursor on each one only when somebody may look at it
// there: a mark or scroll handler, an override of CanMark, or marks kept by bookmark.
bool TPlusDBGridCustomPrivate::canMarkInPlace()
{
    db::DataSet *ds = q->dataSet();
    if (markKind() == TMark::Kind::Bookmark || mark->OnBeforeMark || mark->OnAfterMark || mark->OnCanMark
        || ds->beforeScroll() || ds->afterScroll() || ds->isEmpty())
        return false;
    baseCanMarkRan = false;
    const bool answer = q->CanMark();
    return answer && baseCanMarkRan;
}

void TPlusDBGridCustomPrivate::markAllVisiting()
{
    db::DataSet *ds = q->dataSet();
    while (!ds->isEof()) {
        if (mark->OnBeforeMark)
            mark->OnBeforeMark(q);
        if (q->CanMark()) {
            q->AddMark();
            if (mark->count() == mark->AllowQnt()) {
                ds->next();
                break;
            }
            if (mark->OnAfterMark)
                mark->OnAfterMark(q);
        }
        ds->next();
    }
}

// The same marks and the same final record as the visit, reading the records in place.
void TPlusDBGridCustomPrivate::markAllInPlace()
{
    db::DataSet *ds = q->dataSet();
    const int count = ds->recordCount();
    const TMark::Kind kind = markKind();
    QList<int> fields;
    if (kind == TMark::Kind::KeyValues) {
        for (const QString &name : mark->keyFields())
            fields.append(ds->fieldByName(name)->index());
    } else {
        for (int i = 0; i < ds->fieldCount(); ++i)
            fields.append(i);
    }
    // One scratch list for the texts: only the mark's own key text stays allocated.
    QStringList texts;
    texts.reserve(fields.size());
    for (int recNo = 1; recNo <= count; ++recNo) {
        texts.clear();
        for (int field : std::as_const(fields))
            texts.append(db::canonicalText(ds->valueAt(recNo, field)));
        mark->append(TMark::Entry::ofValues(kind, texts));
        if (mark->count() == mark->AllowQnt()) {
            // The visit stops on the record after the last mark, or at the end and so
            // back on the first record, where this walk already stands.
            if (recNo < count)
                ds->setRecNo(recNo + 1);
            return;
        }
    }
}

void TPlusDBGridCustomPrivate::invertMarks()
{
    db::DataSet *ds = q->dataSet();
    ds->first();
    while (!ds->isEof())
        q->InsertMarkSec();
}

void TPlusDBGridCustomPrivate::markKeys(quint16 &key, TShiftState shift)
{
    if (!isBrowsing())
        return;
    if (shortCutMatches(mark->ShortCut(), key, shift)) {
        key = 0;
        if (mark->Enable())
            toggleMark(!mark->mouseFlag());
        return;
    }
    if (!mark->Enable())
        return;
    if (key == vk::Multiply) {
        invertMarks();
    } else if (key == vk::Add) {
        markAll();
        key = 0;
    } else if (key == vk::Subtract) {
        if (mark->count() > 0) {
            removeAllMarks();
            if (mark->FirstOnClear())
                q->dataSet()->first();
        }
        key = 0;
    }
}

#include "dataset_p.h"
#include "field_p.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "datasource.h"
#include "error.h"
#include "session.h"
#include "variantaccess_p.h"

namespace db {

namespace {
const QChar kKeySeparator(0x1f);

Error datasetError(const QString &where, const QString &what, int code = ErrorCode::Unmapped)
{
    return Error(code, where, what);
}
} // namespace

// ---- DataSetPrivate -----------------------------------------------------------------

bool DataSetPrivate::passes(const Row &row) const
{
    if (!filterNode)
        return true;
    return filter::evaluate(*filterNode, row.values);
}

bool DataSetPrivate::fetchOne()
{
    if (allFetched || !source)
        return false;
    Row row;
    row.values.reserve(dataColumns + clientFields.size());
    if (!source->fetch(row.values)) {
        allFetched = true;
        savedMarks.clear();
        releaseSource();
        return false;
    }
    for (int i = 0; i < clientFields.size(); ++i)
        row.values << QVariant();
    if (!savedMarks.isEmpty()) {
        const auto it = savedMarks.constFind(markKey(row.values));
        if (it != savedMarks.constEnd())
            for (int i = 0; i < clientFields.size(); ++i)
                row.values[dataColumns + i] = it.value().value(i);
    }
    row.id = nextRowId++;
    rows.push_back(std::move(row));
    if (filtered && passes(rows.back()))
        view.push_back(int(rows.size()) - 1);
    return true;
}

bool DataSetPrivate::fetchUntil(int viewIndex)
{
    while (viewSize() <= viewIndex) {
        if (!fetchOne())
            return false;
    }
    return viewIndex >= 0;
}

void DataSetPrivate::fetchAllRows()
{
    while (fetchOne()) {
    }
}

void DataSetPrivate::rebuildView()
{
    view.clear();
    if (!filtered)
        return;
    for (int i = 0; i < int(rows.size()); ++i)
        if (passes(rows[i]))
            view.push_back(i);
}

void DataSetPrivate::buildFields(const QList<ColumnInfo> &columns)
{
    bool same = dataColumns == columns.size();
    for (int i = 0; same && i < columns.size(); ++i)
        same = fields[i]->fieldName() == columns[i].name && fields[i]->dataType() == columns[i].type;
    if (!same) {
        // Fields of the old statement go; client-only fields stay behind the new ones.
        std::vector<std::unique_ptr<Field>> next;
        for (const ColumnInfo &c : columns)
            next.push_back(std::make_unique<Field>(q, c.name, c.type, c.size, FieldKind::Data));
        for (size_t i = dataColumns; i < fields.size(); ++i)
            next.push_back(std::move(fields[i]));
        fields = std::move(next);
        dataColumns = int(columns.size());
    }
    fieldIndex.clear();
    for (int i = 0; i < int(fields.size()); ++i) {
        fields[i]->setIndex(i);
        if (!fieldIndex.contains(fields[i]->fieldName()))
            fieldIndex.insert(fields[i]->fieldName(), i);
    }
}

QList<int> DataSetPrivate::fieldIndexes(const QStringList &names) const
{
    QList<int> out;
    for (const QString &n : names) {
        const int i = fieldIndex.value(n.trimmed().toUpper(), -1);
        if (i < 0)
            throw datasetError(QStringLiteral("DataSet"),
                               QStringLiteral("field \"%1\" not found in %2").arg(n.trimmed(), name), ErrorCode::InvalidIdentifier);
        out << i;
    }
    return out;
}

QString DataSetPrivate::keyText(const QVariantList &values) const
{
    if (keyFields.isEmpty())
        return QString();
    QStringList parts;
    for (const QString &k : keyFields) {
        const int i = fieldIndex.value(k, -1);
        parts << (i < 0 ? QString() : canonicalText(values.value(i)));
    }
    return parts.join(kKeySeparator);
}

QString DataSetPrivate::markKey(const QVariantList &values) const
{
    if (!keyFields.isEmpty())
        return keyText(values);
    QStringList parts;
    for (int i = 0; i < dataColumns; ++i)
        parts << canonicalText(values.value(i));
    return parts.join(kKeySeparator);
}

int DataSetPrivate::findRow(const QStringList &names, const QVariantList &values, LocateOptions options)
{
    const QList<int> idx = fieldIndexes(names);
    QStringList wanted;
    for (int i = 0; i < idx.size(); ++i) {
        wanted << canonicalText(values.value(i));
    }
    const Qt::CaseSensitivity cs = options & LocateOption::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    std::vector<bool> targetNull;
    for (int k = 0; k < idx.size(); ++k)
        targetNull.push_back(values.value(k).isNull());
    for (int v = 0; ensure(v); ++v) {
        const Row &row = rowAt(v);
        bool match = true;
        for (int k = 0; match && k < idx.size(); ++k) {
            const QVariant &value = row.values[idx[k]];
            const bool valueNull = variant::isNull(value);
            if (valueNull || targetNull[k]) {
                match = valueNull && targetNull[k];
                continue;
            }
            // Text values compare in place; others through their canonical text.
            const QString *inPlace = variant::textIn(value);
            const QString text = inPlace ? *inPlace : canonicalText(value);
            match = partial ? text.startsWith(wanted[k], cs) : text.compare(wanted[k], cs) == 0;
        }
        if (match)
            return v;
    }
    return -1;
}

void DataSetPrivate::openSource()
{
    source = q->openRows();
    buildFields(source->columns());
    allFetched = false;
    rows.clear();
    view.clear();
    // Row ids never repeat within a data set, so an old bookmark cannot name a new row.
    if (filtered && !filterText.isEmpty()) {
        filterNode = filter::parse(filterText);
        fieldIndexes(filter::fieldNames(*filterNode));
        filter::bind(*filterNode, [this](const QString &n) { return fieldIndex.value(n, -1); });
    }
}

// Once the last row is taken the engine's copy of the result is of no more use. Where the
// engine kept all of it, in small blocks below the data set's own rows, freeing it leaves its
// pages in the process: a very large result (tens of megabytes) hands them back; a smaller one
// keeps them for the next statement, which would only fault them in again. A few large values
// were mapped on their own and go back by themselves.
void DataSetPrivate::releaseSource()
{
    const bool heldWhole = source && source->holdsWholeResult();
    source.reset();
#ifdef __GLIBC__
    constexpr qsizetype kManyValues = 500000;
    if (heldWhole && qsizetype(rows.size()) * qMax(dataColumns, 1) >= kManyValues)
        malloc_trim(0);
#endif
}

void DataSetPrivate::throwClosed(const char *where) const
{
    throw datasetError(QLatin1String(where), QStringLiteral("data set %1 is closed").arg(name));
}

void DataSetPrivate::leaveEditing()
{
    if (modified.isEmpty())
        q->cancel();
    else
        q->post();
}

void DataSetPrivate::moveCurrent(int viewIndex)
{
    if (beforeScroll && !q->runHandler(beforeScroll))
        return;
    cur = viewIndex;
    if (afterScroll)
        afterScroll(*q);
    notifyRecord();
}

void DataSetPrivate::setState(DataSetState newState)
{
    if (state == newState)
        return;
    state = newState;
    if (onStateChange)
        onStateChange(*q);
    if (disableCount == 0)
        for (DataSource *s : std::as_const(sources))
            s->notifyStateChanged();
}

void DataSetPrivate::notifyRecord()
{
    if (disableCount > 0)
        return;
    for (DataSource *s : std::as_const(sources))
        s->notifyRecordChanged();
}

void DataSetPrivate::notifyData(Field *field)
{
    if (onDataChange)
        onDataChange(*q, field);
    if (disableCount > 0)
        return;
    for (DataSource *s : std::as_const(sources))
        s->notifyDataChanged(field);
}

void DataSetPrivate::notifyActive()
{
    for (DataSource *s : std::as_const(sources))
        s->notifyActiveChanged();
}

QVariantMap DataSetPrivate::dataValues(const QVariantList &values) const
{
    QVariantMap out;
    for (int i = 0; i < dataColumns; ++i)
        out.insert(fields[i]->fieldName(), values.value(i));
    return out;
}

// ---- DataSet ------------------------------------------------------------------------

DataSet::DataSet(Session *session) : d(std::make_unique<DataSetPrivate>())
{
    d->q = this;
    setSession(session);
}

DataSet::~DataSet()
{
    for (DataSource *s : std::as_const(d->sources))
        s->setDataSet(nullptr);
    if (d->session)
        d->session->unregisterDataSet(this);
}

QString DataSet::name() const { return d->name; }
void DataSet::setName(const QString &name) { d->name = name; }
Session *DataSet::session() const { return d->session; }

void DataSet::setSession(Session *session)
{
    if (session == d->session)
        return;
    if (d->active)
        close();
    if (d->session)
        d->session->unregisterDataSet(this);
    d->session = session;
    if (session)
        session->registerDataSet(this);
}

void DataSet::open()
{
    if (d->active)
        return;
    if (d->beforeOpen && !runHandler(d->beforeOpen))
        return;
    d->openSource();
    fieldsCreated();
    d->active = true;
    d->cur = d->ensure(0) ? 0 : -1;
    d->bof = true;
    d->eof = d->cur < 0;
    d->setState(DataSetState::Browse);
    d->notifyActive();
    if (d->afterOpen)
        d->afterOpen(*this);
    if (d->afterScroll)
        d->afterScroll(*this);
}

void DataSet::close()
{
    if (!d->active)
        return;
    if (d->beforeClose && !runHandler(d->beforeClose))
        return;
    if (d->state != DataSetState::Browse)
        cancel();
    d->source.reset();
    d->rows.clear();
    d->view.clear();
    d->savedMarks.clear();
    d->cur = -1;
    d->bof = d->eof = true;
    d->allFetched = true;
    d->active = false;
    d->setState(DataSetState::Inactive);
    d->notifyActive();
    if (d->afterClose)
        d->afterClose(*this);
}

bool DataSet::isActive() const { return d->active; }
void DataSet::setActive(bool active) { active ? open() : close(); }

void DataSet::refresh()
{
    d->checkActive("DataSet::refresh");
    d->checkBrowseMode();
    if (d->beforeRefresh && !runHandler(d->beforeRefresh))
        return;
    const int oldRecNo = recNo();
    const QString key = d->cur >= 0 ? d->keyText(d->rowAt(d->cur).values) : QString();
    // Client-only values (the marks) follow their rows into the new result.
    d->savedMarks.clear();
    if (!d->clientFields.isEmpty()) {
        for (const auto &row : d->rows) {
            QVariantList marks = row.values.mid(d->dataColumns);
            bool any = false;
            for (const QVariant &m : marks)
                any = any || !m.isNull();
            if (any)
                d->savedMarks.insert(d->markKey(row.values), marks);
        }
    }
    d->source.reset();
    d->openSource();
    int target = -1;
    if (!key.isEmpty())
        target = d->findRow(d->keyFields, [&] {
            QVariantList values;
            for (const QString &part : key.split(kKeySeparator))
                values << part;
            return values;
        }(), {});
    if (target < 0 && oldRecNo > 0) {
        d->ensure(oldRecNo - 1);
        target = qMin(oldRecNo, d->viewSize()) - 1;
    }
    if (target < 0)
        target = d->ensure(0) ? 0 : -1;
    d->cur = target;
    d->bof = target <= 0;
    d->eof = target < 0;
    if (d->afterRefresh)
        d->afterRefresh(*this);
    if (d->afterScroll)
        d->afterScroll(*this);
    if (d->disableCount == 0)
        for (DataSource *s : std::as_const(d->sources))
            s->notifyRecordChanged();
}

int DataSet::fieldCount() const { return int(d->fields.size()); }

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= int(d->fields.size()))
        throw datasetError(QStringLiteral("DataSet::field"), QStringLiteral("field index %1 out of range").arg(index));
    return d->fields[index].get();
}

Field *DataSet::findField(const QString &name) const
{
    const int i = d->fieldIndex.value(name.trimmed().toUpper(), -1);
    return i < 0 ? nullptr : d->fields[i].get();
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw datasetError(QStringLiteral("DataSet::fieldByName"),
                           QStringLiteral("%1: field \"%2\" not found").arg(d->name, name), ErrorCode::InvalidIdentifier);
    return f;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto &f : d->fields)
        names << f->fieldName();
    return names;
}

Field *DataSet::addClientField(const QString &name, FieldType type, int size)
{
    if (Field *existing = findField(name))
        return existing;
    if (d->active)
        throw datasetError(QStringLiteral("DataSet::addClientField"), QStringLiteral("cannot add a field to an open data set"));
    d->clientFields.append({name.toUpper(), type, size});
    d->fields.push_back(std::make_unique<Field>(this, name, type, size, FieldKind::ClientOnly));
    const int i = int(d->fields.size()) - 1;
    d->fields.back()->setIndex(i);
    d->fieldIndex.insert(name.toUpper(), i);
    return d->fields.back().get();
}

QVariant DataSet::value(const QString &fieldName) const { return fieldByName(fieldName)->value(); }

void DataSet::first()
{
    d->checkActive("DataSet::first");
    d->checkBrowseMode();
    d->setCurrent(d->ensure(0) ? 0 : -1);
    d->bof = true;
    d->eof = d->cur < 0;
}

void DataSet::last()
{
    d->checkActive("DataSet::last");
    d->checkBrowseMode();
    d->fetchAllRows();
    d->setCurrent(d->viewSize() - 1);
    d->eof = true;
    d->bof = d->cur < 0;
}

void DataSet::next()
{
    d->checkActive("DataSet::next");
    d->checkBrowseMode();
    if (d->ensure(d->cur + 1)) {
        d->setCurrent(d->cur + 1);
        d->bof = false;
        d->eof = false;
    } else {
        d->eof = true;
    }
}

void DataSet::prior()
{
    d->checkActive("DataSet::prior");
    d->checkBrowseMode();
    if (d->cur > 0) {
        d->setCurrent(d->cur - 1);
        d->bof = false;
        d->eof = false;
    } else {
        d->bof = true;
    }
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !isEof()) {
        const int before = d->cur;
        next();
        if (d->cur != before) ++moved;
        --distance;
    }
    while (distance < 0 && !isBof()) {
        const int before = d->cur;
        prior();
        if (d->cur != before) --moved;
        ++distance;
    }
    return moved;
}

bool DataSet::isBof() const { return d->bof; }
bool DataSet::isEof() const { return d->eof; }
bool DataSet::isEmpty() const { return !d->active || (d->viewSize() == 0 && const_cast<DataSetPrivate *>(d.get())->ensure(0) == false); }
int DataSet::recNo() const { return d->cur + 1; }

void DataSet::setRecNo(int recNo)
{
    d->checkActive("DataSet::setRecNo");
    d->checkBrowseMode();
    if (recNo < 1 || !d->ensure(recNo - 1))
        return;
    d->setCurrent(recNo - 1);
    d->bof = d->eof = false;
}

int DataSet::recordCount() const
{
    if (!d->active)
        return 0;
    d->fetchAllRows();
    return d->viewSize();
}

bool DataSet::isAllFetched() const { return d->allFetched; }
void DataSet::fetchAll() { d->fetchAllRows(); }
void DataSet::setFetchRows(int rows) { d->fetchRows = qMax(1, rows); }
int DataSet::fetchRows() const { return d->fetchRows; }

DataSetState DataSet::state() const { return d->state; }

void DataSet::edit()
{
    d->checkActive("DataSet::edit");
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    if (d->cur < 0) {
        insert();
        return;
    }
    if (d->beforeEdit && !runHandler(d->beforeEdit))
        return;
    d->editValues = d->rowAt(d->cur).values;
    d->oldValues = d->editValues;
    d->modified.clear();
    d->setState(DataSetState::Edit);
    if (d->afterEdit)
        d->afterEdit(*this);
}

void DataSet::insert()
{
    d->checkActive("DataSet::insert");
    d->checkBrowseMode();
    if (d->beforeInsert && !runHandler(d->beforeInsert))
        return;
    d->editValues = QVariantList(int(d->fields.size()));
    d->oldValues = d->editValues;
    d->modified.clear();
    d->insertPos = d->cur < 0 ? 0 : d->cur;
    d->setState(DataSetState::Insert);
    if (d->onNewRecord)
        d->onNewRecord(*this);
    if (d->afterInsert)
        d->afterInsert(*this);
    d->notifyRecord();
}

void DataSet::append()
{
    d->checkActive("DataSet::append");
    d->checkBrowseMode();
    d->fetchAllRows();
    insert();
    d->insertPos = d->viewSize();
}

void DataSet::post()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (d->beforePost && !runHandler(d->beforePost))
        return;
    bool dataChanged = false;
    for (int i : std::as_const(d->modified))
        dataChanged = dataChanged || i < d->dataColumns;
    const bool inserting = d->state == DataSetState::Insert;
    if (dataChanged || (inserting && d->dataColumns > 0)) {
        applyChange(inserting ? Change::Insert : Change::Update, d->dataValues(d->editValues), d->dataValues(d->oldValues));
        const QVariantMap fresh = refreshRecord(d->dataValues(d->editValues));
        for (auto it = fresh.begin(); it != fresh.end(); ++it) {
            const int i = d->fieldIndex.value(it.key().toUpper(), -1);
            if (i >= 0 && i < d->dataColumns)
                d->editValues[i] = convertValue(it.value(), d->fields[i]->dataType());
        }
    }
    if (inserting) {
        DataSetPrivate::Row row;
        row.id = d->nextRowId++;
        row.values = d->editValues;
        const int at = d->insertPos < d->viewSize() ? d->rowIndex(d->insertPos) : int(d->rows.size());
        d->rows.insert(d->rows.begin() + at, std::move(row));
        d->rebuildView();
        int pos = d->insertPos;
        if (d->filtered) {
            pos = -1;
            for (int v = 0; v < int(d->view.size()); ++v)
                if (d->view[v] == at) pos = v;
        }
        d->cur = pos >= 0 ? pos : qMin(d->insertPos, d->viewSize() - 1);
    } else {
        d->rowAt(d->cur).values = d->editValues;
    }
    d->bof = d->eof = false;
    d->modified.clear();
    d->setState(DataSetState::Browse);
    if (d->afterPost)
        d->afterPost(*this);
    d->notifyData(nullptr);
}

void DataSet::cancel()
{
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (d->beforeCancel && !runHandler(d->beforeCancel))
        return;
    d->editValues.clear();
    d->oldValues.clear();
    d->modified.clear();
    d->setState(DataSetState::Browse);
    if (d->afterCancel)
        d->afterCancel(*this);
    d->notifyRecord();
}

void DataSet::deleteRecord()
{
    d->checkActive("DataSet::deleteRecord");
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    d->checkBrowseMode();
    if (d->cur < 0)
        throw datasetError(QStringLiteral("DataSet::deleteRecord"), QStringLiteral("cannot delete from an empty data set"));
    if (d->beforeDelete && !runHandler(d->beforeDelete))
        return;
    const QVariantList values = d->rowAt(d->cur).values;
    if (d->dataColumns > 0)
        applyChange(Change::Delete, d->dataValues(values), d->dataValues(values));
    d->rows.erase(d->rows.begin() + d->rowIndex(d->cur));
    d->rebuildView();
    if (d->cur >= d->viewSize() && !d->ensure(d->cur))
        d->cur = d->viewSize() - 1;
    d->eof = d->cur < 0;
    d->bof = d->cur <= 0;
    if (d->afterDelete)
        d->afterDelete(*this);
    if (d->afterScroll)
        d->afterScroll(*this);
    d->notifyRecord();
}

bool DataSet::isModified() const { return !d->modified.isEmpty(); }
bool DataSet::canModify() const { return !d->readOnly; }
void DataSet::setReadOnly(bool readOnly) { d->readOnly = readOnly; }
bool DataSet::isReadOnly() const { return d->readOnly; }

bool DataSet::locate(const QString &fields, const QVariant &values, LocateOptions options)
{
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    QVariantList list;
    if (names.size() == 1)
        list << values;
    else
        list = values.toList();
    return locate(names, list, options);
}

bool DataSet::locate(const QStringList &fields, const QVariantList &values, LocateOptions options)
{
    d->checkActive("DataSet::locate");
    d->checkBrowseMode();
    const int found = d->findRow(fields, values, options);
    if (found < 0)
        return false;
    d->setCurrent(found);
    d->bof = d->eof = false;
    return true;
}

QVariant DataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    d->checkActive("DataSet::lookup");
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    const QVariantList values = names.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    const QList<int> resultIdx = d->fieldIndexes(resultFields.split(u';', Qt::SkipEmptyParts));
    const int found = d->findRow(names, values, {});
    if (found < 0)
        return QVariant();
    const auto &row = d->rowAt(found).values;
    if (resultIdx.size() == 1)
        return row[resultIdx.first()];
    QVariantList out;
    for (int i : resultIdx)
        out << row[i];
    return out;
}

Bookmark DataSet::bookmark() const
{
    Bookmark b;
    if (d->active && d->cur >= 0) {
        const auto &row = const_cast<DataSetPrivate *>(d.get())->rowAt(d->cur);
        b.rowId = row.id;
        b.keyText = d->keyText(row.values);
    }
    return b;
}

namespace {
int viewIndexOf(DataSetPrivate *d, qint64 rowId)
{
    for (int v = 0; v < d->viewSize(); ++v)
        if (d->rowAt(v).id == rowId)
            return v;
    return -1;
}
} // namespace

void DataSet::gotoBookmark(const Bookmark &bookmark)
{
    d->checkActive("DataSet::gotoBookmark");
    d->checkBrowseMode();
    int v = viewIndexOf(d.get(), bookmark.rowId);
    if (v < 0 && !bookmark.keyText.isEmpty() && !d->keyFields.isEmpty()) {
        QVariantList values;
        for (const QString &part : bookmark.keyText.split(kKeySeparator))
            values << part;
        v = d->findRow(d->keyFields, values, {});
    }
    if (v < 0)
        throw datasetError(QStringLiteral("DataSet::gotoBookmark"), QStringLiteral("record not found"));
    d->setCurrent(v);
    d->bof = d->eof = false;
}

bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    if (!d->active || bookmark.isNull())
        return false;
    auto *p = const_cast<DataSetPrivate *>(d.get());
    if (viewIndexOf(p, bookmark.rowId) >= 0)
        return true;
    if (bookmark.keyText.isEmpty() || d->keyFields.isEmpty())
        return false;
    QVariantList values;
    for (const QString &part : bookmark.keyText.split(kKeySeparator))
        values << part;
    return p->findRow(d->keyFields, values, {}) >= 0;
}

int DataSet::compareBookmarks(const Bookmark &a, const Bookmark &b) const
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    auto *p = const_cast<DataSetPrivate *>(d.get());
    const int x = viewIndexOf(p, a.rowId);
    const int y = viewIndexOf(p, b.rowId);
    return x < y ? -1 : (x > y ? 1 : 0);
}

QString DataSet::filter() const { return d->filterText; }

void DataSet::setFilter(const QString &expression)
{
    std::unique_ptr<filter::Node> node;
    if (!expression.trimmed().isEmpty()) {
        node = filter::parse(expression);
        if (d->active)
            d->fieldIndexes(filter::fieldNames(*node));
    }
    d->filterText = expression;
    if (d->filtered) {
        d->filterNode = std::move(node);
        if (d->filterNode)
            filter::bind(*d->filterNode, [this](const QString &n) { return d->fieldIndex.value(n, -1); });
        if (d->active) {
            d->checkBrowseMode();
            d->rebuildView();
            d->cur = -2;
            d->setCurrent(d->ensure(0) ? 0 : -1);
            d->bof = true;
            d->eof = d->cur < 0;
        }
    }
}

bool DataSet::isFiltered() const { return d->filtered; }

void DataSet::setFiltered(bool filtered)
{
    if (filtered == d->filtered)
        return;
    if (d->active)
        d->checkBrowseMode();
    d->filtered = filtered;
    d->filterNode.reset();
    if (filtered && !d->filterText.trimmed().isEmpty()) {
        d->filterNode = filter::parse(d->filterText);
        if (d->active)
            d->fieldIndexes(filter::fieldNames(*d->filterNode));
        filter::bind(*d->filterNode, [this](const QString &n) { return d->fieldIndex.value(n, -1); });
    }
    if (!d->active)
        return;
    d->rebuildView();
    d->cur = -2;
    d->setCurrent(d->ensure(0) ? 0 : -1);
    d->bof = true;
    d->eof = d->cur < 0;
}

void DataSet::disableControls() { ++d->disableCount; }

void DataSet::enableControls()
{
    if (d->disableCount == 0)
        return;
    if (--d->disableCount == 0)
        d->notifyRecord();
}

bool DataSet::controlsDisabled() const { return d->disableCount > 0; }

void DataSet::setBeforeOpen(Handler h) { d->beforeOpen = std::move(h); }
const DataSet::Handler &DataSet::beforeOpen() const { return d->beforeOpen; }

void DataSet::setAfterOpen(Handler h) { d->afterOpen = std::move(h); }
const DataSet::Handler &DataSet::afterOpen() const { return d->afterOpen; }

void DataSet::setBeforeClose(Handler h) { d->beforeClose = std::move(h); }
const DataSet::Handler &DataSet::beforeClose() const { return d->beforeClose; }

void DataSet::setAfterClose(Handler h) { d->afterClose = std::move(h); }
const DataSet::Handler &DataSet::afterClose() const { return d->afterClose; }

void DataSet::setBeforeScroll(Handler h) { d->beforeScroll = std::move(h); }
const DataSet::Handler &DataSet::beforeScroll() const { return d->beforeScroll; }

void DataSet::setAfterScroll(Handler h) { d->afterScroll = std::move(h); }
const DataSet::Handler &DataSet::afterScroll() const { return d->afterScroll; }

void DataSet::setBeforeInsert(Handler h) { d->beforeInsert = std::move(h); }
const DataSet::Handler &DataSet::beforeInsert() const { return d->beforeInsert; }

void DataSet::setAfterInsert(Handler h) { d->afterInsert = std::move(h); }
const DataSet::Handler &DataSet::afterInsert() const { return d->afterInsert; }

void DataSet::setBeforeEdit(Handler h) { d->beforeEdit = std::move(h); }
const DataSet::Handler &DataSet::beforeEdit() const { return d->beforeEdit; }

void DataSet::setAfterEdit(Handler h) { d->afterEdit = std::move(h); }
const DataSet::Handler &DataSet::afterEdit() const { return d->afterEdit; }

void DataSet::setBeforePost(Handler h) { d->beforePost = std::move(h); }
const DataSet::Handler &DataSet::beforePost() const { return d->beforePost; }

void DataSet::setAfterPost(Handler h) { d->afterPost = std::move(h); }
const DataSet::Handler &DataSet::afterPost() const { return d->afterPost; }

void DataSet::setBeforeCancel(Handler h) { d->beforeCancel = std::move(h); }
const DataSet::Handler &DataSet::beforeCancel() const { return d->beforeCancel; }

void DataSet::setAfterCancel(Handler h) { d->afterCancel = std::move(h); }
const DataSet::Handler &DataSet::afterCancel() const { return d->afterCancel; }

void DataSet::setBeforeDelete(Handler h) { d->beforeDelete = std::move(h); }
const DataSet::Handler &DataSet::beforeDelete() const { return d->beforeDelete; }

void DataSet::setAfterDelete(Handler h) { d->afterDelete = std::move(h); }
const DataSet::Handler &DataSet::afterDelete() const { return d->afterDelete; }

void DataSet::setBeforeRefresh(Handler h) { d->beforeRefresh = std::move(h); }
const DataSet::Handler &DataSet::beforeRefresh() const { return d->beforeRefresh; }

void DataSet::setAfterRefresh(Handler h) { d->afterRefresh = std::move(h); }
const DataSet::Handler &DataSet::afterRefresh() const { return d->afterRefresh; }

void DataSet::setOnNewRecord(Handler h) { d->onNewRecord = std::move(h); }
const DataSet::Handler &DataSet::onNewRecord() const { return d->onNewRecord; }

void DataSet::setOnStateChange(Handler h) { d->onStateChange = std::move(h); }
const DataSet::Handler &DataSet::onStateChange() const { return d->onStateChange; }

void DataSet::setOnDataChange(FieldHandler h) { d->onDataChange = std::move(h); }
const DataSet::FieldHandler &DataSet::onDataChange() const { return d->onDataChange; }

void DataSet::attachDataSource(DataSource *source)
{
    if (!d->sources.contains(source))
        d->sources << source;
}

void DataSet::detachDataSource(DataSource *source) { d->sources.removeAll(source); }
QList<DataSource *> DataSet::dataSources() const { return d->sources; }

namespace {
// The value handed out for a stored one: dates kept as the engine's text become values.
// Takes the stored value by reference so that a read costs one copy; the type is looked at
// first, as most reads are of numbers and texts that are handed out as stored.
Q_ALWAYS_INLINE QVariant typedValue(const QVariantList &values, int i, FieldType type)
{
    if (uint(i) >= uint(values.size()))
        return QVariant();
    const QVariant &raw = values.at(i);
    if (const qint64 *integer = variant::integerIn(raw))
        return QVariant(*integer); // cheaper than the general copy
    if (type != FieldType::DateTime && type != FieldType::Date && type != FieldType::Time)
        return raw;
    if (!variant::textIn(raw))
        return raw;
    bool ok = true;
    QVariant v = convertValue(raw, type, &ok);
    return ok ? v : raw;
}

QVariant typedValue(const QVariantList &values, int i, const Field *field)
{
    return typedValue(values, i, field->dataType());
}
} // namespace

QVariant DataSet::fieldValue(const Field *field) const { return fieldValue(field->index(), field->dataType()); }

// Here rather than with the field's other members: it is the read every loop over the rows
// makes, and here it reaches the current record without a further call.
QVariant Field::value() const { return DataSetPrivate::get(d->dataSet)->currentValue(d->index, d->type); }

QVariant DataSet::fieldValue(int index, FieldType type) const { return d->currentValue(index, type); }

QVariant DataSetPrivate::currentValue(int index, FieldType type) const
{
    if (state == DataSetState::Browse) {
        if (cur < 0)
            return QVariant();
        return typedValue(rows[rowIndex(cur)].values, index, type);
    }
    if (state == DataSetState::Edit || state == DataSetState::Insert)
        return typedValue(editValues, index, type);
    return QVariant();
}

QVariant DataSet::valueAt(int recNo, int fieldIndex) const
{
    if (!d->active || recNo < 1 || fieldIndex < 0 || fieldIndex >= int(d->fields.size()))
        return QVariant();
    const Field *field = d->fields[fieldIndex].get();
    const int viewIndex = recNo - 1;
    const bool editing = d->state == DataSetState::Edit || d->state == DataSetState::Insert;
    if (editing && viewIndex == d->cur)
        return typedValue(d->editValues, fieldIndex, field);
    auto *p = const_cast<DataSetPrivate *>(d.get());
    if (!p->ensure(viewIndex))
        return QVariant();
    return typedValue(p->rowAt(viewIndex).values, fieldIndex, field);
}

QVariant DataSet::fieldOldValue(const Field *field) const
{
    const int i = field->index();
    if (d->state == DataSetState::Edit)
        return d->oldValues.value(i);
    if (d->state == DataSetState::Insert)
        return QVariant();
    return fieldValue(field);
}

void DataSet::setFieldValue(Field *field, const QVariant &value)
{
    d->checkActive("Field::setValue");
    if (field->isReadOnly())
        throw datasetError(QStringLiteral("Field::setValue"), QStringLiteral("field %1 cannot be modified").arg(field->fieldName()));
    if (d->state == DataSetState::Browse)
        edit();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    d->editValues[field->index()] = value;
    d->modified.insert(field->index());
    d->notifyData(field);
}

void DataSet::applyChange(Change, const QVariantMap &, const QVariantMap &)
{
    throw datasetError(QStringLiteral("DataSet::post"), QStringLiteral("data set %1 cannot be modified").arg(d->name));
}

QVariantMap DataSet::refreshRecord(const QVariantMap &) { return {}; }

void DataSet::fieldsCreated() {}
QString DataSet::statementText() const { return QString(); }

bool DataSet::runHandler(const Handler &handler)
{
    try {
        handler(*this);
    } catch (const Abort &) {
        return false;
    }
    return true;
}

} // namespace db

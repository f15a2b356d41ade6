// Check fields, filters and marking of uComFunctions.

#include "uComFunctions.h"

#include "GridDialogsExports.h"
#include "dataset.h"
#include "datasource.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "uComLanguages.h"
#include "uComResources.h"
#include "uDSFiltrate.h"
#include "uGridDialogsLib.h"
#include "uItemID.h"

#include "dialogs.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

namespace {

const QString CheckFieldName = QStringLiteral("RCHECK");
constexpr int FinalPauseMs = 800;

bool isNumberField(db::FieldType type)
{
    return type == db::FieldType::Integer || type == db::FieldType::LargeInt || type == db::FieldType::Float;
}

QVariant checkValue(const db::Field *field, bool marked)
{
    const db::FieldType type = field->dataType();
    if (type == db::FieldType::String || type == db::FieldType::Memo)
        return marked ? QStringLiteral("+") : QStringLiteral("-");
    if (isNumberField(type))
        return marked ? 1 : 0;
    if (type == db::FieldType::Boolean)
        return marked;
    return {};
}

// The text a locate compares with an unmarked check field.
QString unmarkedText(const db::Field *field)
{
    return field->dataType() == db::FieldType::String ? QStringLiteral("-") : QStringLiteral("0");
}

QString errorText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

// Records one mark change in the selection package of the query's schema; only a query
// with a field "ROWID_QUERY" and a macro "GUID_SERVICE" keeps its selection there.
void storeSelection(db::Field *field, bool marked)
{
    auto *query = dynamic_cast<db::Query *>(field->dataSet());
    if (!query || !query->session() || !query->findField(QStringLiteral("ROWID_QUERY")))
        return;
    db::Macro *guid = query->findMacro(QStringLiteral("GUID_SERVICE"));
    if (!guid)
        return;
    const db::Macro *schemaMacro = query->findMacro(QStringLiteral("Shema"));
    const QString schema = schemaMacro && !schemaMacro->value().isEmpty() ? schemaMacro->value()
                                                                          : query->session()->schema();
    const QString procedure = marked ? QStringLiteral("INS_ORDER_LINES_REPORT")
                                     : QStringLiteral("DEL_ORDER_LINES_REPORT");
    try {
        db::StoredProc::call(*query->session(), schema + QStringLiteral(".TEMP_SELECT_PACK.") + procedure,
                             QVariantList{guid->value(), query->name(),
                                          query->fieldByName(QStringLiteral("ROWID_QUERY"))->asString()});
    } catch (const std::exception &e) {
        // The mark stays; the user learns which setting switches the recording off.
        ShowText(QStringLiteral("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK.")
                     + procedure + QStringLiteral(":\r\n") + errorText(e).trimmed()
                     + QStringLiteral("\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1"),
                 QStringLiteral("Error"), mtInformation);
    }
}

QString translated(const QString &source)
{
    QString text = source;
    return TranslateAplText(text);
}

// The wait window of the shared forms library while records are being marked.
class WaitWindow
{
public:
    explicit WaitWindow(const QString &text)
    {
        const auto show = TGridDialogsLibrary::procedure<ShowGIFExProc>("ShowGIFEx");
        m_window = show(text, -1, false);
    }
    ~WaitWindow() { delete m_window; }
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;

private:
    QWidget *m_window = nullptr;
};

void repaint(QWidget *form)
{
    if (QWidget *main = QApplication::activeWindow())
        main->repaint();
    if (form)
        form->repaint();
}

// Marks the records of DataSet with KeyField = Key that are not marked yet (all of
// them with All, else the first).
void markByKey(db::DataSet *dataSet, db::Field *check, const QString &keyField, const QVariant &key, bool all)
{
    const QStringList fields{keyField, check->fieldName()};
    while (dataSet->locate(fields, QVariantList{key, unmarkedText(check)})) {
        fSetCheckFldValue(check, true);
        if (!all)
            break;
    }
}

db::Field *requireField(db::DataSet *dataSet, const QString &name, const QString &suffix)
{
    db::Field *field = dataSet->findField(name);
    Assert(field != nullptr, QStringLiteral("uComFunctions.RcheckAssign: \"") + dataSet->name() + QLatin1Char('.')
                                 + name + QStringLiteral("\" field is not exists") + suffix);
    return field;
}

// Runs Marking with the position kept, controls disabled and the wait window shown.
void markingRun(db::DataSet *dataSet, const std::function<void()> &marking)
{
    const db::Bookmark start = dataSet->bookmark();
    dataSet->disableControls();
    const auto finish = [&] {
        if (dataSet->bookmarkValid(start))
            dataSet->gotoBookmark(start);
        dataSet->enableControls();
    };
    try {
        WaitWindow wait(translated(rstr_act_SelectionOfRecords) + QStringLiteral("..."));
        marking();
        QThread::msleep(FinalPauseMs);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace

bool fGetCheckFldValue(const db::Field *field)
{
    Assert(field != nullptr, QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil"));
    return fIsCheckValue(field, field->isNull() ? QVariant() : field->value());
}

bool fIsCheckValue(const db::Field *field, const QVariant &value)
{
    const db::FieldType type = field->dataType();
    if (type == db::FieldType::String || type == db::FieldType::Memo)
        return value.toString() == QLatin1StringView("+");
    if (isNumberField(type))
        return !value.isNull() && value.toDouble() == 1;
    if (type == db::FieldType::Boolean)
        return !value.isNull() && value.toBool();
    return false;
}

void fSetCheckFldValue(db::Field *field, bool value)
{
    Assert(field != nullptr, QStringLiteral("TBaseForm.SetCheckFldValue: pFld=nil"));
    if (fGetCheckFldValue(field) == value)
        return;
    db::DataSet *dataSet = field->dataSet();
    const db::DataSetState state = dataSet->state();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert) {
        field->setValue(checkValue(field, value));
    } else {
        dataSet->edit();
        field->setValue(checkValue(field, value));
        dataSet->post();
    }
    if (getStoreSelect())
        storeSelection(field, value);
}

QString GetCheckFilter(const db::Field *field)
{
    Assert(field != nullptr, QStringLiteral("TBaseForm.GetCheckFldValue: pFld=nil"));
    const db::FieldType type = field->dataType();
    const QString name = field->fieldName().toUpper();
    if (type == db::FieldType::String)
        return name + QStringLiteral("='+'");
    if (isNumberField(type) || type == db::FieldType::Boolean)
        return name + QStringLiteral("= 1");
    return {};
}

QString AddLocFilter(const QString &filter, const QString &condition)
{
    if (filter.trimmed().isEmpty())
        return condition;
    return filter + QStringLiteral(" AND ") + condition;
}

bool ActionOnFilteredDataSet(db::DataSet *dataSet, const QString &rcheckFieldName,
                             const TActionOnRcheckFiltrate &action)
{
    if (!action)
        return false;
    TRcheckFiltrate filtrate(dataSet, dataSet->findField(rcheckFieldName));
    filtrate.RcheckFiltrate();
    try {
        action();
    } catch (...) {
        filtrate.RcheckReturnFilter();
        throw;
    }
    filtrate.RcheckReturnFilter();
    return true;
}

void RcheckAssign(db::DataSet *dataSet, const TDBItemList *selectDBList, const QString &keyField, bool all,
                  QWidget *form)
{
    Assert(dataSet != nullptr, QStringLiteral("uComFunctions.RcheckAssign: ") + QStringLiteral("DataSet")
                                   + QStringLiteral(" = nil"));
    Assert(selectDBList != nullptr, QStringLiteral("uComFunctions.RcheckAssign: SelectDBList = nil"));
    requireField(dataSet, keyField, QString());
    db::Field *check = requireField(dataSet, CheckFieldName, QString());
    markingRun(dataSet, [&] {
        QVariant previous;
        for (int i = 0; i < selectDBList->GetCount(); ++i) {
            const QVariantList keys = selectDBList->GetItems(i)->keys().toList();
            const int element = selectDBList->keyElement();
            const QVariant key = element < keys.size() ? keys.at(element) : QVariant();
            if (i > 0 && key == previous)
                continue;
            previous = key;
            markByKey(dataSet, check, keyField, key, all);
            repaint(form);
        }
    });
}

void RcheckAssign(db::DataSet *dataSet, db::DataSet *selectDS, const QString &keyField,
                  const QString &selKeyField, QWidget *form, const QString &selCheckField, bool all)
{
    Assert(dataSet != nullptr, QStringLiteral("uComFunctions.RcheckAssign: DataSet = nil !"));
    Assert(selectDS != nullptr, QStringLiteral("uComFunctions.RcheckAssign: SelectDS = nil !"));
    requireField(dataSet, keyField, QStringLiteral(" !"));
    db::Field *check = requireField(dataSet, CheckFieldName, QStringLiteral(" !"));
    db::Field *selKey = requireField(selectDS, selKeyField, QStringLiteral(" !"));
    db::Field *selCheck = requireField(selectDS, selCheckField, QStringLiteral(" !"));
    markingRun(dataSet, [&] {
        TRcheckFiltrate marked(selectDS, selCheck);
        marked.RcheckFiltrate();
        QString previous;
        bool first = true;
        for (selectDS->first(); !selectDS->isEof(); selectDS->next()) {
            const QString key = selKey->asString();
            if (!first && key == previous)
                continue;
            first = false;
            previous = key;
            markByKey(dataSet, check, keyField, selKey->value(), all);
            repaint(form);
        }
        marked.RcheckReturnFilter();
    });
}

void BrowseDataSet(db::DataSet *dataSet, const TBrowseEvent &proc)
{
    if (!proc)
        return;
    const db::Bookmark start = dataSet->bookmark();
    dataSet->disableControls();
    const auto finish = [&] {
        if (dataSet->bookmarkValid(start))
            dataSet->gotoBookmark(start);
        dataSet->enableControls();
    };
    try {
        for (dataSet->first(); !dataSet->isEof(); dataSet->next())
            proc();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

QDateTime GetSysDate(db::Session &session)
{
    const QVariant now = session.singleValue(QStringLiteral("SELECT &sysdate AS CURRDATE"));
    if (now.typeId() == QMetaType::QDateTime)
        return now.toDateTime();
    return QDateTime::fromString(now.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void RefreshDetailDS(db::Query *detail)
{
    db::DataSource *master = detail->masterSource();
    Assert(master && master->dataSet(), QStringLiteral("uComFunctions.RefreshDetailDS: ") + detail->name()
                                            + QStringLiteral(" does not exist reference on MasterSource"));
    if (master->dataSet()->controlsDisabled())
        detail->refreshParamsFromMaster();
}

void GotoBookmarkCorrect(db::DataSet *dataSet, const db::Bookmark &bookmark)
{
    if (bookmark.isNull() || !dataSet->bookmarkValid(bookmark))
        return;
    dataSet->gotoBookmark(bookmark);
}

void fResizeColumn(QTableView *grid, int index, int minWidth)
{
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    if (index < 0 || index >= count) {
        win::Dialogs::instance().messageBox(
            nullptr,
            QStringLiteral("%1\r\nColumns.Count = %2\r\nColumn №%3 is not exists").arg(grid->objectName()).arg(count).arg(index),
            QStringLiteral("uComFunctions.fResizeColumn"), win::MessageBoxFlag::IconError);
        return;
    }
    // The indicator column and the frame take 38 pixels, the frame alone 25.
    int free = grid->width() - (grid->verticalHeader()->isHidden() ? 25 : 38);
    for (int column = 0; column < count; ++column) {
        if (column != index)
            free -= grid->columnWidth(column);
    }
    grid->setColumnWidth(index, std::max(minWidth, free));
}

void SetComponentOrdProp(QObject *obj, const QString &propName, qint64 value)
{
    const int index = obj ? obj->metaObject()->indexOfProperty(propName.toLatin1().constData()) : -1;
    if (index >= 0)
        obj->metaObject()->property(index).write(obj, value);
}

qint64 GetComponentOrdProp(const QObject *obj, const QString &propName)
{
    const int index = obj ? obj->metaObject()->indexOfProperty(propName.toLatin1().constData()) : -1;
    return index >= 0 ? obj->metaObject()->property(index).read(obj).toLongLong() : 0;
}

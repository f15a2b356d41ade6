/*
 * Offers the items of one parameter type in one application version, narrowed by the limits the
 * caller gives. Choose fills the public inputs and runs the dialog; FormShow then has PrepareList
 * rebuild the SQL from those inputs before the list opens. Each limit adds a condition and its
 * bound values, so limit values never become part of the SQL text. TakeResult keeps the item's
 * name and its index as text.
 */
#include "uSelectItemVal.h"

#include "uBaseForm.h"
#include "uOraQuery.h"

#include "dialogs.h"

#include <QtWidgets/QPushButton>

namespace {

// An index limit as a number; a limit that is no integer is refused, never passed on.
qint64 indexOf(const QVariant &value)
{
    // For example, the text "12" gives 12, while "abc" or an empty text throws and so stops the
    // list from being prepared.
    bool ok = false;
    const qint64 index = value.toLongLong(&ok);
    if (!ok)
        throw EMyException(QStringLiteral("TfmSelectItemVal: the index limit \"%1\" is not a number")
                               .arg(value.toString()));
    return index;
}

// ":P0, :P1, ..." for the list, its values bound under those names.
QString listParams(const QString &prefix, const QVariantList &values, QVariantMap &bound)
{
    // With prefix EXC and values 3 and 7 the result is ":EXC0, :EXC1", and bound gains EXC0 = 3
    // and EXC1 = 7. The prefixes of two lists in one query must differ, or the second would
    // overwrite the first one's values.
    QStringList names;
    for (int i = 0; i < values.size(); ++i) {
        const QString name = prefix + QString::number(i);
        names << QLatin1Char(':') + name;
        bound.insert(name, indexOf(values[i]));
    }
    return names.join(QStringLiteral(", "));
}

const QString s_itemSql = QStringLiteral("SELECT TYPEID AS PARAMTYPEID, ITEMVALUE, ITEMINDEX, ITEMNAME, ITEMDESC, "
                                         "APPLICATIONVERSIONID FROM &shema.V_ITEM "
                                         "WHERE TYPEID = :PARAMTYPEID AND APPLICATIONVERSIONID = :APPVERID");
// Kept apart from the SELECT because the limit conditions have to go between the WHERE clause and
// the ordering.
const QString s_orderSql = QStringLiteral(" &ORDER &FIELD");

} // namespace

TfmSelectItemVal::TfmSelectItemVal(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TParamPicker(AOwner, Schema, Session)
{
    setObjectName(QStringLiteral("fmSelectItemVal"));
    // The limits are added when the picker shows; the schema is bound at creation.
    qList->setSql(s_itemSql + s_orderSql);
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), QStringLiteral("ITEMINDEX"));
    AddColumn(QStringLiteral("ITEMINDEX"), QStringLiteral("#"), 30);
    AddColumn(QStringLiteral("ITEMNAME"), QStringLiteral("Znachenie"), 150);
    AddColumn(QStringLiteral("ITEMDESC"), QStringLiteral("Opisanie"), 338);
}

TfmSelectItemVal::~TfmSelectItemVal() = default;

bool TfmSelectItemVal::Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 ParamTypeID,
                              qint32 VersionID, const QString &Caption, const QString &Current,
                              const TRecMinMaxVar &Limits, QString &Name, QString &Index)
{
    std::unique_ptr<TfmSelectItemVal> picker(CreateForm<TfmSelectItemVal>(Owner, Schema, Session));
    // The inputs must be set before exec, since FormShow reads them when the dialog appears.
    picker->ParamTypeID = ParamTypeID;
    picker->ApplicationVersionID = VersionID;
    picker->CurrentValue = Current;
    picker->Limits = Limits;
    picker->KeepFormCaption();
    picker->setWindowTitle(Caption);
    // An item without an index yields an empty text and counts as no choice, so Name and Index
    // stay as the caller had them.
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted || picker->ItemIndex().isEmpty())
        return false;
    Name = picker->ItemName();
    Index = picker->ItemIndex();
    return true;
}

void TfmSelectItemVal::PrepareList()
{
    QVariantMap bound{{QStringLiteral("PARAMTYPEID"), ParamTypeID},
                      {QStringLiteral("APPVERID"), ApplicationVersionID}};
    QString sql = s_itemSql;
    // A null limit adds no condition. With Min 2, Max 9 and ExceptValues holding 5, the text gains
    // ITEMINDEX >= :MININDEX, ITEMINDEX <= :MAXINDEX and ITEMINDEX NOT IN (:EXC0), all joined by
    // AND.
    if (!Limits.Min.isNull()) {
        sql += QStringLiteral(" AND ITEMINDEX >= :MININDEX");
        bound.insert(QStringLiteral("MININDEX"), indexOf(Limits.Min));
    }
    if (!Limits.Max.isNull()) {
        sql += QStringLiteral(" AND ITEMINDEX <= :MAXINDEX");
        bound.insert(QStringLiteral("MAXINDEX"), indexOf(Limits.Max));
    }
    // Empty lists are skipped, as an IN with empty brackets is not valid SQL.
    if (!Limits.ExceptValues.isEmpty())
        sql += QStringLiteral(" AND ITEMINDEX NOT IN (%1)").arg(listParams(QStringLiteral("EXC"), Limits.ExceptValues, bound));
    if (!Limits.AcceptValues.isEmpty())
        sql += QStringLiteral(" AND ITEMINDEX IN (%1)").arg(listParams(QStringLiteral("ACC"), Limits.AcceptValues, bound));
    sql += s_orderSql;
    // The limits have all been converted by now, so a bad one throws before the query is touched.
    // Closing matters too: OpenList leaves an active query alone and would show the old rows.
    qList->close();
    qList->setSql(sql);
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        qList->setParamValue(it.key(), it.value());
}

void TfmSelectItemVal::FormShow()
{
    TParamPicker::FormShow();
    // Has to come before OpenList, which runs whatever text the query holds.
    PrepareList();
    if (OpenList() && !CurrentValue.isEmpty())
        qList->locate(QStringLiteral("ITEMNAME"), CurrentValue);
}

bool TfmSelectItemVal::TakeResult()
{
    // OK is not disabled here for an empty list; this check is what keeps the picker open then.
    if (!HasRecords())
        return false;
    m_itemName = qList->value(QStringLiteral("ITEMNAME")).toString();
    m_itemIndex = qList->value(QStringLiteral("ITEMINDEX")).toString();
    return true;
}

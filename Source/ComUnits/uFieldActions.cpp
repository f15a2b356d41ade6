#include "uFieldActions.h"

quint16 FieldActionsToWord(TFieldActions actions)
{
    if (actions.testFlag(TFieldAction::faNone))
        return 0;
    quint16 word = 0;
    if (actions.testFlag(TFieldAction::faSqlFiltered))
        word |= FieldTagSqlFiltered;
    if (actions.testFlag(TFieldAction::faSorted))
        word |= FieldTagSorted;
    if (actions.testFlag(TFieldAction::faSearhed))
        word |= FieldTagSearhed;
    return word;
}

TFieldActions WordToFieldActions(quint16 tag)
{
    TFieldActions actions;
    if ((tag & FieldTagSqlFiltered) == FieldTagSqlFiltered)
        actions |= TFieldAction::faSqlFiltered;
    if ((tag & FieldTagSorted) == FieldTagSorted)
        actions |= TFieldAction::faSorted;
    if ((tag & FieldTagSearhed) == FieldTagSearhed)
        actions |= TFieldAction::faSearhed;
    return actions;
}

const QList<db::FieldType> cstFSSFieldTypes = {
    db::FieldType::String, db::FieldType::Integer, db::FieldType::LargeInt, db::FieldType::Float,
    db::FieldType::Boolean, db::FieldType::Date, db::FieldType::Time, db::FieldType::DateTime,
    db::FieldType::Blob, db::FieldType::Memo};

bool IsFSSFieldType(db::FieldType type)
{
    return cstFSSFieldTypes.contains(type);
}

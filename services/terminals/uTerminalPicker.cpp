#include "uTerminalPicker.h"

#include "uOraQuery.h"
#include "uTranslationModule.h"

TTerminalPicker::TTerminalPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &KeyField,
                                 const QVariant &Key, int DetailDelayMs)
    : TListPicker(AOwner, Schema, Session,
                  {"Spisok", "actShowAdditionalInfo", TranslatedOrSame(QStringLiteral("Дополнительная информация")),
                   DetailDelayMs})
    , m_keyField(KeyField)
    , m_key(Key)
{
}

TTerminalPicker::~TTerminalPicker() = default;

void TTerminalPicker::InitForm()
{
    TListPicker::InitForm();
    qList->open();
    SetCurrentQuery(qList);
    if (!m_key.isNull())
        qList->locate(m_keyField, m_key);
    UpdateOk();
}

QVariant TTerminalPicker::CurrentKey() const
{
    return qList->value(m_keyField);
}

#pragma once

// The model picker and the point-of-sale picker: the services' list picker whose list
// opens with the dialog, positioned on the given key.

#include "uListPicker.h"

class TTerminalPicker : public TListPicker
{
    Q_OBJECT
public:
    TTerminalPicker(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &KeyField,
                    const QVariant &Key, int DetailDelayMs);
    ~TTerminalPicker() override;

    QVariant CurrentKey() const;

protected:
    void InitForm() override;

private:
    QString m_keyField;
    QVariant m_key;
};

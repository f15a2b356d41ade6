#pragma once

// The terminal-model picker of the terminal editor.

#include "uTerminalPicker.h"

class TfmTerminalType : public TTerminalPicker
{
    Q_OBJECT
public:
    TfmTerminalType(QWidget *AOwner, const QString &Schema, db::Session *Session, int ModelId);

    // The chosen model, or ModelId when the picker was cancelled.
    static int Choose(QWidget *Owner, const QString &Schema, db::Session *Session, int ModelId);

protected:
    QString DetailText() const override;
};

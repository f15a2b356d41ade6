#pragma once

// The point-of-sale picker of the terminal editor: every point of sale, active or not.

#include "uTerminalPicker.h"

class TfrmTerminalPos : public TTerminalPicker
{
    Q_OBJECT
public:
    TfrmTerminalPos(QWidget *AOwner, const QString &Schema, db::Session *Session, int PosId);

    // True and the chosen point in PosId when the operator accepted.
    static bool Choose(QWidget *Owner, const QString &Schema, db::Session *Session, int &PosId);

protected:
    QString DetailText() const override;
};

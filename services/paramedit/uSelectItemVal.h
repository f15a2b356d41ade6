#pragma once

// Chooses the value of an enumeration parameter among the items of its type in one
// application version that the parameter's limits allow. The caller sets the inputs
// before showing it; the results are the item's name (what the editors show) and its
// index as text (what is stored).

#include "uKivBaseUnit.h"
#include "uParamPicker.h"

class TfmSelectItemVal : public TParamPicker
{
    Q_OBJECT
public:
    TfmSelectItemVal(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectItemVal() override;

    qint32 ParamTypeID = 0;
    qint32 ApplicationVersionID = 0;
    QString CurrentValue;
    // Indexes at least Min and at most Max (each when not null), not among ExceptValues,
    // and among AcceptValues when that list is not empty.
    TRecMinMaxVar Limits;

    QString ItemName() const { return m_itemName; }
    QString ItemIndex() const { return m_itemIndex; }

    // Shows a picker with the given inputs; true with Name and Index set on a choice.
    static bool Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 ParamTypeID,
                       qint32 VersionID, const QString &Caption, const QString &Current,
                       const TRecMinMaxVar &Limits, QString &Name, QString &Index);

protected:
    void FormShow() override;
    bool TakeResult() override;

private:
    void PrepareList();

    QString m_itemName;
    QString m_itemIndex;
};

#include "uConfigPicker.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"

TConfigPicker::TConfigPicker(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TListPicker(AOwner, Schema, Session,
                  {"Navigatsija", "acViewBasement", QStringLiteral("Dopolnitel'naja informatsija"), 500})
{
}

TConfigPicker::~TConfigPicker() = default;

void TConfigPicker::FormCreate()
{
    TListPicker::FormCreate();
    SetAplTranslation(true);
}

void TConfigPicker::FormShow()
{
    TListPicker::FormShow();
    qList->close();
    PrepareList();
    // A list text set here has its schema macro again.
    qList->setMacro(QStringLiteral("shema"), FormShema());
    qList->open();
    SetCurrentQuery(qList);
    const auto [field, value] = StartRecord();
    // A record that is not listed leaves the list on its first row.
    if (!field.isEmpty() && !value.isNull() && !qList->locate(field, value))
        qList->first();
    UpdateOk();
    grdList->setFocus();
}

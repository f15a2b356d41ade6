#pragma once

#include "uResourceTable.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// Report captions, column titles, formats and legends, in Russian until
// IniResString turns them into the user's report language.

extern QString rrstrMonth01;
extern QString rrstrMonth02;
extern QString rrstrMonth03;
extern QString rrstrMonth04;
extern QString rrstrMonth05;
extern QString rrstrMonth06;
extern QString rrstrMonth07;
extern QString rrstrMonth08;
extern QString rrstrMonth09;
extern QString rrstrMonth10;
extern QString rrstrMonth11;
extern QString rrstrMonth12;
extern QString rrstrClient;
extern QString rrstrClientNum;
extern QString rrstrTitle;
extern QString rrstrOKPO;
extern QString rrstr_fmt_Period;
extern QString rrstr_fmt_DateFrom;
extern QString rrstr_fmt_ValuesSigns;
extern QString rrstr_fmt_Columns;
extern QString rrstr_act_Change;
extern QString rrstr_FromPeriod;
extern QString rrstr_smb_Client;
extern QString rrstr_stt_Replenished;
extern QString rrstr_stt_ChargedOff;
extern QString rrstr_stt_Spent;

// "Столбцы" and the names, each in double quotes, joined by ", ".
QString repGetCaptionColumnList(const QStringList &names);
// The legend of value signs: the quoted names, then the meaning of "+" and of "-".
QString repGetSymbolValuesSigns(const QStringList &names, const QString &plusText,
                                const QString &minusText);

namespace uComRepResources {
// Every text of this unit by name.
ResourceTable table();
} // namespace uComRepResources

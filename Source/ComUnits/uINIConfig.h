#pragma once

// The workstation's shared settings file "Settings.ini" in the program folder: report
// folders and copy counts per document kind, invoice and report options, common
// folders, e-mail options and debug switches, one Get/Set pair per key.

#include <QtCore/QString>

#include <array>

namespace rtl {
class IniFile;
}

enum TBGLType {
    tFactura,
    tNakl,
    tAccount,
    tAgent,
    tDecAgent,
    tInvoiceUkr,
    tKazakhInvoice,
    tBashInvoice,
    tPrepInvoice,
    tAcceptanceRep
};

enum TDefRepPeriod { drpOldMonth, drpCurMonth };
enum TAmntRepName { arnConsent, arnAmntName };
enum TFactDocDsgn1 { fdd1Content, fdd1String, fdd1OrderList };

constexpr TDefRepPeriod dfltDefRepPeriod = drpOldMonth;
constexpr TAmntRepName dfltAmntRepName = arnConsent;
constexpr TFactDocDsgn1 dfltFactDocDsgn1 = fdd1Content;

// The section of each document kind, in TBGLType order.
extern const std::array<const char *, 10> BGLKeys;

// The unit's ini file, opened on first use; nullptr when it could not be opened.
rtl::IniFile *GetIniFile();
// Creates the folder with all missing parents; False on any error.
bool _CreateDir(const QString &dir);
// The temporary folder, and a new unique file "rep..." created in it.
QString GetTempDir();
QString GetTempFile();

// Report folder and copies per document kind.
QString GetBGLAutoSaveFolder(TBGLType kind);
void SetBGLAutoSaveFolder(TBGLType kind, const QString &value);
int GetBGLNumCopies(TBGLType kind);
void SetBGLNumCopies(TBGLType kind, int value);

QString GetAtSvFolder_Fact();
QString GetAtSvFolder_Nakl();
QString GetAtSvFolder_Account();
QString GetAtSvFolder_Agent();
QString GetAtSvFolder_DecAgent();
QString GetAtSvFolder_InvoiceUkr();
QString GetAtSvFolder_InvoiceKaz();
QString GetAtSvFolder_KazakhInvoice();
QString GetAtSvFolder_BashInvoice();
QString GetAtSvFolder_PrepInvoice();
QString GetAtSvFolder_AcceptanceRep();
void SetAtSvFolder_Fact(const QString &value);
void SetAtSvFolder_Nakl(const QString &value);
void SetAtSvFolder_Account(const QString &value);
void SetAtSvFolder_Agent(const QString &value);
void SetAtSvFolder_DecAgent(const QString &value);
void SetAtSvFolder_InvoiceUkr(const QString &value);
void SetAtSvFolder_InvoiceKaz(const QString &value);
void SetAtSvFolder_KazakhInvoice(const QString &value);
void SetAtSvFolder_BashInvoice(const QString &value);
void SetAtSvFolder_PrepInvoice(const QString &value);
void SetAtSvFolder_AcceptanceRep(const QString &value);

int GetNumCopies_Fact();
int GetNumCopies_Nakl();
int GetNumCopies_Account();
int GetNumCopies_Agent();
int GetNumCopies_DecAgent();
int GetNumCopies_InvoiceUkr();
int GetNumCopies_InvoiceKaz();
int GetNumCopies_BashInvoice();
int GetNumCopies_PrepInvoice();
int GetNumCopies_AcceptanceRep();
void SetNumCopies_Fact(int value);
void SetNumCopies_Nakl(int value);
void SetNumCopies_Account(int value);
void SetNumCopies_Agent(int value);
void SetNumCopies_DecAgent(int value);
void SetNumCopies_InvoiceUkr(int value);
void SetNumCopies_InvoiceKaz(int value);
void SetNumCopies_BashInvoice(int value);
void SetNumCopies_PrepInvoice(int value);
void SetNumCopies_AcceptanceRep(int value);

// FACT_AUTOSAVE
bool GetUseDate();
void SetUseDate(bool value);
bool GetAddNameToPath();
void SetAddNameToPath(bool value);
TAmntRepName GetAmntRepName();
void SetAmntRepName(TAmntRepName value);

// FACT_SETTINGS
int GetSvFolderOfClntName();
void SetSvFolderOfClntName(int value);
bool GetShowPosAddress();
void SetShowPosAddress(bool value);
bool GetBGLPrintDogovorNum();
void SetBGLPrintDogovorNum(bool value);
bool GetBGLPrintNumPact();
void SetBGLPrintNumPact(bool value);
bool GetBGLSplitGoods();
void SetBGLSplitGoods(bool value);
bool GetBGLUseOtherClientForBuyer();
void SetBGLUseOtherClientForBuyer(bool value);
bool GetBGLShowHolder();
void SetBGLShowHolder(bool value);
bool GetUseSuffics();
void SetUseSuffics(bool value);
bool GetUsePrefix();
void SetUsePrefix(bool value);
bool GetPaymentOnlyToEnd();
void SetPaymentOnlyToEnd(bool value);
TFactDocDsgn1 GetUseRemark();
void SetUseRemark(TFactDocDsgn1 value);
QString GetFieldVal();
void SetFieldVal(const QString &value);
QString GetSufficsStr();
void SetSufficsStr(const QString &value);
QString GetPrefixStr();
void SetPrefixStr(const QString &value);
QString GetNaklGoodsReleasorTitle();
void SetNaklGoodsReleasorTitle(const QString &value);
QString GetNaklGoodsReleasorName();
void SetNaklGoodsReleasorName(const QString &value);
QString GetNaklGoodsResolverTitle();
void SetNaklGoodsResolverTitle(const QString &value);
QString GetNaklGoodsResolverName();
void SetNaklGoodsResolverName(const QString &value);
QString GetPlaceCounting();
void SetPlaceCounting(const QString &value);
QString GetSuffDivider();
void SetSuffDivider(const QString &value);
QString GetPrefDivider();
void SetPrefDivider(const QString &value);
int GetPrecision();
void SetPrecision(int value);

// COM_SETTINGS
QString GetComAutoSaveFolder();
void SetComAutoSaveFolder(const QString &value);
QString GetRepTemplateFolder();
void SetRepTemplateFolder(const QString &value);
QString GetLoadFolder();
void SetLoadFolder(const QString &value);
QString GetUnLoadFolder();
void SetUnLoadFolder(const QString &value);
TDefRepPeriod GetDefRepPeriod();
void SetDefRepPeriod(TDefRepPeriod value);
bool getStoreSelect();
void setStoreSelect(bool value);
bool getOnlyOwnClients();
void setOnlyOwnClients(bool value);
bool getUseNameForReport();
void setUseNameForReport(bool value);
bool getCurrDayLastChange();
void setCurrDayLastChange(bool value);

// TRACEOPTS_SETTINGS
bool getApplySettings_TraceOpts();
void setApplySettings_TraceOpts(bool value);
bool getLastPeriod_TraceOpts();
void setLastPeriod_TraceOpts(bool value);
bool getCan_TraceOpts();

// E-MAIL
bool GetRecyClearEmlOptions();
void SetRecyClearEmlOptions(bool value);
bool GetToPackEmlOptions();
void SetToPackEmlOptions(bool value);
int GetSendErrorTimeOutOptions();
void SetSendErrorTimeOutOptions(int value);
int GetSendErrorCountOptions();
void SetSendErrorCountOptions(int value);
QString GetSendRepFolder();
void SetSendRepFolder(const QString &value);
QString GetSMTPServer();
void SetSMTPServer(const QString &value);
QString GetSMTPUser();
void SetSMTPUser(const QString &value);
QString GetEMailFrom();
void SetEMailFrom(const QString &value);
QString GetEMailCopy();
void SetEMailCopy(const QString &value);
QString GetEMailSubjectOfLetter();
void SetEMailSubjectOfLetter(const QString &value);
int GetSMTPPort();
void SetSMTPPort(int value);
bool GetSMTPISPassword();
void SetSMTPISPassword(bool value);
bool GetSMTPISMD5();
void SetSMTPISMD5(bool value);
// The password is never stored in the clear: the setter keeps a salted PBKDF2-SHA256
// digest, and the getter returns that stored form (empty when none was set).
QString GetSMTPPassword();
void SetSMTPPassword(const QString &value);
QString GetEMailTextLetter();
void SetEMailTextLetter(const QString &value);

// PC_INVOICE_SETTINGS
TFactDocDsgn1 GetPCUseRemark();
void SetPCUseRemark(TFactDocDsgn1 value);
QString GetPCPaymentOrderString();
void SetPCPaymentOrderString(const QString &value);
bool GetPCPaymentOnlyToEnd();
void SetPCPaymentOnlyToEnd(bool value);

#include "uINIConfig.h"

#include "inifile.h"
#include "systemfolders.h"
#include "smtpsecret_p.h"
#include "uComExceptions.h"
#include "uComFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <memory>

const std::array<const char *, 10> BGLKeys = {
    "FACT_AUTOSAVE",        "NAKL_AUTOSAVE",         "ACCOUNT_AUTOSAVE",       "AGENT_AUTOSAVE",
    "DECAGENT_AUTOSAVE",    "INVOICEUKR_AUTOSAVE",   "KAZAKHINVOICE_AUTOSAVE", "BASHINVOICE_AUTOSAVE",
    "PREPINVOICE_AUTOSAVE", "ACCEPTANCEREP_AUTOSAVE"};

namespace {

const QString FactSettings = QStringLiteral("FACT_SETTINGS");
const QString ComSettings = QStringLiteral("COM_SETTINGS");
const QString TraceOpts = QStringLiteral("TRACEOPTS_SETTINGS");
const QString EMail = QStringLiteral("E-MAIL");
const QString PcInvoice = QStringLiteral("PC_INVOICE_SETTINGS");
const QString Tab = QStringLiteral("\t");
constexpr int HighestStoredMember = 7;

QString section(TBGLType kind)
{
    return QString::fromLatin1(BGLKeys.at(std::size_t(kind)));
}

QString programFolder()
{
    const QString folder = win::programFolder();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString readString(const QString &sect, const QString &key, const QString &def)
{
    rtl::IniFile *ini = GetIniFile();
    return ini ? ini->readString(sect, key, def) : def;
}

int readInteger(const QString &sect, const QString &key, int def)
{
    rtl::IniFile *ini = GetIniFile();
    return ini ? ini->readInteger(sect, key, def) : def;
}

bool readBool(const QString &sect, const QString &key, bool def)
{
    rtl::IniFile *ini = GetIniFile();
    return ini ? ini->readBool(sect, key, def) : def;
}

void writeString(const QString &sect, const QString &key, const QString &value)
{
    if (rtl::IniFile *ini = GetIniFile())
        ini->writeString(sect, key, value);
}

void writeInteger(const QString &sect, const QString &key, int value)
{
    if (rtl::IniFile *ini = GetIniFile())
        ini->writeInteger(sect, key, value);
}

void writeBool(const QString &sect, const QString &key, bool value)
{
    if (rtl::IniFile *ini = GetIniFile())
        ini->writeBool(sect, key, value);
}

// A folder getter: the stored value (or the default), its folder created.
QString readFolder(const QString &sect, const QString &key, const QString &def, bool addSlash)
{
    QString folder = readString(sect, key, def);
    if (addSlash)
        folder = withSlash(folder);
    _CreateDir(folder);
    return folder;
}

// A folder setter: an empty value means the user's home folder.
void writeFolder(const QString &sect, const QString &key, const QString &value)
{
    QString folder = value.trimmed();
    if (folder.isEmpty())
        folder = QDir::homePath();
    folder = withSlash(folder);
    writeString(sect, key, folder);
    _CreateDir(folder);
}

// An enumeration stored as its ordinal; anything outside Allowed reads as the default.
template<typename Enum>
Enum readEnum(const QString &sect, const QString &key, Enum def, std::initializer_list<Enum> allowed)
{
    const int value = readInteger(sect, key, int(def));
    if (value < 0 || value > HighestStoredMember)
        return def;
    for (Enum member : allowed) {
        if (int(member) == value)
            return member;
    }
    return def;
}

QString readDivider(const QString &key)
{
    const QString value = readString(FactSettings, key, QStringLiteral("-"));
    return value == Tab ? QString() : value;
}

void writeDivider(const QString &key, const QString &value)
{
    writeString(FactSettings, key, value.trimmed().isEmpty() ? Tab : value);
}

// The key that encrypts the SMTP password: beside the settings, readable by its owner only.
QString smtpKeyFile()
{
    return QFileInfo(GetIniFile()->fileName()).absolutePath() + QStringLiteral("/Settings.key");
}

// An ini value is one line: line breaks (and the backslash that escapes them) are written
// as \r, \n and \\. Any other backslash reads as it stands.
QString escapedLines(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString unescapedLines(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (text.at(i) == u'\\' && (next == u'\\' || next == u'r' || next == u'n')) {
            out += next == u'r' ? QChar(u'\r') : next == u'n' ? QChar(u'\n') : next;
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

} // namespace

rtl::IniFile *GetIniFile()
{
    static std::unique_ptr<rtl::IniFile> ini = [] {
        return std::make_unique<rtl::IniFile>(QDir(programFolder()).filePath(QStringLiteral("Settings.ini")));
    }();
    return ini.get();
}

bool _CreateDir(const QString &dir)
{
    return !dir.isEmpty() && QDir().mkpath(dir);
}

QString GetTempDir()
{
    const QString folder = win::tempFolder();
    if (folder.isEmpty() || !QDir(folder).exists())
        throw Exception(QStringLiteral("uINIConfig.GetTempDir: the temporary folder \"%1\" does not exist")
                            .arg(folder));
    return folder;
}

QString GetTempFile()
{
    QTemporaryFile file(QDir(GetTempDir()).filePath(QStringLiteral("repXXXXXX.tmp")));
    file.setAutoRemove(false);
    if (!file.open())
        throw Exception(QStringLiteral("uINIConfig.GetTempFile: %1").arg(file.errorString()));
    return file.fileName();
}

QString GetBGLAutoSaveFolder(TBGLType kind)
{
    return readFolder(section(kind), QStringLiteral("Path"), programFolder() + QStringLiteral("/Reports"), true);
}

void SetBGLAutoSaveFolder(TBGLType kind, const QString &value)
{
    writeFolder(section(kind), QStringLiteral("Path"), value);
}

int GetBGLNumCopies(TBGLType kind)
{
    return readInteger(section(kind), QStringLiteral("NumCopies"), 1);
}

void SetBGLNumCopies(TBGLType kind, int value)
{
    writeInteger(section(kind), QStringLiteral("NumCopies"), value);
}

QString GetAtSvFolder_Fact() { return GetBGLAutoSaveFolder(tFactura); }
QString GetAtSvFolder_Nakl() { return GetBGLAutoSaveFolder(tNakl); }
QString GetAtSvFolder_Account() { return GetBGLAutoSaveFolder(tAccount); }
QString GetAtSvFolder_Agent() { return GetBGLAutoSaveFolder(tAgent); }
QString GetAtSvFolder_DecAgent() { return GetBGLAutoSaveFolder(tDecAgent); }
QString GetAtSvFolder_InvoiceUkr() { return GetBGLAutoSaveFolder(tInvoiceUkr); }
QString GetAtSvFolder_InvoiceKaz() { return GetBGLAutoSaveFolder(tKazakhInvoice); }
QString GetAtSvFolder_KazakhInvoice() { return GetBGLAutoSaveFolder(tKazakhInvoice); }
QString GetAtSvFolder_BashInvoice() { return GetBGLAutoSaveFolder(tBashInvoice); }
QString GetAtSvFolder_PrepInvoice() { return GetBGLAutoSaveFolder(tPrepInvoice); }
QString GetAtSvFolder_AcceptanceRep() { return GetBGLAutoSaveFolder(tAcceptanceRep); }
void SetAtSvFolder_Fact(const QString &value) { SetBGLAutoSaveFolder(tFactura, value); }
void SetAtSvFolder_Nakl(const QString &value) { SetBGLAutoSaveFolder(tNakl, value); }
void SetAtSvFolder_Account(const QString &value) { SetBGLAutoSaveFolder(tAccount, value); }
void SetAtSvFolder_Agent(const QString &value) { SetBGLAutoSaveFolder(tAgent, value); }
void SetAtSvFolder_DecAgent(const QString &value) { SetBGLAutoSaveFolder(tDecAgent, value); }
void SetAtSvFolder_InvoiceUkr(const QString &value) { SetBGLAutoSaveFolder(tInvoiceUkr, value); }
void SetAtSvFolder_InvoiceKaz(const QString &value) { SetBGLAutoSaveFolder(tKazakhInvoice, value); }
void SetAtSvFolder_KazakhInvoice(const QString &value) { SetBGLAutoSaveFolder(tKazakhInvoice, value); }
void SetAtSvFolder_BashInvoice(const QString &value) { SetBGLAutoSaveFolder(tBashInvoice, value); }
void SetAtSvFolder_PrepInvoice(const QString &value) { SetBGLAutoSaveFolder(tPrepInvoice, value); }
void SetAtSvFolder_AcceptanceRep(const QString &value) { SetBGLAutoSaveFolder(tAcceptanceRep, value); }

int GetNumCopies_Fact() { return GetBGLNumCopies(tFactura); }
int GetNumCopies_Nakl() { return GetBGLNumCopies(tNakl); }
int GetNumCopies_Account() { return GetBGLNumCopies(tAccount); }
int GetNumCopies_Agent() { return GetBGLNumCopies(tAgent); }
int GetNumCopies_DecAgent() { return GetBGLNumCopies(tDecAgent); }
int GetNumCopies_InvoiceUkr() { return GetBGLNumCopies(tInvoiceUkr); }
int GetNumCopies_InvoiceKaz() { return GetBGLNumCopies(tKazakhInvoice); }
int GetNumCopies_BashInvoice() { return GetBGLNumCopies(tBashInvoice); }
int GetNumCopies_PrepInvoice() { return GetBGLNumCopies(tPrepInvoice); }
int GetNumCopies_AcceptanceRep() { return GetBGLNumCopies(tAcceptanceRep); }
void SetNumCopies_Fact(int value) { SetBGLNumCopies(tFactura, value); }
void SetNumCopies_Nakl(int value) { SetBGLNumCopies(tNakl, value); }
void SetNumCopies_Account(int value) { SetBGLNumCopies(tAccount, value); }
void SetNumCopies_Agent(int value) { SetBGLNumCopies(tAgent, value); }
void SetNumCopies_DecAgent(int value) { SetBGLNumCopies(tDecAgent, value); }
void SetNumCopies_InvoiceUkr(int value) { SetBGLNumCopies(tInvoiceUkr, value); }
void SetNumCopies_InvoiceKaz(int value) { SetBGLNumCopies(tKazakhInvoice, value); }
void SetNumCopies_BashInvoice(int value) { SetBGLNumCopies(tBashInvoice, value); }
void SetNumCopies_PrepInvoice(int value) { SetBGLNumCopies(tPrepInvoice, value); }
void SetNumCopies_AcceptanceRep(int value) { SetBGLNumCopies(tAcceptanceRep, value); }

namespace {
const QString FactAutoSave = QStringLiteral("FACT_AUTOSAVE");
}

bool GetUseDate() { return readBool(FactAutoSave, QStringLiteral("UseData"), true); }
void SetUseDate(bool value) { writeBool(FactAutoSave, QStringLiteral("UseData"), value); }
bool GetAddNameToPath() { return readBool(FactAutoSave, QStringLiteral("AddNameToPath"), false); }
void SetAddNameToPath(bool value) { writeBool(FactAutoSave, QStringLiteral("AddNameToPath"), value); }
TAmntRepName GetAmntRepName()
{
    return readEnum(FactAutoSave, QStringLiteral("AmntRepName"), dfltAmntRepName, {arnConsent, arnAmntName});
}
void SetAmntRepName(TAmntRepName value) { writeInteger(FactAutoSave, QStringLiteral("AmntRepName"), value); }

int GetSvFolderOfClntName() { return readInteger(FactSettings, QStringLiteral("DivideClient"), 0); }
void SetSvFolderOfClntName(int value) { writeInteger(FactSettings, QStringLiteral("DivideClient"), value); }

bool GetShowPosAddress() { return readBool(FactSettings, QStringLiteral("ShowPosAddress"), false); }
void SetShowPosAddress(bool value) { writeBool(FactSettings, QStringLiteral("ShowPosAddress"), value); }
bool GetBGLPrintDogovorNum() { return readBool(FactSettings, QStringLiteral("PrintDogovorNumber"), false); }
void SetBGLPrintDogovorNum(bool value) { writeBool(FactSettings, QStringLiteral("PrintDogovorNumber"), value); }
bool GetBGLPrintNumPact() { return readBool(FactSettings, QStringLiteral("PrintNumberPact"), false); }
void SetBGLPrintNumPact(bool value) { writeBool(FactSettings, QStringLiteral("PrintNumberPact"), value); }
bool GetBGLSplitGoods() { return readBool(FactSettings, QStringLiteral("SplitGoods"), false); }
void SetBGLSplitGoods(bool value) { writeBool(FactSettings, QStringLiteral("SplitGoods"), value); }
bool GetBGLUseOtherClientForBuyer() { return readBool(FactSettings, QStringLiteral("UseOtherClientForBuyer"), false); }
void SetBGLUseOtherClientForBuyer(bool value) { writeBool(FactSettings, QStringLiteral("UseOtherClientForBuyer"), value); }
bool GetBGLShowHolder() { return readBool(FactSettings, QStringLiteral("ShowHolder"), false); }
void SetBGLShowHolder(bool value) { writeBool(FactSettings, QStringLiteral("ShowHolder"), value); }
bool GetUseSuffics() { return readBool(FactSettings, QStringLiteral("UseSuffics"), false); }
void SetUseSuffics(bool value) { writeBool(FactSettings, QStringLiteral("UseSuffics"), value); }
bool GetUsePrefix() { return readBool(FactSettings, QStringLiteral("UsePrefix"), false); }
void SetUsePrefix(bool value) { writeBool(FactSettings, QStringLiteral("UsePrefix"), value); }
bool GetPaymentOnlyToEnd() { return readBool(FactSettings, QStringLiteral("cnfPaymentOnlyToEnd"), false); }
void SetPaymentOnlyToEnd(bool value) { writeBool(FactSettings, QStringLiteral("cnfPaymentOnlyToEnd"), value); }
TFactDocDsgn1 GetUseRemark()
{
    return readEnum(FactSettings, QStringLiteral("AskUseRemark"), dfltFactDocDsgn1,
                    {fdd1Content, fdd1String, fdd1OrderList});
}
void SetUseRemark(TFactDocDsgn1 value) { writeInteger(FactSettings, QStringLiteral("AskUseRemark"), value); }
QString GetFieldVal() { return readString(FactSettings, QStringLiteral("FieldVal"), {}); }
void SetFieldVal(const QString &value) { writeString(FactSettings, QStringLiteral("FieldVal"), value); }
QString GetSufficsStr() { return readString(FactSettings, QStringLiteral("Suffics"), {}); }
void SetSufficsStr(const QString &value) { writeString(FactSettings, QStringLiteral("Suffics"), value); }
QString GetPrefixStr() { return readString(FactSettings, QStringLiteral("Prefix"), {}); }
void SetPrefixStr(const QString &value) { writeString(FactSettings, QStringLiteral("Prefix"), value); }
QString GetNaklGoodsReleasorTitle() { return readString(FactSettings, QStringLiteral("NaklGoodsReleasorTitle"), {}); }
void SetNaklGoodsReleasorTitle(const QString &value) { writeString(FactSettings, QStringLiteral("NaklGoodsReleasorTitle"), value); }
QString GetNaklGoodsReleasorName() { return readString(FactSettings, QStringLiteral("NaklGoodsReleasorName"), {}); }
void SetNaklGoodsReleasorName(const QString &value) { writeString(FactSettings, QStringLiteral("NaklGoodsReleasorName"), value); }
QString GetNaklGoodsResolverTitle() { return readString(FactSettings, QStringLiteral("NaklGoodsResolverTitle"), {}); }
void SetNaklGoodsResolverTitle(const QString &value) { writeString(FactSettings, QStringLiteral("NaklGoodsResolverTitle"), value); }
QString GetNaklGoodsResolverName() { return readString(FactSettings, QStringLiteral("NaklGoodsResolverName"), {}); }
void SetNaklGoodsResolverName(const QString &value) { writeString(FactSettings, QStringLiteral("NaklGoodsResolverName"), value); }
QString GetPlaceCounting() { return readString(FactSettings, QStringLiteral("PlaceCounting"), {}); }
void SetPlaceCounting(const QString &value) { writeString(FactSettings, QStringLiteral("PlaceCounting"), value); }
QString GetSuffDivider() { return readDivider(QStringLiteral("SuffDivider")); }
void SetSuffDivider(const QString &value) { writeDivider(QStringLiteral("SuffDivider"), value); }
QString GetPrefDivider() { return readDivider(QStringLiteral("PrefDivider")); }
void SetPrefDivider(const QString &value) { writeDivider(QStringLiteral("PrefDivider"), value); }
int GetPrecision() { return readInteger(FactSettings, QStringLiteral("Precision"), 2); }
void SetPrecision(int value) { writeInteger(FactSettings, QStringLiteral("Precision"), value); }

QString GetComAutoSaveFolder()
{
    return readFolder(ComSettings, QStringLiteral("AutoSaveFolder"), GetBGLAutoSaveFolder(tFactura), false);
}
void SetComAutoSaveFolder(const QString &value) { writeFolder(ComSettings, QStringLiteral("AutoSaveFolder"), value); }
QString GetRepTemplateFolder()
{
    return readFolder(ComSettings, QStringLiteral("RepTmpltFldr"),
                      withSlash(programFolder()) + QStringLiteral("ReportTemplates/"), false);
}
void SetRepTemplateFolder(const QString &value) { writeFolder(ComSettings, QStringLiteral("RepTmpltFldr"), value); }
QString GetLoadFolder() { return readFolder(ComSettings, QStringLiteral("LoadFolder"), GetComAutoSaveFolder(), true); }
void SetLoadFolder(const QString &value) { writeFolder(ComSettings, QStringLiteral("LoadFolder"), value); }
QString GetUnLoadFolder() { return readFolder(ComSettings, QStringLiteral("UnLoadFolder"), GetComAutoSaveFolder(), true); }
void SetUnLoadFolder(const QString &value) { writeFolder(ComSettings, QStringLiteral("UnLoadFolder"), value); }
TDefRepPeriod GetDefRepPeriod()
{
    return readEnum(ComSettings, QStringLiteral("DefRepPeriod"), dfltDefRepPeriod, {drpOldMonth, drpCurMonth});
}
void SetDefRepPeriod(TDefRepPeriod value) { writeInteger(ComSettings, QStringLiteral("DefRepPeriod"), value); }
bool getStoreSelect() { return readBool(ComSettings, QStringLiteral("StoreSelect"), true); }
void setStoreSelect(bool value) { writeBool(ComSettings, QStringLiteral("StoreSelect"), value); }
bool getOnlyOwnClients() { return readBool(ComSettings, QStringLiteral("OnlyOwnClients"), false); }
void setOnlyOwnClients(bool value) { writeBool(ComSettings, QStringLiteral("OnlyOwnClients"), value); }
bool getUseNameForReport() { return readBool(ComSettings, QStringLiteral("UseLongNameForFirm"), true); }
void setUseNameForReport(bool value) { writeBool(ComSettings, QStringLiteral("UseLongNameForFirm"), value); }
bool getCurrDayLastChange() { return readBool(ComSettings, QStringLiteral("CurrDay"), false); }
void setCurrDayLastChange(bool value) { writeBool(ComSettings, QStringLiteral("CurrDay"), value); }

bool getApplySettings_TraceOpts() { return readBool(TraceOpts, QStringLiteral("Apply"), false); }
void setApplySettings_TraceOpts(bool value) { writeBool(TraceOpts, QStringLiteral("Apply"), value); }
bool getLastPeriod_TraceOpts() { return readBool(TraceOpts, QStringLiteral("LastPeriod"), false); }
void setLastPeriod_TraceOpts(bool value) { writeBool(TraceOpts, QStringLiteral("LastPeriod"), value); }
bool getCan_TraceOpts() { return readBool(TraceOpts, QStringLiteral("CAN"), false); }

bool GetRecyClearEmlOptions() { return readBool(EMail, QStringLiteral("RecyClear"), true); }
void SetRecyClearEmlOptions(bool value) { writeBool(EMail, QStringLiteral("RecyClear"), value); }
bool GetToPackEmlOptions() { return readBool(EMail, QStringLiteral("ToPack"), true); }
void SetToPackEmlOptions(bool value) { writeBool(EMail, QStringLiteral("ToPack"), value); }
int GetSendErrorTimeOutOptions() { return readInteger(EMail, QStringLiteral("SendErrorTimeOut"), 30); }
void SetSendErrorTimeOutOptions(int value) { writeInteger(EMail, QStringLiteral("SendErrorTimeOut"), value); }
int GetSendErrorCountOptions() { return readInteger(EMail, QStringLiteral("SendErrorCount"), 3); }
void SetSendErrorCountOptions(int value) { writeInteger(EMail, QStringLiteral("SendErrorCount"), value); }
QString GetSendRepFolder()
{
    return readFolder(EMail, QStringLiteral("SendRepFldr"), QDir::currentPath() + QStringLiteral("/Out"), true);
}
void SetSendRepFolder(const QString &value) { writeFolder(EMail, QStringLiteral("SendRepFldr"), value); }
QString GetSMTPServer() { return readString(EMail, QStringLiteral("Srv"), {}); }
void SetSMTPServer(const QString &value) { writeString(EMail, QStringLiteral("Srv"), value); }
QString GetSMTPUser() { return readString(EMail, QStringLiteral("Usr"), {}); }
void SetSMTPUser(const QString &value) { writeString(EMail, QStringLiteral("Usr"), value); }
QString GetEMailFrom() { return readString(EMail, QStringLiteral("From"), {}); }
void SetEMailFrom(const QString &value) { writeString(EMail, QStringLiteral("From"), value); }
QString GetEMailCopy() { return readString(EMail, QStringLiteral("Copy"), {}); }
void SetEMailCopy(const QString &value) { writeString(EMail, QStringLiteral("Copy"), value); }
QString GetEMailSubjectOfLetter() { return readString(EMail, QStringLiteral("Sbct"), {}); }
void SetEMailSubjectOfLetter(const QString &value) { writeString(EMail, QStringLiteral("Sbct"), value); }
int GetSMTPPort() { return readInteger(EMail, QStringLiteral("Port"), 0); }
void SetSMTPPort(int value) { writeInteger(EMail, QStringLiteral("Port"), value); }
bool GetSMTPISPassword() { return readBool(EMail, QStringLiteral("ISPswrd"), false); }
void SetSMTPISPassword(bool value) { writeBool(EMail, QStringLiteral("ISPswrd"), value); }
bool GetSMTPISMD5() { return readBool(EMail, QStringLiteral("MD5"), false); }
void SetSMTPISMD5(bool value) { writeBool(EMail, QStringLiteral("MD5"), value); }
QString GetSMTPPassword()
{
    const QString stored = readString(EMail, QStringLiteral("Wrd"), {});
    if (stored.isEmpty())
        return {};
    QString error;
    const QString password = smtpsecret::unseal(stored, smtpKeyFile(), &error);
    if (password.isEmpty())
        writeLog(QStringLiteral("uINIConfig.GetSMTPPassword: ") + error);
    return password;
}
void SetSMTPPassword(const QString &value)
{
    if (value.isEmpty()) {
        writeString(EMail, QStringLiteral("Wrd"), QString());
        return;
    }
    QString error;
    const QString sealed = smtpsecret::seal(value, smtpKeyFile(), &error);
    if (sealed.isEmpty()) {
        writeLog(QStringLiteral("uINIConfig.SetSMTPPassword: ") + error);
        return;
    }
    writeString(EMail, QStringLiteral("Wrd"), sealed);
}
QString GetEMailTextLetter() { return unescapedLines(readString(EMail, QStringLiteral("Txt"), {})); }
void SetEMailTextLetter(const QString &value)
{
    // The reader strips one pair of outer quotes, so blanks at either end survive.
    writeString(EMail, QStringLiteral("Txt"), QLatin1Char('"') + escapedLines(value) + QLatin1Char('"'));
}

TFactDocDsgn1 GetPCUseRemark()
{
    return readEnum(PcInvoice, QStringLiteral("TypeOfComment"), dfltFactDocDsgn1,
                    {fdd1Content, fdd1String, fdd1OrderList});
}
void SetPCUseRemark(TFactDocDsgn1 value) { writeInteger(PcInvoice, QStringLiteral("TypeOfComment"), value); }
QString GetPCPaymentOrderString() { return readString(PcInvoice, QStringLiteral("PaymentOrderString"), {}); }
void SetPCPaymentOrderString(const QString &value) { writeString(PcInvoice, QStringLiteral("PaymentOrderString"), value); }
bool GetPCPaymentOnlyToEnd() { return readBool(PcInvoice, QStringLiteral("PaymentOnlyToEnd"), false); }
void SetPCPaymentOnlyToEnd(bool value) { writeBool(PcInvoice, QStringLiteral("PaymentOnlyToEnd"), value); }

// The library's export table: every procedure the host, the framework and the common
// library bind by name. Each one binds the translation module first when it is given a
// session, checks its arguments and opens its dialog or window.

#include "GridDialogsExports.h"
#include "IProgress_001.h"
#include "ManagerIND_IMPL.h"
#include "PreviewUnit.h"
#include "UFileList.h"
#include "UFilterForm.h"
#include "UFindForm.h"
#include "UReportForm.h"
#include "USortForm.h"
#include "datetime.h"
#include "dialogs.h"
#include "gdexport.h"
#include "uAddNewSheme.h"
#include "uComExceptions.h"
#include "uDSSelected.h"
#include "uFrmGetPeriod.h"
#include "uFrmMessage.h"
#include "uFrmSelectDir.h"
#include "uGIFFrm.h"
#include "uGetCurrency.h"
#include "uGetDescription.h"
#include "uGifProgress.h"
#include "uGridDialogsCommon.h"
#include "uGridDialogsLib.h"
#include "uShowDataSetForm.h"
#include "uShowJPG.h"

#include "DBGridInterface.h"
#include "dataset.h"
#include "session.h"

#include <QtCore/QIODevice>

namespace {

constexpr int Russian = 25;
quintptr s_applicationHandle = 0;

QString fromPChar(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

TManagerInd *progressOf(QObject *AProgress)
{
    auto *progress = qobject_cast<TManagerInd *>(AProgress);
    if (!progress)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return progress;
}

QDateTime dayCount(double value)
{
    return value == 0 ? QDateTime() : rtl::fromDelphiDateTime(value);
}

} // namespace

// Progress and wait windows.

GD_EXPORT bool GetIProgressEx(IProgress_001 **AProgress, const QString &ACaption, const QString &AText, int AMax,
                              int AStep)
{
    *AProgress = CreateProgressWindow(ACaption, AText, AMax, AStep, true);
    return *AProgress != nullptr;
}

GD_EXPORT bool GetIProgress(IProgress_001 **AProgress, const QString &AText, int AMax)
{
    return GetIProgressEx(AProgress, gd::Ru(QStringLiteral("Загрузка")), AText, AMax, 1);
}

GD_EXPORT bool GetIProgress_1(IProgress_001 **AProgress, int, const QString &ACaption, const QString &AText, int AMax,
                              int AStep)
{
    *AProgress = CreateProgressWindow(ACaption, AText, AMax, AStep, false);
    return *AProgress != nullptr;
}

GD_EXPORT QObject *ShowProgressEx(const QString &ACaption, const QString &AText, int AMax, bool)
{
    return CreateProgressWindow(ACaption, AText, AMax, 1, true);
}

GD_EXPORT QObject *ShowProgress(const QString &AText, int AMax)
{
    return ShowProgressEx(gd::Ru(QStringLiteral("Загрузка")), AText, AMax, false);
}

GD_EXPORT bool SetProgress(QObject *AProgress, const QString &AText, int APosition)
{
    return AProgress && progressOf(AProgress)->SetProgress(AText, APosition);
}

GD_EXPORT bool SetProgressName(QObject *AProgress, const QString &AText)
{
    return AProgress && progressOf(AProgress)->SetProgressName(AText);
}

GD_EXPORT bool ResetProgress(QObject *AProgress, const QString &AText, int AMax)
{
    return AProgress && progressOf(AProgress)->ResetProgress(AText, AMax);
}

GD_EXPORT bool ResetProgressEx(QObject *AProgress, const QString &ACaption, const QString &AText, int AMax, int)
{
    return AProgress && progressOf(AProgress)->ResetProgressEx(ACaption, AText, AMax);
}

GD_EXPORT bool AdvanceProgress(QObject *AProgress, const QString &AText)
{
    return AProgress && progressOf(AProgress)->AdvanceProgress(AText);
}

GD_EXPORT void SetProgressCaption(QObject *AProgress, const QString &ACaption)
{
    if (AProgress)
        progressOf(AProgress)->SetProgressCaption(ACaption);
}

GD_EXPORT QWidget *ShowGIFEx(const QString &AText, int ATop, bool AProcessMessages)
{
    return gd::CreateGifWindow(AText, ATop, AProcessMessages);
}

GD_EXPORT QWidget *ShowGIF(const QString &AText)
{
    return gd::CreateGifWindow(AText, -1, true);
}

GD_EXPORT bool _GetIGifProgress(IGifProgress **AProgress, const QString &AText)
{
    auto *form = new TfrmGifProgress;
    form->SetText(AText);
    form->PlaceAt(-1);
    form->show();
    *AProgress = form;
    return true;
}

// Sort, find and filter.

GD_EXPORT void SortDBGrid(db::DataSet *ADataSet, const QString &ACaption, bool UseIni, int LangID)
{
    RunSortDialog(ADataSet, ACaption, false, UseIni, LangID);
}

GD_EXPORT void _SortDBGridBIni(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                               const QString &Schema, bool UseIni, int LangID)
{
    gd::BindSession(Schema, Session);
    RunSortDialog(ADataSet, ACaption, true, UseIni, LangID);
}

GD_EXPORT void _SortDBGridB(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session, const QString &Schema)
{
    _SortDBGridBIni(ADataSet, ACaption, Session, Schema, false, Russian);
}

GD_EXPORT void SortDBGridIni(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                             const QString &Schema, bool UseIni, int LangID)
{
    TGridDialogsLibrary::procedure<decltype(&_SortDBGridBIni)>("_SortDBGridBIni")(ADataSet, ACaption, Session, Schema,
                                                                                  UseIni, LangID);
}

GD_EXPORT void FindByDBGridEx(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, int *AFieldIndex,
                              bool UseIni, int LangID)
{
    RunFindDialog(ADataSet, AGrid, ACaption, false, UseIni, LangID, AFieldIndex);
}

GD_EXPORT void FindByDBGrid(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool UseIni, int LangID)
{
    RunFindDialog(ADataSet, AGrid, ACaption, false, UseIni, LangID, nullptr);
}

GD_EXPORT void _FindByDBGridExBIni(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption,
                                   db::Session *Session, const QString &Schema, int *AFieldIndex, bool UseIni,
                                   int LangID)
{
    gd::BindSession(Schema, Session);
    RunFindDialog(ADataSet, AGrid, ACaption, true, UseIni, LangID, AFieldIndex);
}

GD_EXPORT void _FindByDBGridBIni(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, db::Session *Session,
                                 const QString &Schema, bool UseIni, int LangID)
{
    gd::BindSession(Schema, Session);
    RunFindDialog(ADataSet, AGrid, ACaption, true, UseIni, LangID, nullptr);
}

GD_EXPORT void _FindByDBGridExB(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, db::Session *Session,
                                const QString &Schema, int *AFieldIndex)
{
    _FindByDBGridExBIni(ADataSet, AGrid, ACaption, Session, Schema, AFieldIndex, false, Russian);
}

GD_EXPORT void _FindByDBGridB(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, db::Session *Session,
                              const QString &Schema)
{
    _FindByDBGridBIni(ADataSet, AGrid, ACaption, Session, Schema, false, Russian);
}

GD_EXPORT void FindByDBGridExIni(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, db::Session *Session,
                                 const QString &Schema, int *AFieldIndex, bool UseIni, int LangID)
{
    TGridDialogsLibrary::procedure<decltype(&_FindByDBGridExBIni)>("_FindByDBGridExBIni")(
        ADataSet, AGrid, ACaption, Session, Schema, AFieldIndex, UseIni, LangID);
}

GD_EXPORT void FindByDBGridIni(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, db::Session *Session,
                               const QString &Schema, bool UseIni, int LangID)
{
    TGridDialogsLibrary::procedure<decltype(&_FindByDBGridBIni)>("_FindByDBGridBIni")(ADataSet, AGrid, ACaption,
                                                                                      Session, Schema, UseIni, LangID);
}

GD_EXPORT void FilterByDBGrid(db::DataSet *ADataSet, const QString &ACaption, bool UseIni, int LangID)
{
    RunFilterDialog(ADataSet, ACaption, false, UseIni, LangID);
}

GD_EXPORT void _FilterByDBGridBIni(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                   const QString &Schema, bool UseIni, int LangID)
{
    gd::BindSession(Schema, Session);
    RunFilterDialog(ADataSet, ACaption, true, UseIni, LangID);
}

GD_EXPORT void _FilterByDBGridB(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                const QString &Schema)
{
    _FilterByDBGridBIni(ADataSet, ACaption, Session, Schema, false, Russian);
}

GD_EXPORT void _FilterByDBGridC(int *AShowOnOpen, db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                const QString &Schema)
{
    gd::BindSession(Schema, Session);
    RunFilterDialog(ADataSet, ACaption, true, false, Russian, AShowOnOpen);
}

GD_EXPORT void FilterByDBGridIni(db::DataSet *ADataSet, const QString &ACaption, db::Session *Session,
                                 const QString &Schema, bool UseIni, int LangID)
{
    TGridDialogsLibrary::procedure<decltype(&_FilterByDBGridBIni)>("_FilterByDBGridBIni")(ADataSet, ACaption, Session,
                                                                                          Schema, UseIni, LangID);
}

// Report and pickers. They are given no session: the data set's gives the library its
// texts, when no dialog has bound it before.

namespace {
void bindToSessionOf(db::DataSet *ADataSet)
{
    if (db::Session *session = ADataSet ? ADataSet->session() : nullptr)
        gd::BindSession(session->schema(), session);
}
} // namespace

GD_EXPORT void GridReportIni(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle,
                             const QString &AChildTitle, const QString &, bool UseIni, int LangID)
{
    bindToSessionOf(AParent);
    RunGridReport(AParent, AChild, AParentTitle, AChildTitle, UseIni, LangID, false);
}

GD_EXPORT void GridReport(db::DataSet *AParent, db::DataSet *AChild, const QString &AParentTitle,
                          const QString &AChildTitle, const QString &)
{
    bindToSessionOf(AParent);
    RunGridReport(AParent, AChild, AParentTitle, AChildTitle, false, Russian, true);
}

GD_EXPORT void RunSelectDS(db::DataSet *ADataSet, TRSelect AAction, const QString &, bool AShowWait)
{
    bindToSessionOf(ADataSet);
    RunPicker(ADataSet, AAction, AShowWait);
}

GD_EXPORT void RunSelectGrid(IDBGrid *AGrid, TRSelect AAction, const QString &, bool AShowWait)
{
    bindToSessionOf(AGrid->GetDataSet());
    RunPicker(AGrid->GetDataSet(), AAction, AShowWait);
}

GD_EXPORT void RunMySelect(db::DataSet *ADataSet, TRSelect AAction, TRecordProc AMarkProc, void *AMarkContext,
                           TRecordProc, void *, const QString &, bool AShowWait)
{
    bindToSessionOf(ADataSet);
    RunPickerWith(ADataSet, AAction, [&] {
        if (AMarkProc)
            AMarkProc(nullptr, AMarkContext);
    }, AShowWait);
}

GD_EXPORT void RSelectEx(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName, bool AShowWait)
{
    bindToSessionOf(ADataSet);
    MarkField(ADataSet, AAction, AFieldName, AShowWait);
}

GD_EXPORT void RSelect(db::DataSet *ADataSet, TRSelect AAction, const QString &AFieldName)
{
    TGridDialogsLibrary::procedure<decltype(&RSelectEx)>("RSelectEx")(ADataSet, AAction, AFieldName, true);
}

// Data-set viewer.

GD_EXPORT void ShowDataSetDescRC(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, int AHeight,
                                 int AWidth)
{
    bindToSessionOf(ADataSet);
    RunShowDataSet(ADataSet, ACaption, ADesc, AHeight, AWidth, false);
}

GD_EXPORT void ShowDataSetRC(db::DataSet *ADataSet, const QString &ACaption, int AHeight, int AWidth)
{
    bindToSessionOf(ADataSet);
    RunShowDataSet(ADataSet, ACaption, QString(), AHeight, AWidth, false);
}

GD_EXPORT void ShowDataSetDesc(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc)
{
    bindToSessionOf(ADataSet);
    RunShowDataSet(ADataSet, ACaption, ADesc, -1, -1, false);
}

GD_EXPORT void ShowDataSetA(db::DataSet *ADataSet, const QString &ACaption, const QString &ADesc, int AHeight,
                            int AWidth)
{
    bindToSessionOf(ADataSet);
    RunShowDataSet(ADataSet, ACaption, ADesc, AHeight, AWidth, true);
}

GD_EXPORT void ShowDataSet(db::DataSet *ADataSet, const QString &ACaption)
{
    bindToSessionOf(ADataSet);
    RunShowDataSet(ADataSet, ACaption, QString(), -1, -1, false);
}

// Period, folder and message.

GD_EXPORT bool _GetPeriodEx(double *ABegin, double *AEnd, db::Session *Session, const QString &Schema,
                            PeriodCheckProc ACheck, void *ACheckContext, double AMin, double AMax,
                            bool AShowNotLimited, const char16_t *ACaption)
{
    gd::BindSession(Schema, Session);
    TFrmGetPeriod::CheckProc check;
    if (ACheck) {
        check = [ACheck, ACheckContext](QDateTime &begin, QDateTime &end) {
            double b = rtl::toDelphiDateTime(begin);
            double e = rtl::toDelphiDateTime(end);
            return ACheck(&b, &e, ACheckContext);
        };
    }
    TFrmGetPeriod form(rtl::fromDelphiDateTime(*ABegin), rtl::fromDelphiDateTime(*AEnd), dayCount(AMin), dayCount(AMax),
                       AShowNotLimited, check, fromPChar(ACaption));
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    *ABegin = rtl::toDelphiDateTime(form.Begin());
    *AEnd = rtl::toDelphiDateTime(form.End());
    return true;
}

GD_EXPORT bool _GetPeriod(double *ABegin, double *AEnd, db::Session *Session, const QString &Schema,
                          const char16_t *ACaption)
{
    return _GetPeriodEx(ABegin, AEnd, Session, Schema, nullptr, nullptr, 0, 0, false, ACaption);
}

GD_EXPORT bool _SelectDir(QString *ADir, db::Session *Session, const QString &Schema, const char16_t *ATopText,
                          const char16_t *ABrowseCaption)
{
    gd::BindSession(Schema, Session);
    return RunSelectDir(*ADir, fromPChar(ATopText), fromPChar(ABrowseCaption));
}

GD_EXPORT void _ShowMsg(const char16_t *AText, quintptr AIcon, const char16_t *ACaption, const char16_t *ATitle)
{
    TFrmMessage form(fromPChar(AText), fromPChar(ACaption), fromPChar(ATitle));
    form.SetIconHandle(AIcon);
    win::Dialogs::instance().exec(&form);
}

// Text, amount, name, picture and list dialogs.

GD_EXPORT bool zavInputQuery(const QString &ACaption, const QString &APrompt, const QString &AOkCaption,
                             const QString &ACancelCaption, QString *AValue, int)
{
    return RunInputQuery(ACaption, APrompt, AOkCaption, ACancelCaption, *AValue);
}

GD_EXPORT bool GetCurrency(const QString &ACaption, const QString &ALabel, double *AValue)
{
    return RunCurrency(ACaption, ALabel, *AValue);
}

GD_EXPORT bool GetCurrencyStr(const QString &ACaption, const QString &ALabel, QString *AValue)
{
    return RunCurrencyText(ACaption, ALabel, *AValue);
}

GD_EXPORT bool GetDescNotEmptyEx(QString *AText, const QString &ACaption, int AMaxLen, const QString &AGroupCaption)
{
    return RunDescription(*AText, ACaption, AMaxLen, AGroupCaption, true);
}

GD_EXPORT bool GetDescNotEmpty(QString *AText, const QString &ACaption, int AMaxLen)
{
    return RunDescription(*AText, ACaption, AMaxLen, gd::Ru(QStringLiteral("Описание причины")), true);
}

GD_EXPORT bool GetDescEx(QString *AText, const QString &ACaption, int AMaxLen, const QString &AGroupCaption)
{
    return RunDescription(*AText, ACaption, AMaxLen, AGroupCaption, false);
}

GD_EXPORT bool GetDesc(QString *AText, const QString &ACaption, int AMaxLen)
{
    return RunDescription(*AText, ACaption, AMaxLen, gd::Ru(QStringLiteral("Описание причины")), false);
}

GD_EXPORT void ShowJPG(QIODevice *AStream, const QString &ACaption)
{
    RunShowJPG(AStream, ACaption);
}

GD_EXPORT void ShowFileList(QStringList *AList)
{
    TFFileList form;
    if (AList)
        form.SetLines(*AList);
    win::Dialogs::instance().exec(&form);
}

GD_EXPORT void ShowFileList1(QStringList *AList, const QString &ACaption)
{
    TFFileList form;
    form.setWindowTitle(ACaption);
    form.HideHeader();
    if (AList)
        form.SetLines(*AList);
    win::Dialogs::instance().exec(&form);
}

GD_EXPORT bool EditStringList(QStringList *AList, const QString &ACaption)
{
    TFFileList form;
    form.setWindowTitle(ACaption);
    form.HideHeader();
    form.SetEditMode(true);
    form.SetLines(*AList);
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return false;
    *AList = form.Lines();
    return true;
}

// Stored report files.

GD_EXPORT void GetFileName(QString *AResult, const QString &AFileName)
{
    *AResult = FreeFileName(AFileName);
}

GD_EXPORT void GetSHFileName(QString *AResult, const QString &AFileName)
{
    *AResult = FreeCopyName(AFileName);
}

GD_EXPORT void RepPrint(const QString &AFileName)
{
    PrintStoredReport(AFileName);
}

GD_EXPORT void RepView(const QString &AFileName, db::Session *Session, const QString &Schema, int)
{
    gd::BindSession(Schema, Session);
    ViewStoredReport(AFileName);
}

// The application window of the caller, which the library's dialogs belong to.
GD_EXPORT void _SetApplicationHandle(quintptr AHandle)
{
    if (AHandle != s_applicationHandle)
        s_applicationHandle = AHandle;
}

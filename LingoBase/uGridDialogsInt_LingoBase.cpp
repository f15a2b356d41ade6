#include "uGridDialogsInt_LingoBase.h"

#include "IProgress_001.h"
#include "dataset.h"
#include "datetime.h"
#include "dialogs.h"
#include "session.h"
#include "uComExceptions.h"
#include "uGridDialogsLib.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

const double Perpetuity_Minus = 1.0;
const double Perpetuity_Plus = 401769.0;

namespace {

template<typename Proc>
Proc bound(const char *name)
{
    return TGridDialogsLibrary::procedure<Proc>(name);
}

db::Session *sessionOf(db::DataSet *dataSet)
{
    return dataSet ? dataSet->session() : nullptr;
}

QString schemaOf(db::DataSet *dataSet)
{
    db::Session *session = sessionOf(dataSet);
    return session ? session->schema() : QString();
}

QString mainCaption()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget))
            return widget->windowTitle();
    }
    return QString();
}

// The procedure, or nullptr after the message box that its absence calls for.
void *boundOrReported(const char *name)
{
    void *address = TGridDialogsLibrary::find(name);
    if (!address)
        win::Dialogs::instance().messageBox(
            nullptr,
            QStringLiteral("uGridDialogsInt: \"%1\" procedure not found in GridDialogs.dll").arg(QString::fromLatin1(name)),
            mainCaption(), 0);
    return address;
}

// Callbacks cross the library border as a plain function and a context.
void callRecordEvent(QObject *sender, void *context)
{
    const auto *event = static_cast<const TRecordEvent *>(context);
    if (event && *event)
        (*event)(sender);
}

bool callPeriodCheck(double *begin, double *end, void *context)
{
    const auto *check = static_cast<const TPeriodCheck *>(context);
    QDateTime from = rtl::fromDelphiDateTime(*begin);
    QDateTime to = rtl::fromDelphiDateTime(*end);
    const bool ok = (*check)(from, to);
    *begin = rtl::toDelphiDateTime(from);
    *end = rtl::toDelphiDateTime(to);
    return ok;
}

// A zero-terminated UTF-16 text that lives as long as the string.
const char16_t *zeroTerminated(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

void LoadLib()
{
    TGridDialogsLibrary::load();
}

bool SetApplicationHandle(quintptr handle)
{
    auto proc = reinterpret_cast<SetApplicationHandleProc>(boundOrReported("_SetApplicationHandle"));
    if (proc)
        proc(handle);
    return TGridDialogsLibrary::isLoaded();
}

void ShowDataSet(db::DataSet *dataSet, const QString &caption)
{
    bound<ShowDataSetProc>("ShowDataSet")(dataSet, caption);
}

void ShowDataSetDesc(db::DataSet *dataSet, const QString &caption, const QString &desc)
{
    bound<ShowDataSetDescProc>("ShowDataSetDesc")(dataSet, caption, desc);
}

void ShowDataSetRC(db::DataSet *dataSet, const QString &caption, int height, int width)
{
    bound<ShowDataSetRCProc>("ShowDataSetRC")(dataSet, caption, height, width);
}

void ShowDataSetDescRC(db::DataSet *dataSet, const QString &caption, const QString &desc, int height, int width)
{
    bound<ShowDataSetDescRCProc>("ShowDataSetDescRC")(dataSet, caption, desc, height, width);
}

void ShowDataSetA(db::DataSet *dataSet, const QString &caption, const QString &desc, int height, int width)
{
    bound<ShowDataSetDescRCProc>("ShowDataSetA")(dataSet, caption, desc, height, width);
}

QObject *ShowProgressEx(const QString &caption, const QString &text, int max, bool unused)
{
    return bound<ShowProgressExProc>("ShowProgressEx")(caption, text, max, unused);
}

QObject *ShowProgress(const QString &text, int max)
{
    return bound<ShowProgressProc>("ShowProgress")(text, max);
}

bool SetProgress(QObject *progress, const QString &text, int position)
{
    return bound<SetProgressProc>("SetProgress")(progress, text, position);
}

QWidget *ShowGIF(const QString &text)
{
    return bound<ShowGIFProc>("ShowGIF")(text);
}

QWidget *ShowGIFEx(const QString &text, int top, bool processMessages)
{
    return bound<ShowGIFExProc>("ShowGIFEx")(text, top, processMessages);
}

void SortDBGrid(db::DataSet *dataSet, const QString &caption)
{
    bound<SortDBGridBProc>("_SortDBGridB")(dataSet, caption, sessionOf(dataSet), schemaOf(dataSet));
}

void FindByDBGrid(db::DataSet *dataSet, const QString &caption)
{
    bound<FindByDBGridBProc>("_FindByDBGridB")(dataSet, nullptr, caption, sessionOf(dataSet), schemaOf(dataSet));
}

void FindByDBGridEx(db::DataSet *dataSet, const QString &caption, int &fieldIndex)
{
    bound<FindByDBGridExBProc>("_FindByDBGridExB")(dataSet, nullptr, caption, sessionOf(dataSet), schemaOf(dataSet),
                                                   &fieldIndex);
}

void FindByDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId)
{
    using Proc = void (*)(db::DataSet *, QWidget *, const QString &, db::Session *, const QString &, bool, int);
    bound<Proc>("_FindByDBGridBIni")(dataSet, nullptr, caption, sessionOf(dataSet), schemaOf(dataSet), useIni, langId);
}

void FilterByDBGrid(db::DataSet *dataSet, const QString &caption)
{
    bound<FilterByDBGridBProc>("_FilterByDBGridB")(dataSet, caption, sessionOf(dataSet), schemaOf(dataSet));
}

void FilterByDBGridC(int &showOnOpen, db::DataSet *dataSet, const QString &caption)
{
    bound<FilterByDBGridCProc>("_FilterByDBGridC")(&showOnOpen, dataSet, caption, sessionOf(dataSet),
                                                   schemaOf(dataSet));
}

void SortDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId)
{
    using Proc = void (*)(db::DataSet *, const QString &, db::Session *, const QString &, bool, int);
    bound<Proc>("_SortDBGridBIni")(dataSet, caption, sessionOf(dataSet), schemaOf(dataSet), useIni, langId);
}

void FindByDBGridExIni(db::DataSet *dataSet, QWidget *grid, const QString &caption, int &fieldIndex, bool useIni,
                       int langId)
{
    using Proc = void (*)(db::DataSet *, QWidget *, const QString &, db::Session *, const QString &, int *, bool, int);
    bound<Proc>("_FindByDBGridExBIni")(dataSet, grid, caption, sessionOf(dataSet), schemaOf(dataSet), &fieldIndex,
                                       useIni, langId);
}

void FilterByDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId)
{
    using Proc = void (*)(db::DataSet *, const QString &, db::Session *, const QString &, bool, int);
    bound<Proc>("_FilterByDBGridBIni")(dataSet, caption, sessionOf(dataSet), schemaOf(dataSet), useIni, langId);
}

void fGridReport(db::DataSet *parent, db::DataSet *child, const QString &title, const QString &text2,
                 const QString &unused)
{
    bound<GridReportProc>("GridReport")(parent, child, title, text2, unused);
}

void fGridReportIni(db::DataSet *parent, db::DataSet *child, const QString &title, const QString &text2,
                    const QString &caption, bool useIni, int langId)
{
    bound<GridReportIniProc>("GridReportIni")(parent, child, title, text2, caption, useIni, langId);
}

void fRSelect(db::DataSet *dataSet, TRSelect mode, const QString &fieldName)
{
    bound<RSelectProc>("RSelect")(dataSet, mode, fieldName);
}

void fRSelectEx(db::DataSet *dataSet, TRSelect mode, const QString &fieldName, bool showWait)
{
    bound<RSelectExProc>("RSelectEx")(dataSet, mode, fieldName, showWait);
}

void fRunSelectDS(db::DataSet *dataSet, TRSelect mode, const QString &fieldName, bool flag)
{
    bound<RunSelectDSProc>("RunSelectDS")(dataSet, mode, fieldName, flag);
}

void fRunSelectGrid(IDBGrid *grid, TRSelect mode, const QString &fieldName, bool flag)
{
    bound<RunSelectGridProc>("RunSelectGrid")(grid, mode, fieldName, flag);
}

void fRunMySelect(db::DataSet *dataSet, TRSelect mode, const TRecordEvent &markProc, const TRecordEvent &moveProc,
                  const QString &fieldName, bool flag)
{
    bound<RunMySelectProc>("RunMySelect")(dataSet, mode, callRecordEvent, const_cast<TRecordEvent *>(&markProc),
                                          callRecordEvent, const_cast<TRecordEvent *>(&moveProc), fieldName, flag);
}

bool GetIGifProgress(IGifProgress *&intf, const QString &text)
{
    intf = nullptr;
    return bound<GetIGifProgressProc>("_GetIGifProgress")(&intf, text);
}

int SetDebugOptions()
{
    auto proc = reinterpret_cast<SetDebugOptionsProc>(boundOrReported("SetDebugOptions"));
    return proc ? proc() : 0;
}

bool GetPeriod(QDateTime &begin, QDateTime &end, const QString &caption)
{
    double from = rtl::toDelphiDateTime(begin);
    double to = rtl::toDelphiDateTime(end);
    const bool ok = bound<GetPeriodProc>("_GetPeriod")(&from, &to, nullptr, QString(), zeroTerminated(caption));
    begin = rtl::fromDelphiDateTime(from);
    end = rtl::fromDelphiDateTime(to);
    return ok;
}

bool GetPeriodEx(QDateTime &begin, QDateTime &end, const TPeriodCheck &check, const QDateTime &min,
                 const QDateTime &max, bool showNotLimited, const QString &caption)
{
    double from = rtl::toDelphiDateTime(begin);
    double to = rtl::toDelphiDateTime(end);
    const bool ok = bound<GetPeriodExProc>("_GetPeriodEx")(
        &from, &to, nullptr, QString(), check ? callPeriodCheck : nullptr, const_cast<TPeriodCheck *>(&check),
        rtl::toDelphiDateTime(min), rtl::toDelphiDateTime(max), showNotLimited, zeroTerminated(caption));
    begin = rtl::fromDelphiDateTime(from);
    end = rtl::fromDelphiDateTime(to);
    return ok;
}

bool SelectDirectory(QString &dir, const QString &text1, const QString &text2)
{
    return bound<SelectDirProc>("_SelectDir")(&dir, nullptr, QString(), zeroTerminated(text1), zeroTerminated(text2));
}

void ShowMsg(const QString &text, quintptr icon, const QString &caption, const QString &title)
{
    bound<ShowMsgProc>("_ShowMsg")(zeroTerminated(text), icon, zeroTerminated(caption), zeroTerminated(title));
}

void DlgSendingFilesByEMail(const QString &, bool, const TSMTPConnectInfo &, const TEMailMessageComInfo &,
                            const TEMailMessageToInfo &, bool, bool)
{
    // Bound like every wrapper; the library has no such procedure, so the assertion fails.
    TGridDialogsLibrary::resolve("_DlgSendingFilesByEMail_A");
}

bool GetIntSendFilesByEMail(ISendFilesByEMail_001 *&intf, const TSMTPConnectInfo &, const TEMailMessageComInfo &,
                            const TEMailMessageToInfo &, bool, bool)
{
    intf = nullptr;
    TGridDialogsLibrary::resolve("_GetIntSendFilesByEMail_A");
    return false;
}

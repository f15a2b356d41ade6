#pragma once

// The common library package's binding of the shared forms library: a wrapper for each of
// the library's procedures, bound by name at the moment of the call. The dialogs that the
// library binds to a session take the session of the data set they work on (and its schema);
// the period and folder dialogs, which have no data set, get none.

#include "GridDialogsExports.h"
#include "lingobase_global.h"
#include "uFieldActions.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>

class QObject;
class QWidget;

// The open ends of a period, as day counts: 31 December 1899 and 1 January 3000.
LINGOBASE_EXPORT extern const double Perpetuity_Minus;
LINGOBASE_EXPORT extern const double Perpetuity_Plus;

// Records of the e-mail wrappers; the library offers no e-mail procedures.
struct TSMTPConnectInfo
{
    QString Server;
    int Port = 0;
    QString User;
};
struct TEMailMessageComInfo
{
    QString From;
    QString Subject;
    QString Text;
};
struct TEMailMessageToInfo
{
    QString To;
    QString Copy;
};

// The animated wait window that the operator can interrupt with Esc.
class IGifProgress
{
public:
    virtual ~IGifProgress() = default;
    virtual bool IsCancelled() = 0;
    virtual void SetText(const QString &AText) = 0;
};
#define IGifProgress_iid "{D386A6D2-F3FC-404B-8DB3-2FED828D6AF0}"
Q_DECLARE_INTERFACE(IGifProgress, IGifProgress_iid)

// The sending dialog's interface; no module obtains one.
class ISendFilesByEMail_001
{
public:
    virtual ~ISendFilesByEMail_001() = default;
};

// A second progress interface declared with the unit; no module obtains one.
class IProgress
{
public:
    virtual ~IProgress() = default;
};
#define IProgress_iid "{13CAF858-D41F-46CB-AFA6-D16920063008}"
Q_DECLARE_INTERFACE(IProgress, IProgress_iid)

using TPeriodCheck = std::function<bool(QDateTime &ABegin, QDateTime &AEnd)>;
using TRecordEvent = std::function<void(QObject *sender)>;

LINGOBASE_EXPORT void LoadLib();
LINGOBASE_EXPORT bool SetApplicationHandle(quintptr handle);
LINGOBASE_EXPORT void ShowDataSet(db::DataSet *dataSet, const QString &caption);
LINGOBASE_EXPORT void ShowDataSetDesc(db::DataSet *dataSet, const QString &caption, const QString &desc);
LINGOBASE_EXPORT void ShowDataSetRC(db::DataSet *dataSet, const QString &caption, int height, int width);
LINGOBASE_EXPORT void ShowDataSetDescRC(db::DataSet *dataSet, const QString &caption, const QString &desc,
                                        int height, int width);
LINGOBASE_EXPORT void ShowDataSetA(db::DataSet *dataSet, const QString &caption, const QString &desc, int height,
                                   int width);
LINGOBASE_EXPORT QObject *ShowProgressEx(const QString &caption, const QString &text, int max, bool unused);
LINGOBASE_EXPORT QObject *ShowProgress(const QString &text, int max);
LINGOBASE_EXPORT bool SetProgress(QObject *progress, const QString &text, int position);
LINGOBASE_EXPORT QWidget *ShowGIF(const QString &text);
LINGOBASE_EXPORT QWidget *ShowGIFEx(const QString &text, int top, bool processMessages);
LINGOBASE_EXPORT void SortDBGrid(db::DataSet *dataSet, const QString &caption);
LINGOBASE_EXPORT void FindByDBGrid(db::DataSet *dataSet, const QString &caption);
LINGOBASE_EXPORT void FindByDBGridEx(db::DataSet *dataSet, const QString &caption, int &fieldIndex);
LINGOBASE_EXPORT void FindByDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId);
LINGOBASE_EXPORT void FilterByDBGrid(db::DataSet *dataSet, const QString &caption);
LINGOBASE_EXPORT void FilterByDBGridC(int &showOnOpen, db::DataSet *dataSet, const QString &caption);
LINGOBASE_EXPORT void SortDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId);
LINGOBASE_EXPORT void FindByDBGridExIni(db::DataSet *dataSet, QWidget *grid, const QString &caption, int &fieldIndex,
                                        bool useIni, int langId);
LINGOBASE_EXPORT void FilterByDBGridIni(db::DataSet *dataSet, const QString &caption, bool useIni, int langId);
LINGOBASE_EXPORT void fGridReport(db::DataSet *parent, db::DataSet *child, const QString &title,
                                  const QString &text2, const QString &unused);
LINGOBASE_EXPORT void fGridReportIni(db::DataSet *parent, db::DataSet *child, const QString &title,
                                     const QString &text2, const QString &caption, bool useIni, int langId);
LINGOBASE_EXPORT void fRSelect(db::DataSet *dataSet, TRSelect mode, const QString &fieldName);
LINGOBASE_EXPORT void fRSelectEx(db::DataSet *dataSet, TRSelect mode, const QString &fieldName, bool showWait);
LINGOBASE_EXPORT void fRunSelectDS(db::DataSet *dataSet, TRSelect mode, const QString &fieldName, bool flag);
LINGOBASE_EXPORT void fRunSelectGrid(IDBGrid *grid, TRSelect mode, const QString &fieldName, bool flag);
LINGOBASE_EXPORT void fRunMySelect(db::DataSet *dataSet, TRSelect mode, const TRecordEvent &markProc,
                                   const TRecordEvent &moveProc, const QString &fieldName, bool flag);
LINGOBASE_EXPORT bool GetIGifProgress(IGifProgress *&intf, const QString &text);
// The library has no such procedure: shows the message and gives 0.
LINGOBASE_EXPORT int SetDebugOptions();
LINGOBASE_EXPORT bool GetPeriod(QDateTime &begin, QDateTime &end, const QString &caption);
LINGOBASE_EXPORT bool GetPeriodEx(QDateTime &begin, QDateTime &end, const TPeriodCheck &check, const QDateTime &min,
                                  const QDateTime &max, bool showNotLimited, const QString &caption);
LINGOBASE_EXPORT bool SelectDirectory(QString &dir, const QString &text1, const QString &text2);
LINGOBASE_EXPORT void ShowMsg(const QString &text, quintptr icon, const QString &caption, const QString &title);
// The library exports no e-mail procedures: these fail the missing-procedure assertion.
LINGOBASE_EXPORT void DlgSendingFilesByEMail(const QString &files, bool flag, const TSMTPConnectInfo &smtp,
                                             const TEMailMessageComInfo &message,
                                             const TEMailMessageToInfo &recipient, bool flag2, bool flag3);
LINGOBASE_EXPORT bool GetIntSendFilesByEMail(ISendFilesByEMail_001 *&intf, const TSMTPConnectInfo &smtp,
                                             const TEMailMessageComInfo &message,
                                             const TEMailMessageToInfo &recipient, bool flag2, bool flag3);

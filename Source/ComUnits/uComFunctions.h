#pragma once

// Common routines of every deliverable: messages and the user break, characters
// and names, file and folder names, edit filters, conversions, captions, registry
// helpers, the error log, and (second half) check fields, filters and access lists.

#include "uAccessList.h"
#include "uCharTests.h"
#include "uComExceptions.h"
#include "uINIConfig.h"
#include "uSDF.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

class QLineEdit;
class QObject;
class QWidget;

namespace win {
class RegistryKey;
}

// ---- messages and the user break ----

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TDebugMsg = std::function<void(const QString &)>;
extern TDebugMsg DebugFunc;

struct FunctionResult
{
    QString Msg;
    bool Ok = false;
};

// The exception of a run stopped by the user; its message is the translated
// "Выполнение прервано".
class ETerminated : public Exception
{
public:
    ETerminated();
    QString className() const override;
};

// A message box over Handle when it is visible, else over the active window.
void ShowText(QWidget *handle, const QString &text, const QString &caption, TMsgDlgType dlgType);
// The same with the translated caption of the kind.
void ShowText(QWidget *handle, const QString &text, TMsgDlgType dlgType);
void ShowText(const QString &text, const QString &caption, TMsgDlgType dlgType);
void ShowText(const QString &text, TMsgDlgType dlgType);
// Yes/No question; True for Yes.
bool ConfirmDlg(const QString &text, const QString &caption);
bool ConfirmDlg(const QString &text);
void ShowMsgServiceNotFound(const QString &name);
void DebugMsg(const QString &text);
void CheckAssigned(const void *p, const QString &msg);
[[noreturn]] void RaiseTerminated();
[[noreturn]] void fThrowUserBreak();
bool fIsUserBreak(const std::exception &e);
void SetFunctionResult(FunctionResult &r, bool ok, const QString &msg);
// Appends a line to "Kiverror.log" in the program folder; see uErrorLog.cpp.
void writeLog(const QString &text);
void Sound();

// ---- characters and small values ----

// With the Russian keyboard layout, a typed double quote becomes a guillemet:
// the left one with the left Shift key held, else the right one with the right Shift.
void GetRussianInvertedCommas(QChar &key);
bool GetValue(const QString &s, QString &value);
void DeleteLastChar(QString &s, QChar c);
template<typename T>
void AssignNumberRange(T &a, T &b)
{
    if (b < a)
        std::swap(a, b);
}
double RoundToLarge(double x);
QDateTime ZeroSecMSec(const QDateTime &dt);
QDate GetFDayOfLastMonth();
QDate GetLDayOfLastMonth();
// The 16 bytes of the MD5 digest of S in the Windows code page.
QByteArray StrToMD5(const QString &s);

// ---- file and folder names ----

QString ApplDir();
QString getDir_(const QString &fileName);
QString AddLastSlash(const QString &path);
QString RemoveLastSlash(const QString &path);
QString FormHelpFile(const QString &fileName);
bool IsDebugging();
QString CorrectDirectoryName(const QString &name, bool keepDrive);
QString CorrectDirName(const QString &name);
QString ClearFileName(const QString &fileName);
void CheckCharInFolderName(QChar &c);
QString ReplaceSymbol(QString &s);
void CropFileName(QString &fileName);
QString GetFileName1(QString &fileName);
QString ShortToLongFileName(const QString &name);
QString ShortToLongPath(const QString &path);
QString DivideClientDir(const QString &clientName, bool divide, TBGLType kind);
QString StrListToSDF(const QStringList &list);
// A new list owned by the caller.
QStringList SDFToStrList(const QString &s);
void DeleteFiles(const QStringList *files);
void DeleteFiles(const QString &commaText);
bool RecyCler(const QStringList &files, bool confirm, bool simpleProgress, const QString &title);
bool RecyCler(const QString &commaText, bool confirm, bool simpleProgress, const QString &title);
bool RecyClerNoUndo(const QStringList &files, bool confirm, bool simpleProgress, const QString &title);
bool RecyClerNoUndo(const QString &commaText, bool confirm, bool simpleProgress, const QString &title);
void FileListOfDir(const QString &dir, const QString &masks, QStringList &list);
void SubDirListOfDir(const QString &dir, QStringList &list);
void SubSubDirListOfDir(const QString &dir, QStringList &list);
void FileListOfSubSubDir(const QString &dir, const QString &masks, QStringList &list);
bool DirIsEmpty(const QString &dir);
bool SubSubDirIsEmpty(const QString &dir);

// ---- edits, conversions and captions ----

using TNumConditionObj = std::function<bool(int)>;
using TFloatConditionObj = std::function<bool(long double)>;

// Key filters of money and whole-number edits: a refused key becomes 0 and beeps.
void CurrencyKeyPress(QLineEdit *sender, QChar &key, const TFloatConditionObj &check = {});
void CurrencyExit(QLineEdit *sender);
void NumKeyPress(QLineEdit *sender, QChar &key, const TNumConditionObj &check = {});
void NumExit(QLineEdit *sender);
double fStrToFloat(const QString &s);
void ScanDateStr(QString &p);
void ScanTimeStr(QString &p);
QDateTime fStrToDateTime(const QString &s);
QTime fStrToTime(const QString &s);
QWidget *_GetActiveForm();
bool _InheritesClassNameFrom(const QObject *obj, const QString &className);
QString ContractCaption(const QString &number, const QDate &date, const QString &defaultText);
QString InvoiceCaption(const QDate &dt, const QString &number, const QString &prefix,
                       const QString &prefixDivider, const QString &suffix,
                       const QString &suffixDivider);
void fncWriteMultirowKey(win::RegistryKey &registry, const QString &name, const QString &text);
QString fncReadMultirowKey(const win::RegistryKey &registry, const QString &name);

// ---- check fields, filters and marking (second half of the unit) ----

namespace db {
class DataSet;
class Field;
class Query;
class Session;
struct Bookmark;
}
class TDBItemList;
class QTableView;

using TBrowseEvent = std::function<void()>;
using TActionOnRcheckFiltrate = std::function<void()>;

// The mark of the current record: "+"/"-" in a string field, 1/0 in a number field,
// True/False in a Boolean field; other types count as unmarked.
bool fGetCheckFldValue(const db::Field *field);
// The same reading of a value of the field's column in any record (a row being drawn).
bool fIsCheckValue(const db::Field *field, const QVariant &value);
// Marks or unmarks the current record (posting when the data set browses) and, with
// StoreSelect on, records the change in the database's selection package.
void fSetCheckFldValue(db::Field *field, bool value);
QString GetCheckFilter(const db::Field *field);
QString AddLocFilter(const QString &filter, const QString &condition);
bool ActionOnFilteredDataSet(db::DataSet *dataSet, const QString &rcheckFieldName,
                             const TActionOnRcheckFiltrate &action);
// Marks the records of DataSet whose key is in the list (All: every such record).
void RcheckAssign(db::DataSet *dataSet, const TDBItemList *selectDBList, const QString &keyField, bool all,
                  QWidget *form);
// The same with the keys of the marked records of SelectDS.
void RcheckAssign(db::DataSet *dataSet, db::DataSet *selectDS, const QString &keyField,
                  const QString &selKeyField, QWidget *form, const QString &selCheckField, bool all);
void BrowseDataSet(db::DataSet *dataSet, const TBrowseEvent &proc);
// The database server's date and time.
QDateTime GetSysDate(db::Session &session);
void RefreshDetailDS(db::Query *detail);
void GotoBookmarkCorrect(db::DataSet *dataSet, const db::Bookmark &bookmark);

// Column Index of Grid takes the grid's free width (its width less the other columns and
// the room of the row indicator and frame), at least MinWidth. An index outside the
// columns is reported in an error box and changes nothing.
void fResizeColumn(QTableView *grid, int index, int minWidth);

// Published properties by name; a missing property is ignored (0 when read).
void SetComponentOrdProp(QObject *obj, const QString &propName, qint64 value);
qint64 GetComponentOrdProp(const QObject *obj, const QString &propName);

// ---- forms and buttons ----

class QAbstractButton;
class QPoint;
class QRect;

// The position that centres Inner on Outer.
void _GetNestedRect(const QRect &outer, const QRect &inner, QPoint &point);
// The same on Form; False when the position is negative or Inner would leave the screen.
bool _GetNestedForm(const QWidget *form, const QRect &inner, QPoint &point);
// The date as the system's long date text.
QString LongDateLocale(const QDateTime &dt);
// The caption from this module's string resource TextId (or Caption); when the module
// holds bitmap BitmapId it becomes the button's image and the button 100 pixels wide.
void LoadBtnRes(QAbstractButton *btn, quint16 textId, quint16 bitmapId);
void LoadBtnRes(QAbstractButton *btn, const QString &caption, quint16 bitmapId);

// ---- the data navigator ----

// A record navigator's buttons in their order: first, prior, next, last, insert,
// delete, edit, post, cancel, refresh.
using TNavigatorButtons = QList<QAbstractButton *>;

// Gives the buttons the translated hints of their actions and switches hints on.
void SetDBNavigatorHints(const TNavigatorButtons &navigator);
// With the resource module loaded, each button's glyph comes from it (first 101, prior
// 102, next 103, last 104, insert 106, delete 108, edit 107, post 109, cancel 110,
// refresh 105); without it the buttons keep their own glyphs.
void ReplaceNavigatorImages(const TNavigatorButtons &navigator);

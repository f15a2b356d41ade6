// Messages, the user break, characters and small values of uComFunctions.

#include "uComFunctions.h"

#include "dialogs.h"
#include "keystate.h"
#include "textcodec.h"
#include "uComLanguages.h"
#include "uComResources.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QMetaObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

TDebugMsg DebugFunc;

namespace {

const QString UserBreak = QStringLiteral("user break");

QString translated(const QString &source)
{
    QString text = source;
    return TranslateAplText(text);
}

QWidget *ownerOf(QWidget *handle)
{
    if (handle && handle->isVisible())
        return handle;
    return QApplication::activeWindow();
}

quint32 styleOf(TMsgDlgType type)
{
    using namespace win::MessageBoxFlag;
    switch (type) {
    case mtWarning: return TaskModal | IconWarning;
    case mtError: return TopMost | TaskModal | IconError;
    case mtInformation: return IconInformation;
    case mtConfirmation:
    case mtCustom: return IconError;
    }
    return IconError;
}

} // namespace

ETerminated::ETerminated()
    : Exception(translated(rstr_msg_ExecutionIsAbort))
{
}

QString ETerminated::className() const
{
    return QStringLiteral("ETerminated");
}

void ShowText(QWidget *handle, const QString &text, const QString &caption, TMsgDlgType dlgType)
{
    win::Dialogs::instance().messageBox(ownerOf(handle), text, caption, styleOf(dlgType));
}

void ShowText(QWidget *handle, const QString &text, TMsgDlgType dlgType)
{
    using namespace win::MessageBoxFlag;
    QString caption;
    quint32 style = IconError;
    switch (dlgType) {
    case mtWarning:
        caption = translated(rstrConfirmation);
        style = TaskModal | IconWarning;
        break;
    case mtError:
        caption = translated(rstrError);
        style = TopMost | TaskModal | IconError;
        break;
    case mtInformation:
        caption = translated(rstrNotification);
        style = IconInformation;
        break;
    case mtConfirmation:
        caption = translated(rstrConfirmation);
        style = TopMost | TaskModal | IconInformation;
        break;
    case mtCustom:
        break;
    }
    win::Dialogs::instance().messageBox(ownerOf(handle), text, caption, style);
}

void ShowText(const QString &text, const QString &caption, TMsgDlgType dlgType)
{
    ShowText(nullptr, text, caption, dlgType);
}

void ShowText(const QString &text, TMsgDlgType dlgType)
{
    ShowText(nullptr, text, dlgType);
}

bool ConfirmDlg(const QString &text, const QString &caption)
{
    using namespace win::MessageBoxFlag;
    const int answer = win::Dialogs::instance().messageBox(QApplication::activeWindow(), text, caption,
                                                           YesNo | IconQuestion);
    return answer == int(win::DialogAnswer::Yes);
}

bool ConfirmDlg(const QString &text)
{
    return ConfirmDlg(text, translated(rstrConfirmation));
}

void ShowMsgServiceNotFound(const QString &name)
{
    QString text = translated(rstr_fmtmsg_ServiceIsNotFound);
    const qsizetype at = text.indexOf(QLatin1StringView("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    ShowText(text, QString(), mtError);
}

void DebugMsg(const QString &text)
{
    if (DebugFunc)
        DebugFunc(text);
}

void CheckAssigned(const void *p, const QString &msg)
{
    if (!p)
        throw Exception(msg);
}

void RaiseTerminated()
{
    throw ETerminated();
}

void fThrowUserBreak()
{
    throw Exception(UserBreak);
}

bool fIsUserBreak(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e)) {
        return own->message().compare(UserBreak, Qt::CaseInsensitive) == 0
               || own->className() == QLatin1StringView("ETerminated");
    }
    return QString::fromUtf8(e.what()).compare(UserBreak, Qt::CaseInsensitive) == 0;
}

void SetFunctionResult(FunctionResult &r, bool ok, const QString &msg)
{
    r.Ok = ok;
    r.Msg = msg;
}

void Sound()
{
    QApplication::beep();
}

void GetRussianInvertedCommas(QChar &key)
{
    if (key != u'"' || win::keyboardLanguage() != QLocale::Russian)
        return;
    switch (win::heldShift()) {
    case win::ShiftSide::Left:
        key = QChar(0x00AB); // «
        break;
    case win::ShiftSide::Right:
        key = QChar(0x00BB); // »
        break;
    case win::ShiftSide::None:
        break;
    }
}

bool GetValue(const QString &s, QString &value)
{
    const qsizetype at = s.lastIndexOf(QLatin1Char('='));
    if (at < 0)
        return false;
    value = s.mid(at + 1);
    return true;
}

void DeleteLastChar(QString &s, QChar c)
{
    if (s.endsWith(c))
        s.chop(1);
}

double RoundToLarge(double x)
{
    const double whole = std::trunc(x);
    if (whole == x)
        return x;
    return whole + (x > 0 ? 1.0 : -1.0);
}

QDateTime ZeroSecMSec(const QDateTime &dt)
{
    const QTime time = dt.time();
    return QDateTime(dt.date(), QTime(time.hour(), time.minute()), dt.timeSpec());
}

QDate GetFDayOfLastMonth()
{
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    return QDate(lastMonth.year(), lastMonth.month(), 1);
}

QDate GetLDayOfLastMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addDays(-1);
}

QByteArray StrToMD5(const QString &s)
{
    return QCryptographicHash::hash(rtl::toCp1251(s), QCryptographicHash::Md5);
}

QWidget *_GetActiveForm()
{
    return QApplication::activeWindow();
}

bool _InheritesClassNameFrom(const QObject *obj, const QString &className)
{
    if (!obj)
        return false;
    for (const QMetaObject *meta = obj->metaObject(); meta; meta = meta->superClass()) {
        if (className.compare(QLatin1StringView(meta->className()), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

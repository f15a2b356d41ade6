/*
 * Logs the host in to the database and loads what the user may see. Login clears the logged-in
 * state and calls Connect, which gets the server, user and password from the login window or the
 * stored settings, opens the session, and checks the schema and the user in it. ReadConfig then
 * positions the access table and opens the menu set, and only after that is the login announced to
 * the host. ChangeLogin runs the same Connect on a trial session first. The texts shown on the way
 * come from one numbered table, read through GetCaseMsg.
 */
#include "DMIMPL.h"

#include "accounts.h"
#include "dialogs.h"
#include "field.h"
#include "uComLanguages.h"
#include "uConnectDialog.h"
#include "uForcePswChange.h"
#include "uLanguagesDM.h"
#include "uPasswordForm.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <stdexcept>

// Set by the TDM constructor and cleared by its destructor, so the free functions below test it
// for null before use.
TDM *DM = nullptr;

namespace {

// One text: the section and key it is looked up by, and the built-in wording used when the lookup
// does not apply or gives nothing.
struct TCaseMesg
{
    int section;
    const char *key;
    const char *ru;
    const char *en;
};

// The position in this table is the number passed to GetCaseMsg, so entries may only be appended;
// an insertion shifts every later text. For example, 0 is the usual caption, 1 the caption with
// the scheme name and 9 the unregistered user.
const TCaseMesg CaseMsgList[] = {
    {WRD_WORDS, "rstr_act_ConnectionDB", "Соединение с БД", "Connection with DB"},
    {WRD_WORDS, "rstr_fmt_ConnectionScheme", "Соединение по схеме \"%s\"", "Connection by \"%s\" scheme"},
    {WRD_WORDS, "rstr_to_Cancel", "Отменить", "Cancel"},
    {WRD_WORDS, "rstr_to_Connect", "Соединить", "Connect"},
    {WRD_WORDS, "rstrPassword", "Пароль", "Password"},
    {WRD_WORDS, "rstrServer", "Сервер", "Server"},
    {WRD_WORDS, "rstrUser", "Имя", "User"},
    {WRD_MESSAGE, "rstr_msg_PasswordNotEntered", "Пароль не введен", "Password is not entered"},
    {WRD_MESSAGE, "rstr_msg_IncorrectPasLog", "Некорректный пароль/логин", "Incorrect password/login"},
    {WRD_MESSAGE, "rstr_fmtmsg_UserNotRegistered", "Пользователь \"%s\" не зарегистрирован", "User \"%s\" is not registered"},
    {WRD_MESSAGE, "rstr_fmtmsg_ErrorText", "Ошибка с сообщением: \"%s\"", "Error with a message: \"%s\""},
    {WRD_MESSAGE, "rstr_fmtmsg_AccessIDNotExist", "Идентификатор доступа \"AccessID = %s\" не существует в \"V_ACCESS\"",
     "Access identifier \"AccessID =  %s\" does not exist in \"V_ACCESS\""},
    {WRD_MESSAGE, "rstr_msg_UserIsPossibleNotRegistered", "Возможно пользователь не зарегистрирован", "User Is possible is not registered"},
    {WRD_MESSAGE, "rstr_fmtmsg_OracleHomeIncorrect", "Некорректный Oracle Home \"Home%s\"", "Oracle Home \"Home%s\" is incorrect"},
    {WRD_MESSAGE, "rstr_msg_NotPriveleges", "Недостаточно привилегий", "Not enough priveleges"},
    {WRD_MESSAGE, "rstr_msg_NoNetworkConnection", "Нет соединения по сети", "There is no connection on the network"},
    {WRD_MESSAGE, "rstr_msg_ServerNotFound", "Сервер не найден", "Server is not found"},
    {WRD_MESSAGE, "rstr_msg_UserLocked", "Пользователь заблокирован", "The user is locked"},
};
constexpr int CaseMsgCount = int(sizeof CaseMsgList / sizeof CaseMsgList[0]);

constexpr quint32 ErrorBoxFlags = win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal | win::MessageBoxFlag::IconError;

// Serves both kinds of password change, the expired one and the one asked for by the user's flag.
// While it is empty, defaultForceChange is used.
TDM::ForceChangeHandler s_forceChange;

// Replaces every %s with the same value, so a pattern can carry only one distinct argument.
QString fmt(const QString &pattern, const QString &value)
{
    return QString(pattern).replace(QStringLiteral("%s"), value);
}


// A quoted part of a format: copied whole with double quotes; an unclosed quote copies
// the rest and closes it.
int copyQuoted(const QString &f, int i, QString &out)
{
    const QChar quote = f.at(i);
    const int end = f.indexOf(quote, i + 1);
    // Returning the size of the text ends the caller's loop, as nothing is left to convert after
    // an unclosed quote.
    if (end < 0) {
        out += u'"' + f.mid(i + 1) + u'"';
        return int(f.size());
    }
    // For 'at' starting at position 0 the closing quote is at 3, so two characters are copied and
    // reading goes on at 4.
    out += u'"' + f.mid(i + 1, end - i - 1) + u'"';
    return end + 1;
}

// The letter must be given in lower case, because only the text is lowered before the comparison.
// Position i already holds the letter when the callers ask, so they get at least 1.
int runLength(const QString &f, int i, QChar letter)
{
    int n = 0;
    while (i + n < f.size() && f.at(i + n).toLower() == letter)
        ++n;
    return n;
}

QString defaultForceChange(TDM &dm, const QString &)
{
    TfmForcePswChange form(QApplication::activeWindow());
    // The password typed at the login: keeping it is no change, refused in the dialog.
    form.OldPassword = dm.Password;
    // Cancelling gives an empty string, which both callers take as no new password.
    if (win::Dialogs::instance().exec(&form) != QDialog::Accepted)
        return QString();
    return form.NewPassword();
}

} // namespace

QString GetCaseMsg(int Number)
{
    // The number indexes the table directly, so anything outside 0..17 is stopped here with an
    // exception.
    if (Number < 0 || Number >= CaseMsgCount)
        throw std::out_of_range(QStringLiteral("Kiv: DMIMPL.GetCaseMsg: %1 > Length(CaseMsgList)").arg(Number).toStdString());
    const TCaseMesg &m = CaseMsgList[Number];
    // In the language the host runs in, not only the one stored by the last run: an
    // operator who started in English changes the connection in English.
    const QString builtIn = SelectedLangId(25) == 25 ? QString::fromUtf8(m.ru) : QString::fromUtf8(m.en);
    // Once the common session is connected the built-in text is returned without a lookup. Before
    // that, or with no data module, GetLangText is asked and the built-in text is its fallback.
    if (DM && DM->CommonSession().isConnected())
        return builtIn;
    const QString text = GetLangText(QString::fromLatin1(m.key), builtIn, m.section);
    return text.isEmpty() ? builtIn : text;
}

void SaveLangId()
{
    if (!DM || !DM->LoggedIn)
        return;
    if (TLanguagesDM *dm = GetComLanguages())
        WriteLangId(dm->GET_USER_APL_LANG_ID());
}

QString OraDateFormat(const QString &Format)
{
    // Walks the format once, turning each run of letters into one Oracle element. For example,
    // dd.MM.yyyy becomes DD.MM.YYYY, and d/M/yy becomes fmDDfm/fmMMfm/YY.
    QString out;
    int i = 0;
    while (i < Format.size()) {
        const QChar c = Format.at(i).toLower();
        if (c == u'\'' || c == u'"') {
            i = copyQuoted(Format, i, out);
        } else if (c == u'd' || c == u'm') {
            // The run is at least 1 and is cut to 4, which keeps n - 1 within the four entries of
            // either table. The fm pairs switch Oracle's padding off for one element and on again
            // after it.
            const int n = qMin(runLength(Format, i, c), 4);
            static const char *const days[] = {"fmDDfm", "DD", "DY", "fmDAYfm"};
            static const char *const months[] = {"fmMMfm", "MM", "MON", "MONTH"};
            out += QString::fromLatin1(c == u'd' ? days[n - 1] : months[n - 1]);
            i += n;
        } else if (c == u'g') {
            out += u'E';
            ++i;
        } else {
            // Year letters and separators have the same meaning in Oracle, so raising the case is
            // enough.
            out += Format.at(i).toUpper();
            ++i;
        }
    }
    return out;
}

// Works like OraDateFormat, except that m means minutes here. For example, HH:mm:ss becomes
// HH24:MI:SS, and h:mm:ss tt becomes fmHH12fm:MI:SS AM.
QString OraTimeFormat(const QString &Format)
{
    // Decided before the loop, because the hour usually stands ahead of the day-half marker that
    // tells which clock is meant.
    const QString system = Format.contains(QStringLiteral("AMPM"), Qt::CaseInsensitive) || Format.contains(u't')
                               ? QStringLiteral("12") : QStringLiteral("24");
    QString out;
    int i = 0;
    while (i < Format.size()) {
        const QChar c = Format.at(i).toLower();
        if (c == u'\'' || c == u'"') {
            i = copyQuoted(Format, i, out);
        } else if (c == u'h') {
            const bool two = i + 1 < Format.size() && Format.at(i + 1).toLower() == u'h';
            out += two ? QStringLiteral("HH") + system : QStringLiteral("fmHH") + system + QStringLiteral("fm");
            i += two ? 2 : 1;
        } else if (c == u'm' || c == u'n') {
            const bool two = i + 1 < Format.size() && (Format.at(i + 1).toLower() == u'm' || Format.at(i + 1).toLower() == u'n');
            out += two ? QStringLiteral("MI") : QStringLiteral("fmMIfm");
            i += two ? 2 : 1;
        } else if (c == u's') {
            const bool two = i + 1 < Format.size() && Format.at(i + 1).toLower() == u's';
            out += two ? QStringLiteral("SS") : QStringLiteral("fmSSfm");
            i += two ? 2 : 1;
        } else if (c == u't' || c == u'z') {
            out += c == u't' ? QStringLiteral("AM") : QStringLiteral("FF");
            // The whole run is skipped, so tt gives a single AM and zzz a single FF.
            i += runLength(Format, i, c);
        } else if (Format.mid(i, 4).compare(QStringLiteral("AMPM"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AM");
            // All four letters are consumed together; otherwise each M would be read as minutes on
            // the next turns.
            i += 4;
        } else {
            out += Format.at(i).toUpper();
            ++i;
        }
    }
    return out;
}

TDM::TDM(QObject *owner)
    : QObject(owner)
    , AccessTbl(&m_session)
    , V_MENUCFG(&m_session)
    , V_SRVITEMS(&m_session)
{
    DM = this;
    RetriesLeft = 0;
    StoreLogInfo = IsStoreInReg();
    User = GetUser();
    Server = GetServer();
    Password.clear();
    int h = GetHome();
    TextsTranslated = false;
    // The unsigned comparison also catches negative numbers: -1 becomes a very large value. Only
    // 0..6 pass, and anything else is reported and replaced by 0.
    if (quint32(h) > 6) {
        MsgBox(fmt(GetCaseMsg(13), QString::number(h)), GetCaseMsg(0), ErrorBoxFlags);
        h = 0;
    }
    Home = h;
    AccessTbl.setName(QStringLiteral("AccessTbl"));
    AccessTbl.setSql(QStringLiteral("SELECT * FROM &shema.V_ACCESS"));
    V_MENUCFG.setName(QStringLiteral("V_MENUCFG"));
    V_MENUCFG.setSql(QStringList{QStringLiteral("select * from &shema.V_MENUCFG"), QStringLiteral("WHERE ACCESSID=:ACCESSID"),
                                 QStringLiteral("ORDER BY SORT_ORDER")});
    V_SRVITEMS.setName(QStringLiteral("V_SRVITEMS"));
    V_SRVITEMS.setSql(QStringList{QStringLiteral("SELECT * FROM &shema.V_SRVITEMS"), QStringLiteral("WHERE ITEMID=:ITEMID")});
    // The handler sits on the common session only, so a trial session in ChangeLogin does not pass
    // its server and user to the settings. The values are taken from the session, not from the
    // fields the login window fills.
    m_session.setOnConnectChange([this](db::Session &s, bool connected) {
        if (!connected)
            return;
        SetServer(s.server());
        SetUser(s.userName());
        SetHome(Home);
    });
}

TDM::~TDM()
{
    // A later TDM may have taken the pointer over, so only the object it still points to clears
    // it.
    if (DM == this)
        DM = nullptr;
    SetHostLoggedIn(false);
}

void TDM::SetForceChangeHandler(ForceChangeHandler handler)
{
    s_forceChange = std::move(handler);
}

QString TDM::ErrorText(const db::Error &e) const
{
    // The operator reads what happened, at which server, and what to check; the code
    // stays with the error for the program.
    const auto atServer = [this](int caseMsg, const char *check) {
        return GetCaseMsg(caseMsg) + QStringLiteral(": ") + ServerShown(Server) + u'\n' + TranslateHostText(QString::fromUtf8(check));
    };
    // The cases are Oracle error numbers. Those listed get a text of this module, and any other
    // shows the database's own message.
    switch (e.code()) {
    case 942:
        // If the session has no user name, the name that was typed is shown in upper case instead.
        return fmt(GetCaseMsg(9), m_session.userName().isEmpty() ? User.toUpper() : m_session.userName());
    case 4043:
        return GetCaseMsg(14);
    case 12154:
        return atServer(16, "Проверьте адрес сервера: папку базы данных или имя базы данных.");
    case 12545:
        return atServer(15, "Проверьте имя компьютера в адресе сервера.");
    case 12541:
    case 12560:
        return atServer(15, "Проверьте, что сервер базы данных запущен и принимает соединения по этому адресу и порту.");
    case 28000:
        return GetCaseMsg(17);
    case 1005:
        return GetCaseMsg(7);
    case 1017:
        return GetCaseMsg(8);
    default:
        return QString::fromUtf8(e.what()).trimmed();
    }
}

// Returns True or throws, never False. Only an expired password is handled here, with one change
// and one more attempt; other errors go to the caller.
bool TDM::ConnectOnce(db::Session &Session)
{
    const QString user = User.trimmed();
    const QString password = Encode ? EncodePassword(Password) : Password;
    try {
        Session.connect(Server, user, password);
        return true;
    } catch (const db::Error &e) {
        if (e.code() != db::ErrorCode::PasswordExpired)
            throw;
    }
    ChangeExpiredPassword();
    // The password is encoded afresh, because ChangeExpiredPassword has just replaced it and the
    // copy made above is the old one.
    Session.connect(Server, user, Encode ? EncodePassword(Password) : Password);
    return true;
}

// The database refuses the old password until a new one is set: ask for it, set it
// with the old one as proof, and log in with the new one.
void TDM::ChangeExpiredPassword()
{
    // The chosen handler is a copy kept alive by the reference, so replacing the static handler
    // during the call does not disturb it.
    const ForceChangeHandler &handler = s_forceChange ? s_forceChange : ForceChangeHandler(defaultForceChange);
    const QString newPassword = handler(*this, User.trimmed());
    // Postponing raises the expiry error again, so in the login window it counts as a failed
    // attempt like any other.
    if (newPassword.isEmpty())
        throw db::Error(db::ErrorCode::PasswordExpired, QStringLiteral("TDM::Connect"),
                        QStringLiteral("the password has expired and must be changed"));
    const QString oldSent = Encode ? EncodePassword(Password) : Password;
    db::Accounts::changeExpiredPassword(Server, User.trimmed(), oldSent, Encode ? EncodePassword(newPassword) : newPassword);
    // Stored only after the database accepted the change; if that call throws, the old password
    // stays in place.
    Password = newPassword;
}

// Repeats the window until a login succeeds, the operator cancels or the attempts run out. Server
// and User keep what was typed, so the next window starts from it, while the password is entered
// anew each time.
bool TDM::AskLogin(db::Session &Session, const QString &Scheme)
{
    for (;;) {
        TConnectDialog dialog(QApplication::activeWindow());
        dialog.SetTexts(fmt(GetCaseMsg(1), Scheme), GetCaseMsg(5), GetCaseMsg(6), GetCaseMsg(4), GetCaseMsg(3), GetCaseMsg(2));
        const QString shown = ServerShown(Server);
        dialog.edServer->setText(shown);
        dialog.edUser->setText(User);
        dialog.edPassword->clear();
        if (!User.trimmed().isEmpty())
            dialog.edPassword->setFocus();
        if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
            return false;
        // The address keeps what it carries unseen unless the operator typed another.
        if (const QString typed = dialog.edServer->text().trimmed(); typed != shown)
            Server = typed;
        User = dialog.edUser->text();
        Password = dialog.edPassword->text();
        try {
            return ConnectOnce(Session);
        } catch (const db::Error &e) {
            --RetriesLeft;
            MsgBox(ErrorText(e), GetCaseMsg(0), ErrorBoxFlags);
            // With RetriesLeft at 3, the third failure ends the loop. Since the test follows the
            // attempt, even a count of 0 allows one try.
            if (RetriesLeft <= 0)
                return false;
        }
    }
}

bool TDM::Connect(db::Session &Session, const QString &Scheme)
{
    try {
        if (LoginPrompt) {
            if (!AskLogin(Session, Scheme))
                return false;
        } else {
            // Without the window there is a single attempt, and its error is shown by the handlers
            // at the end.
            ConnectOnce(Session);
        }
        SessionDateFormat = OraDateFormat(QLocale().dateFormat(QLocale::ShortFormat));
        SessionTimeFormat = OraTimeFormat(QLocale().timeFormat(QLocale::LongFormat));
        const QString schema = Scheme.toUpper();
        // The checks run left to right: the name must be a valid identifier before it is looked
        // up, and the schema must contain V_SYSUSERS to count as one of this system.
        const bool known = db::Session::isValidIdentifier(schema) && Session.schemaExists(schema)
                           && Session.objectExists(QStringLiteral("V_SYSUSERS"), schema);
        if (known) {
            Session.setSchema(schema);
            if (CheckUser(Session, Session.userName()))
                return Session.isConnected();
        }
        // Reached both for an unsuitable schema and for a user missing from it; the operator sees
        // the same message.
        MsgBox(fmt(GetCaseMsg(9), Session.userName()), fmt(GetCaseMsg(1), Scheme), ErrorBoxFlags);
        return false;
    } catch (const db::Error &e) {
        MsgBox(ErrorText(e), fmt(GetCaseMsg(1), Scheme), win::MessageBoxFlag::Ok);
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("\"Exception\":") + QString::fromUtf8(e.what()).trimmed(), fmt(GetCaseMsg(1), Scheme),
               win::MessageBoxFlag::Ok);
    }
    return false;
}

// The result tells only whether the user is registered. A password change that is postponed or
// refused does not turn it into False.
bool TDM::CheckUser(db::Session &Session, const QString &User)
{
    db::Query q(&Session);
    q.setSql(QStringList{QStringLiteral("SELECT VSU.LOGIN, VSU.ID"), QStringLiteral("FROM &SHEMA.v_Sysusers VSU"),
                         QStringLiteral("WHERE VSU.LOGIN = :pUser")});
    q.setParamValue(QStringLiteral("pUser"), User.toUpper());
    q.open();
    const bool found = !q.isEmpty();
    const QString login = found ? q.value(QStringLiteral("LOGIN")).toString() : QString();
    if (NeedForcePwdChange(Session, login)) {
        const ForceChangeHandler &handler = s_forceChange ? s_forceChange : ForceChangeHandler(defaultForceChange);
        const QString newPassword = handler(*this, login);
        if (!newPassword.isEmpty()) {
            try {
                db::Accounts(Session).setPassword(login, Encode ? EncodePassword(newPassword) : newPassword);
                // The flag is cleared only after the new password was set. When the change is
                // postponed it stays at 1, and the next login asks again.
                Session.execute(QStringLiteral("UPDATE &schema.T_SYSUSERS SET FORCE_PASS_CHANGE = 0 WHERE LOGIN = :L"),
                                {{QStringLiteral("L"), login}});
                // A change of connection logs in again with what the login window was given.
                Password = newPassword;
            } catch (const db::Error &e) {
                MsgBox(QString::fromUtf8(e.what()).trimmed(), QString(), win::MessageBoxFlag::IconInformation);
            }
            Session.commit();
        }
    }
    return found;
}

bool TDM::NeedForcePwdChange(db::Session &Session, const QString &Login)
{
    db::Query q(&Session);
    q.setSql(QStringList{QStringLiteral("SELECT VSU.ID, VSU.LOGIN, VSU.FORCE_PASS_CHANGE"),
                         QStringLiteral("FROM &SHEMA.v_Sysusers_2 VSU"), QStringLiteral("WHERE VSU.LOGIN = :pUser")});
    q.setParamValue(QStringLiteral("pUser"), Login.toUpper());
    q.open();
    // A missing row or a null flag counts as no change needed.
    return !q.isEmpty() && q.value(QStringLiteral("FORCE_PASS_CHANGE")).toInt() == 1;
}

void TDM::ReadConfig()
{
    db::StoredProc proc(&m_session);
    proc.setStoredProcName(QStringLiteral("GET_CURRCONFIG"));
    proc.prepare();
    proc.execProc();
    const QVariant accessList = proc.paramByName(QStringLiteral("PACCESSLIST")).value();
    HasAccessList = !accessList.isNull();
    IsSysDba = proc.paramByName(QStringLiteral("PSYSDBA")).value().toInt() == 1;
    UserName = proc.paramByName(QStringLiteral("PUSER")).value().toString();
    // A null access list leaves AccessID at its earlier value, 0 at first, and that value must
    // still be found in the table below.
    if (HasAccessList)
        AccessID = accessList.toDouble();
    if (!AccessTbl.isActive()) {
        for (db::Query *q : {&AccessTbl, &V_MENUCFG, &V_SRVITEMS})
            q->close();
        AccessTbl.open();
    }
    // The exception is caught in Login, which withdraws the logged-in state and shows this text.
    if (!AccessTbl.locate(QStringLiteral("ACCESSID"), qint64(AccessID)))
        throw std::runtime_error((fmt(GetCaseMsg(11), QString::number(qint64(AccessID))) + u'\n' + GetCaseMsg(12)).toStdString());
    AccessName = AccessTbl.value(QStringLiteral("NAME")).toString();
    V_MENUCFG.setParamValue(QStringLiteral("ACCESSID"), qint64(AccessID));
    // Closing first makes the query run again with the new ACCESSID, even if the set was open for
    // another one.
    V_MENUCFG.close();
    V_MENUCFG.open();
}

void TDM::SetUserLanguages(const QString &LangIdText)
{
    if (!ExistsLangPack(Scheme, &m_session))
        return;
    bool ok = false;
    int n = LangIdText.trimmed().toInt(&ok);
    // Blank text selects 25, the number GetCaseMsg answers in Russian; text that is not a number
    // changes nothing.
    if (LangIdText.trimmed().isEmpty())
        n = 25;
    else if (!ok)
        return;
    db::StoredProc::call(m_session, QStringLiteral("LANG_PACK.SET_USER_APL_LANG"), QVariantList{n, 0});
    db::StoredProc::call(m_session, QStringLiteral("LANG_PACK.SET_USER_REP_LANG"), QVariantList{n, 0});
    m_session.commit();
}

bool TDM::Login(const QString &Scheme, const QString &LangIdText)
{
    LoggedIn = false;
    SetHostLoggedIn(false);
    RetriesLeft = Retries;
    this->Scheme = Scheme;
    Encode = IsEncode();
    if (m_session.isConnected())
        m_session.disconnect();
    // The application title, not a display name: Qt would append that to every window caption.
    QCoreApplication::setApplicationName(GetAppTitle());
    const bool connected = Connect(m_session, Scheme);
    // Cleared whether or not the connection succeeded, so ChangeLogin has to enter its password
    // again before each call.
    Password.clear();
    if (!connected)
        return false;
    try {
        ReadConfig();
        // Set only after ReadConfig succeeded. A failure in the language steps below still takes
        // it back in the handler.
        LoggedIn = true;
        SetHostLoggedIn(true);
        // The text -1 means that no language was requested, so the user's stored choice is left
        // alone.
        if (LangIdText != QStringLiteral("-1"))
            SetUserLanguages(LangIdText);
        if (!GetComLanguages())
            CreateComLanguages(this, this->Scheme.toUpper(), &m_session);
        // Translated once for each data module; a later login skips this step.
        if (!TextsTranslated) {
            TranslateHostTexts();
            TextsTranslated = true;
        }
        return true;
    } catch (const std::exception &e) {
        LoggedIn = false;
        SetHostLoggedIn(false);
        MsgBox(fmt(GetCaseMsg(10), QString::fromUtf8(e.what()).trimmed()), fmt(GetCaseMsg(1), Scheme), ErrorBoxFlags);
        return false;
    }
}

bool TDM::ChangeLogin(const QString &Scheme, const QString &LangIdText)
{
    // The new login is tried on a session of its own: the current one, with the open
    // services and their unsaved work, stays as it is until the new login is accepted.
    const QString server = Server;
    const QString user = User;
    RetriesLeft = Retries;
    Encode = IsEncode();
    bool accepted = false;
    {
        db::Session trial;
        const bool prompt = LoginPrompt;
        // The window is forced on for the trial, since another login has to be typed in, and the
        // former setting is put back right after.
        LoginPrompt = true;
        accepted = Connect(trial, Scheme);
        LoginPrompt = prompt;
    }
    if (!accepted) {
        // AskLogin writes each attempt into these fields, so a refused login must put the former
        // values back.
        Server = server;
        User = user;
        Password.clear();
        return false;
    }
    const bool prompt = LoginPrompt;
    // The trial left the accepted server, user and password in the fields, including a password
    // changed on the way. With the window off, Login uses them on the common session without
    // asking a second time.
    LoginPrompt = false;
    const bool done = Login(Scheme, LangIdText);
    LoginPrompt = prompt;
    return done;
}

void TDM::OpenConfig(double AccessID)
{
    if (!AccessTbl.isActive())
        AccessTbl.open();
    AccessTbl.locate(QStringLiteral("ACCESSID"), qint64(AccessID));
    // An open menu set keeps its rows; only a closed one is opened, with the ACCESSID of the
    // current access row.
    if (!V_MENUCFG.isActive()) {
        V_MENUCFG.setParamValue(QStringLiteral("ACCESSID"), AccessTbl.value(QStringLiteral("ACCESSID")));
        V_MENUCFG.open();
    }
}

bool TDM::GetCursor(const QString &SQL, db::Query &DataSet)
{
    // SQL without the schema macro is a caller's mistake and throws, while a database error is
    // logged and returned as False. Either spelling, shema or schema, is accepted in any letter
    // case.
    if (!SQL.contains(QStringLiteral("&shema"), Qt::CaseInsensitive) && !SQL.contains(QStringLiteral("&schema"), Qt::CaseInsensitive))
        throw std::logic_error(("TDM.GetCursor: \"Shema\" macro is not found in SQL \r\n" + SQL).toStdString());
    try {
        // The caller's data set stays bound to the common session after the call.
        DataSet.setSession(&m_session);
        DataSet.setSql(SQL);
        DataSet.open();
        return DataSet.isActive();
    } catch (const db::Error &e) {
        qWarning("TDM::GetCursor: %s", e.what());
        return false;
    }
}

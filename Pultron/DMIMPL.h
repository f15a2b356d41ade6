#pragma once

// The host's data module: it owns the session for the whole run and everything needed
// to open it, checks that the schema is one of this system and that the user is
// registered in it, forces a password change when asked to, and reads the user's menu
// configuration and access list.

#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class TDM : public QObject
{
    // Declared first: the data sets below are built on it.
    db::Session m_session;

public:
    explicit TDM(QObject *owner = nullptr);
    ~TDM() override;

    db::Session &CommonSession() { return m_session; }

    // What the session logs in with; set from Pultron.ini at creation, then by the
    // command-line switches and the login window. The password is dropped after login.
    QString Server;
    QString User;
    QString Password;
    int Home = 0;
    bool LoginPrompt = true;
    bool StoreLogInfo = false;
    int Retries = 3;

    bool Login(const QString &Scheme, const QString &LangIdText);
    // Another login, asked for in the login window, while this one is open. The current
    // session stays open until the new login is accepted; False (cancelled, refused)
    // leaves everything as it was. No password is kept for it.
    bool ChangeLogin(const QString &Scheme, const QString &LangIdText);
    void OpenConfig(double AccessID);
    bool GetCursor(const QString &SQL, db::Query &DataSet);

    QString GetUserName() const { return UserName; }
    QString GetSessionServer() const { return m_session.server(); }

    // Fields the main window reads.
    QString Scheme;
    bool HasAccessList = false;
    bool IsSysDba = false;
    QString UserName;
    double AccessID = 0;
    QString AccessName;
    bool Encode = false;
    int RetriesLeft = 0;
    bool LoggedIn = false;
    bool TextsTranslated = false;
    // The session's date and time formats in the database's notation.
    QString SessionDateFormat;
    QString SessionTimeFormat;

    db::Query AccessTbl;
    db::Query V_MENUCFG;
    db::Query V_SRVITEMS;

    // Turns a database error into the text the user reads (connection errors by number).
    QString ErrorText(const db::Error &e) const;

    // Asks for a new password when the account must change it; the default shows the
    // forced-change window. Returns the new password, empty when postponed.
    using ForceChangeHandler = std::function<QString(TDM &dm, const QString &login)>;
    static void SetForceChangeHandler(ForceChangeHandler handler);

private:
    bool Connect(db::Session &Session, const QString &Scheme);
    bool ConnectOnce(db::Session &Session);
    bool AskLogin(db::Session &Session, const QString &Scheme);
    bool CheckUser(db::Session &Session, const QString &User);
    bool NeedForcePwdChange(db::Session &Session, const QString &Login);
    void ChangeExpiredPassword();
    void SetUserLanguages(const QString &LangIdText);
    void ReadConfig();
};

// The one data module of the process; none before start-up creates it.
extern TDM *DM;

// Writes the language the user works in to Pultron.ini, only after a successful login
// and only when the language data module knows it.
void SaveLangId();

// The module's texts by number 0..17, in the user's language.
QString GetCaseMsg(int Number);

// The class library's short date and long time formats in the database's notation.
QString OraDateFormat(const QString &Format);
QString OraTimeFormat(const QString &Format);

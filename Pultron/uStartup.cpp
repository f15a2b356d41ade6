#include "uStartup.h"

#include "DMIMPL.h"
#include "MainPultronIMPL.h"
#include "dialogs.h"
#include "globalatoms.h"
#include "session.h"
#include "systemfolders.h"
#include "uHostWindows.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uSplash.h"
#include "uUpdater.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace {

const QString ParametersKey = QStringLiteral("rstrParameters");

QString parametersCaption()
{
    return GetLangText(ParametersKey, RuEn(QStringLiteral("Параметры"), QStringLiteral("Parameters")), WRD_WORDS);
}

void showNotExtracted(const QString &parameter, const QString &name)
{
    MsgBox(FmtParamNotExtracted(parameter, name), parametersCaption(), win::MessageBoxFlag::IconError);
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

win::GlobalAtoms &atoms()
{
    static win::GlobalAtoms table;
    return table;
}

} // namespace

bool IsSwitch(const QString &Parameter, QStringView Name)
{
    // A switch starts its parameter; a value that merely holds a switch's text (a folder
    // under "/home", a server address with "/user") is no switch.
    if (Parameter.size() < Name.size() + 1 || Parameter.at(0) != u'/')
        return false;
    if (!QStringView(Parameter).mid(1, Name.size()).startsWith(Name, Qt::CaseInsensitive))
        return false;
    return Parameter.size() == Name.size() + 1 || Parameter.at(Name.size() + 1) == u'=';
}

bool SwitchValue(const QString &Parameter, QString &Value)
{
    const qsizetype eq = Parameter.indexOf(u'=');
    if (eq < 0)
        return false;
    Value = Parameter.mid(eq + 1);
    return true;
}

void HideSecretSwitches(int argc, char **argv)
{
    const auto blank = [](char *from, char *to) { std::fill(from, to, 'x'); };
    for (int i = 1; i < argc; ++i) {
        char *arg = argv[i];
        const QString parameter = QString::fromLocal8Bit(arg);
        char *value = std::strchr(arg, '=');
        if (!value)
            continue;
        ++value;
        if (IsSwitch(parameter, u"password")) {
            blank(value, value + std::strlen(value));
        } else if (IsSwitch(parameter, u"server")) {
            // scheme://user:password@host...: the password runs from the ':' of the
            // user part to the '@' that ends it.
            char *authority = std::strstr(value, "://");
            if (!authority)
                continue;
            authority += 3;
            char *end = authority + std::strcspn(authority, "/?#");
            const auto lastAt = std::find(std::make_reverse_iterator(end), std::make_reverse_iterator(authority), '@');
            if (lastAt.base() == authority)
                continue;
            char *at = lastAt.base() - 1;
            char *colon = std::find(authority, at, ':');
            if (colon != at)
                blank(colon + 1, at);
        }
    }
}

TConnectionSwitches ParseConnectionSwitches(const QStringList &Parameters)
{
    TConnectionSwitches s;
    struct Switch
    {
        QStringView name;
        QString TConnectionSwitches::*field;
    };
    const Switch switches[] = {{u"shema", &TConnectionSwitches::Scheme},   {u"scheme", &TConnectionSwitches::Scheme},
                               {u"home", &TConnectionSwitches::Home},      {u"server", &TConnectionSwitches::Server},
                               {u"user", &TConnectionSwitches::User},      {u"password", &TConnectionSwitches::Password}};
    for (const QString &parameter : Parameters) {
        for (const Switch &sw : switches) {
            if (!IsSwitch(parameter, sw.name))
                continue;
            QString value;
            if (SwitchValue(parameter, value))
                s.*(sw.field) = value;
            else
                s.NotExtracted.append({parameter, sw.name.toString()});
        }
        if (IsSwitch(parameter, u"disable_reconnect"))
            s.DisableReconnect = true;
    }
    return s;
}

TOneShot OneShotSwitch(const QStringList &Parameters)
{
    if (Parameters.size() != 1)
        return TOneShot::None;
    const QString &p = Parameters.first();
    if (p == QStringLiteral("/?") || p == QStringLiteral("/help"))
        return TOneShot::Help;
    if (p == QStringLiteral("/home"))
        return TOneShot::Home;
    if (p.compare(QStringLiteral("/shema"), Qt::CaseInsensitive) == 0 || p.compare(QStringLiteral("/scheme"), Qt::CaseInsensitive) == 0)
        return TOneShot::Scheme;
    return TOneShot::None;
}

TPultronStartup::TPultronStartup()
{
    m_atom = atoms().add(QStringLiteral("ZAV_ATOM"));
}

TPultronStartup::~TPultronStartup()
{
    delete DM;
    if (m_atom)
        atoms().remove(m_atom);
}

bool TPultronStartup::SelectStartLanguage(const QStringList &Parameters)
{
    const int stored = GetLangId(25);
    m_langIdText = SelectLanguage(QStringLiteral("-1"), QString::number(stored), m_langName);
    // A stored language whose texts are gone is told once: later starts are in Russian.
    if (!HasLanguageTexts(stored))
        WriteLangId(0);
    for (const QString &p : Parameters) {
        if (!IsSwitch(p, u"langid"))
            continue;
        QString value;
        if (!SwitchValue(p, value))
            showNotExtracted(p, QStringLiteral("langid"));
        else if (!isWholeNumber(value))
            // Refused, and the start goes on in the language chosen so far.
            MsgBox(FmtParamNotCorrect(QStringLiteral("langid"), value), parametersCaption(), win::MessageBoxFlag::IconError);
        else
            m_langIdText = SelectLanguage(m_langIdText, value, m_langName);
        break;
    }
    return true;
}

bool TPultronStartup::RunUpdater()
{
    TUpdaterLink link;
    if (!link.StartUpdater(m_langIdText.toInt()))
        return true;
    return link.WaitUpdater() != TUpdaterAnswer::End;
}

void TPultronStartup::ApplyConnectionSwitches(const QStringList &Parameters)
{
    const TConnectionSwitches s = ParseConnectionSwitches(Parameters);
    for (const auto &missing : s.NotExtracted)
        showNotExtracted(missing.first, missing.second);
    m_disableReconnect = s.DisableReconnect;
    QString scheme = s.Scheme;
    if (scheme == QStringLiteral("?"))
        scheme = HostWindows().ShowSchemeDialog();
    // A name that is no plain identifier would be kept as the active schema of every later
    // start: refused, and the start goes on with the schema active so far.
    if (!scheme.isEmpty() && scheme != QStringLiteral("-1")) {
        if (db::Session::isValidIdentifier(scheme))
            SetActiveScheme(scheme);
        else
            MsgBox(FmtParamNotCorrect(QStringLiteral("scheme"), scheme), parametersCaption(), win::MessageBoxFlag::IconError);
    }
    const bool server = s.Server != QStringLiteral("-1");
    const bool user = s.User != QStringLiteral("-1");
    const bool password = s.Password != QStringLiteral("-1");
    if (server)
        DM->Server = s.Server;
    if (user)
        DM->User = s.User;
    if (password)
        DM->Password = s.Password;
    DM->LoginPrompt = !(server && user && password);
    if (s.Home != QStringLiteral("-1")) {
        const bool ok = s.Home.size() == 1 && s.Home.at(0) >= u'0' && s.Home.at(0) <= u'6';
        if (!ok)
            MsgBox(FmtParamNotCorrect(QStringLiteral("Oracle Home"), s.Home), parametersCaption(), win::MessageBoxFlag::IconError);
        DM->Home = ok ? s.Home.toInt() : 0;
    }
    if (server || user)
        DM->StoreLogInfo = false;
    if (m_langIdText.isEmpty())
        m_langIdText = QStringLiteral("-1");
}

std::unique_ptr<TfmMain> TPultronStartup::LoginAndCreate()
{
    const QString scheme = GetActiveScheme();
    if (!DM->Login(scheme, m_langIdText))
        return nullptr;
    if (IsViewLogo())
        GetSplash()->SetText(GetLangText(QStringLiteral("rstr_act_ServiceListLoading"),
                                         RuEn(QStringLiteral("Загрузка списка сервисов..."), QStringLiteral("Service list loading...")),
                                         WRD_WORDS));
    auto main = std::make_unique<TfmMain>();
    main->Scheme = scheme;
    main->PrevScheme = scheme;
    main->LangId = m_langIdText.toInt();
    return main;
}

std::unique_ptr<TfmMain> TPultronStartup::Start(const QStringList &Parameters)
{
    // The application title (message boxes without a caption show it); a display name
    // would end every window caption in " — " and this title.
    QCoreApplication::setApplicationName(QStringLiteral("*****"));
    SelectStartLanguage(Parameters);
    if (OneShotSwitch(Parameters) == TOneShot::Help) {
        // Asked from a terminal, the help goes there; started from the desktop, in a box.
        const QString help = GetHelpText();
        std::fputs(help.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (!isatty(STDOUT_FILENO))
            MsgBox(help, parametersCaption(), win::MessageBoxFlag::IconInformation);
        return nullptr;
    }
    if (!RunUpdater())
        return nullptr;
    if (OneShotSwitch(Parameters) == TOneShot::Home) {
        HostWindows().ShowHomeDialog();
        return nullptr;
    }
    if (OneShotSwitch(Parameters) == TOneShot::Scheme) {
        HostWindows().ShowSchemeDialog();
        return nullptr;
    }
    new TDM;
    try {
        ApplyConnectionSwitches(Parameters);
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(), QString(), win::MessageBoxFlag::IconInformation);
    }
    std::unique_ptr<TfmMain> main;
    try {
        main = LoginAndCreate();
    } catch (const std::exception &e) {
        MsgBox(QString::fromUtf8(e.what()).trimmed(),
               GetLangText(QStringLiteral("rstr_act_ConnectionDB"), RuEn(QStringLiteral("Соединение с БД"), QStringLiteral("Connection with DB")), WRD_WORDS),
               win::MessageBoxFlag::IconError);
        return nullptr;
    }
    if (!main)
        return nullptr;
    main->DisableReconnect = m_disableReconnect;
    if (!main->Build())
        return nullptr;
    const QString icon = QDir(win::programFolder()).filePath(QStringLiteral("Data/PultronIcon.ico"));
    if (QFileInfo::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
    return main;
}

void TPultronStartup::Finish()
{
    SaveLangId();
}

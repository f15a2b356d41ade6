#pragma once

// The host's way from process start to the message loop and back.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TfmMain;

// True when the parameter is the switch "/Name" (any case), alone or followed by "=".
bool IsSwitch(const QString &Parameter, QStringView Name);
// The value of a switch: the text after its "="; False when there is no "=".
bool SwitchValue(const QString &Parameter, QString &Value);

// Overwrites, in the process's own argument list, the value of "/password=" and the
// password of a "/server=" address in URL form, so that the process list does not show
// them. Called once the parameters have been read.
void HideSecretSwitches(int argc, char **argv);

// The connection switches, "-1" where not given.
struct TConnectionSwitches
{
    QString Scheme = QStringLiteral("-1");
    QString Server = QStringLiteral("-1");
    QString User = QStringLiteral("-1");
    QString Password = QStringLiteral("-1");
    QString Home = QStringLiteral("-1");
    bool DisableReconnect = false;
    // (parameter, switch name) of each switch given without a value.
    QList<QPair<QString, QString>> NotExtracted;
};

// Parameters without the program (argv[1..]); the last one given wins.
TConnectionSwitches ParseConnectionSwitches(const QStringList &Parameters);

enum class TOneShot { None, Help, Home, Scheme };
TOneShot OneShotSwitch(const QStringList &Parameters);

// Runs the start-up; a main window ready for the message loop, or none when the
// start-up ended. Parameters exclude the program.
class TPultronStartup
{
public:
    TPultronStartup();
    ~TPultronStartup();

    std::unique_ptr<TfmMain> Start(const QStringList &Parameters);
    // After the message loop: writes the language when the last login succeeded.
    void Finish();

    QString LangIdText() const { return m_langIdText; }
    QString LangName() const { return m_langName; }
    bool DisableReconnect() const { return m_disableReconnect; }

private:
    bool SelectStartLanguage(const QStringList &Parameters);
    bool RunUpdater();
    void ApplyConnectionSwitches(const QStringList &Parameters);
    std::unique_ptr<TfmMain> LoginAndCreate();

    QString m_langIdText = QStringLiteral("-1");
    QString m_langName;
    bool m_disableReconnect = false;
    quint16 m_atom = 0;
};

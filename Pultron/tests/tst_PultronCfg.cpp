// Settings file, language files, command line and the small rules of the host that need
// no database.

#include "CallbackIMPL.h"
#include "DMIMPL.h"
#include "MainPultronIMPL.h"
#include "inifile.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uBaseService.h"
#include "uPasswordForm.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uServiceExports.h"
#include "uSplash.h"
#include "uStartup.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// Every test row starts with an empty program folder and forgotten settings, because init and
// cleanup run around each one. The tests then write the ini files they need and only afterwards
// call the functions that read them. Program folder and loaded settings are process-wide, so a
// test that skipped this setup would see its predecessor's state. The slots ending in _data supply
// rows to the slot of the same name.
class tst_PultronCfg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void switchValue_data();
    void switchValue();
    void connectionSwitches_data();
    void connectionSwitches();
    void oneShot_data();
    void oneShot();
    void hideSecrets_data();
    void hideSecrets();

    void activeScheme_data();
    void activeScheme();
    void schemeListInFileOrder();
    void addSchemeRefusesEmpty();
    void formFlagsRoundTrip();
    void helpSectionIsCommaText();
    void appTitleFallsBack();
    void selectLanguage_data();
    void selectLanguage();
    void helpText_data();
    void helpText();

    void encodePassword_data();
    void encodePassword();
    void dateFormat_data();
    void dateFormat();
    void timeFormat_data();
    void timeFormat();

    void accessMode_data();
    void accessMode();
    void accessListIsLimited();
    void callbackWithoutTarget();
    void splashPanelHeight_data();
    void splashPanelHeight();
    void oneShotStartup_data();
    void oneShotStartup();
    void switchRefused_data();
    void switchRefused();
    void languageWithoutTexts();
    void switchMessagesInEnglish();

private:
    void writeFile(const QString &relative, const QByteArray &text);
    // Held by pointer so that each row gets a new folder and cleanup can delete it at a fixed
    // point.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_PultronCfg::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    win::setProgramFolder(m_dir->path());
    // The reset comes after the folder change, so the next access to the settings goes to
    // Pultron.ini in the new folder and not to values kept from before.
    ResetPultronCfg();
}

void tst_PultronCfg::cleanup()
{
    // The settings are dropped while their folder still exists; only then is the folder name
    // cleared and the folder deleted.
    ResetPultronCfg();
    win::setProgramFolder(QString());
    m_dir.reset();
}

void tst_PultronCfg::writeFile(const QString &relative, const QByteArray &text)
{
    const QString path = m_dir->filePath(relative);
    // Creates "Res" for paths such as "Res/Langs.ini", since opening a file does not create its
    // folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failure here is recorded but leaves only this helper; the calling test carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

void tst_PultronCfg::switchValue_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("has");
    QTest::addColumn<QString>("value");
    // The flag tells a switch with an empty value from one with no equals sign: "/home=" gives
    // true and an empty text, "/user" gives false.
    QTest::newRow("plain") << "/server=db1" << true << "db1";
    QTest::newRow("the first equals ends the name") << "/server=a=b" << true << "a=b";
    QTest::newRow("empty value") << "/home=" << true << "";
    QTest::newRow("no equals") << "/user" << false << "";
}

void tst_PultronCfg::switchValue()
{
    QFETCH(QString, parameter);
    QFETCH(bool, has);
    QFETCH(QString, value);
    QString got;
    QCOMPARE(SwitchValue(parameter, got), has);
    // For "/user" got stays the null string it began as, which compares equal to the empty text
    // expected.
    QCOMPARE(got, value);
}

void tst_PultronCfg::connectionSwitches_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("disable");
    QTest::addColumn<QStringList>("notExtracted");
    // "-1" stands for a switch that was not given, so an empty value remains a value of its own.
    QTest::newRow("none") << QStringList{} << "-1" << "-1" << "-1" << "-1" << "-1" << false << QStringList{};
    QTest::newRow("all") << QStringList{"/scheme=KIV", "/server=/data/demo", "/user=kivadmin", "/password=kiv", "/home=2", "/disable_reconnect"}
                         << "KIV" << "/data/demo" << "kivadmin" << "kiv" << "2" << true << QStringList{};
    QTest::newRow("shema spelling, any case") << QStringList{"/SHEMA=abc"} << "abc" << "-1" << "-1" << "-1" << "-1" << false << QStringList{};
    QTest::newRow("last wins") << QStringList{"/user=a", "/user=b"} << "-1" << "-1" << "b" << "-1" << "-1" << false << QStringList{};
    QTest::newRow("value after the first equals") << QStringList{"/server=a=b"} << "-1" << "a=b" << "-1" << "-1" << "-1" << false << QStringList{};
    QTest::newRow("address with a query") << QStringList{"/server=postgresql://u:p@h/kiv?sslmode=require"} << "-1"
                                          << "postgresql://u:p@h/kiv?sslmode=require" << "-1" << "-1" << "-1" << false << QStringList{};
    // The value contains "/home", which must not be taken for the switch of that name.
    QTest::newRow("a folder under /home/user is a value") << QStringList{"/server=/home/user/.local/share/kiv/demo"} << "-1"
                                                          << "/home/user/.local/share/kiv/demo" << "-1" << "-1" << "-1" << false << QStringList{};
    // Only "/USER=c" counts: the first text does not begin with the slash, the second has none,
    // and "/homes" is a different name.
    QTest::newRow("a switch only at the start") << QStringList{"x/user=a", "server=b", "/homes=1", "/USER=c"} << "-1" << "-1" << "c"
                                                << "-1" << "-1" << false << QStringList{};
    // Without an equals sign the field keeps "-1" and the name is reported, without its slash and
    // in the order given.
    QTest::newRow("missing values") << QStringList{"/user", "/home"} << "-1" << "-1" << "-1" << "-1" << "-1" << false << QStringList{"user", "home"};
    QTest::newRow("a value holds no switch") << QStringList{"/server=/user=x", "/password=/disable_reconnect"} << "-1" << "/user=x"
                                             << "-1" << "/disable_reconnect" << "-1" << false << QStringList{};
    QTest::newRow("disable_reconnect any case") << QStringList{"/DISABLE_RECONNECT"} << "-1" << "-1" << "-1" << "-1" << "-1" << true
                                                << QStringList{};
}

void tst_PultronCfg::connectionSwitches()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, scheme);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, home);
    QFETCH(bool, disable);
    QFETCH(QStringList, notExtracted);
    const TConnectionSwitches s = ParseConnectionSwitches(parameters);
    QCOMPARE(s.Scheme, scheme);
    QCOMPARE(s.User, user);
    QCOMPARE(s.Password, password);
    QCOMPARE(s.Home, home);
    QCOMPARE(s.DisableReconnect, disable);
    QStringList missing;
    // Only the second half of each pair, the switch name, is compared.
    for (const auto &m : s.NotExtracted)
        missing.append(m.second);
    QCOMPARE(missing, notExtracted);
    QCOMPARE(s.Server, server);
}

void tst_PultronCfg::hideSecrets_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("shown");
    // The mask has one x for each byte of the password, and the name keeps its spelling. A
    // six-byte password gives six x, an empty one gives none.
    QTest::newRow("password") << QByteArray("/password=secret") << QByteArray("/password=xxxxxx");
    QTest::newRow("password, any case") << QByteArray("/PassWord=a=b") << QByteArray("/PassWord=xxx");
    QTest::newRow("empty password") << QByteArray("/password=") << QByteArray("/password=");
    // The password itself contains an @, so it runs to the last @ before the path. Stopping at the
    // first would leave its tail visible.
    QTest::newRow("address with a password") << QByteArray("/server=postgresql://KIVADMIN:s3cr@t@db:5432/kiv")
                                             << QByteArray("/server=postgresql://KIVADMIN:xxxxxx@db:5432/kiv");
    QTest::newRow("address without a password") << QByteArray("/server=postgresql://KIVADMIN@db/kiv")
                                                << QByteArray("/server=postgresql://KIVADMIN@db/kiv");
    // The host part ends at the first slash after "//", so a colon and an @ in the path are not
    // read as user and password.
    QTest::newRow("@ in the path only") << QByteArray("/server=postgresql://db/k:i@v") << QByteArray("/server=postgresql://db/k:i@v");
    QTest::newRow("folder") << QByteArray("/server=/home/user/demo") << QByteArray("/server=/home/user/demo");
    QTest::newRow("not a switch") << QByteArray("x/password=secret") << QByteArray("x/password=secret");
    QTest::newRow("user") << QByteArray("/user=a:b@c") << QByteArray("/user=a:b@c");
}

// The process list shows the arguments' memory: the secrets there are overwritten in place.
void tst_PultronCfg::hideSecrets()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, shown);
    QByteArray program("Pultron");
    QByteArray other("/langid=25");
    // The pointers lead into the byte arrays' own buffers, so these must outlive argv. data()
    // detaches them, which keeps the row's stored data unchanged while the buffers are
    // overwritten. The closing null follows the form of main's argv.
    char *argv[] = {program.data(), argument.data(), other.data(), nullptr};
    HideSecretSwitches(3, argv);
    QCOMPARE(QByteArray(argv[1]), shown);
    // The neighbouring argument must stay as it was; a mask written past the end of its own
    // argument could reach other memory.
    QCOMPARE(QByteArray(argv[2]), QByteArray("/langid=25"));
}

void tst_PultronCfg::oneShot_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<int>("kind");
    QTest::newRow("/?") << QStringList{"/?"} << int(TOneShot::Help);
    QTest::newRow("/help") << QStringList{"/help"} << int(TOneShot::Help);
    // Case matters for /help and /home but not for /scheme and /shema.
    QTest::newRow("/HELP is not help") << QStringList{"/HELP"} << int(TOneShot::None);
    // A one-shot switch must stand alone: with a second parameter neither of the two takes effect.
    QTest::newRow("/? with more is not help") << QStringList{"/?", "/home"} << int(TOneShot::None);
    QTest::newRow("/home") << QStringList{"/home"} << int(TOneShot::Home);
    QTest::newRow("/HOME is case-sensitive") << QStringList{"/HOME"} << int(TOneShot::None);
    QTest::newRow("/SCHEME ignores case") << QStringList{"/SCHEME"} << int(TOneShot::Scheme);
    QTest::newRow("/shema") << QStringList{"/shema"} << int(TOneShot::Scheme);
    // With a value, /scheme belongs to ParseConnectionSwitches and the start goes on normally.
    QTest::newRow("/scheme=x is no one-shot") << QStringList{"/scheme=x"} << int(TOneShot::None);
}

void tst_PultronCfg::oneShot()
{
    QFETCH(QStringList, parameters);
    QFETCH(int, kind);
    QCOMPARE(int(OneShotSwitch(parameters)), kind);
}

void tst_PultronCfg::activeScheme_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("setTo");
    QTest::addColumn<QStringList>("afterSet");
    // Without any scheme the default name is active. It also gets an entry in the section, which
    // is why it appears as 0 once another scheme is set.
    QTest::newRow("fresh") << QByteArray() << "DORVALEX5" << "X" << QStringList{"DORVALEX5=0", "X=1"};
    // When several entries are true the first in the file wins, and setting a scheme turns all
    // others off.
    QTest::newRow("first true") << QByteArray("[SCHEMES]\nA=0\nB=1\nC=1\n") << "B" << "C" << QStringList{"A=0", "B=0", "C=1"};
    QTest::newRow("not boolean reads false") << QByteArray("[SCHEMES]\nA=yes\nB=1\n") << "B" << "A" << QStringList{"A=1", "B=0"};
    QTest::newRow("none true") << QByteArray("[SCHEMES]\nA=0\n") << "DORVALEX5" << "A" << QStringList{"A=1", "DORVALEX5=0"};
}

void tst_PultronCfg::activeScheme()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, active);
    QFETCH(QString, setTo);
    QFETCH(QStringList, afterSet);
    if (!ini.isEmpty())
        writeFile(QStringLiteral("Pultron.ini"), ini);
    QCOMPARE(GetActiveScheme(), active);
    SetActiveScheme(setTo);
    QStringList values = PultronIni().readSectionValues(QStringLiteral("SCHEMES"));
    // Sorting makes the comparison independent of the order in the file, which
    // schemeListInFileOrder checks.
    values.sort();
    QCOMPARE(values, afterSet);
    QCOMPARE(GetActiveScheme(), setTo);
}

void tst_PultronCfg::schemeListInFileOrder()
{
    writeFile(QStringLiteral("Pultron.ini"), "[SCHEMES]\nZeta=0\nAlpha=1\nMid=0\n");
    QStringList schemes;
    GetSchemes(&schemes);
    QCOMPARE(schemes, (QStringList{"Zeta", "Alpha", "Mid"}));
    DeleteScheme(QStringLiteral("Alpha"));
    AddScheme(QStringLiteral("New"), false);
    // The same list is passed again and must come back with only the current names, so GetSchemes
    // replaces its contents. A new scheme goes to the end.
    GetSchemes(&schemes);
    QCOMPARE(schemes, (QStringList{"Zeta", "Mid", "New"}));
}

void tst_PultronCfg::addSchemeRefusesEmpty()
{
    // A single blank counts as an empty name.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AddScheme(QStringLiteral(" "), true));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, GetSchemes(nullptr));
}

void tst_PultronCfg::formFlagsRoundTrip()
{
    // No Pultron.ini exists yet, so these seven values are the built-in defaults.
    QCOMPARE(IsHideMinimized(), true);
    QCOMPARE(IsMiniTB(), true);
    QCOMPARE(IsCreateSeps(), true);
    QCOMPARE(IsFormTop(), false);
    QCOMPARE(IsViewLogo(), false);
    QCOMPARE(GetServer(), QStringLiteral("DORVALEX"));
    QCOMPARE(GetUser(), QStringLiteral("DV_USER"));
    SetFormTop(true);
    SetCreateSeps(false);
    SetServer(QStringLiteral("/srv/db"));
    // Forgetting the loaded settings makes the getters below depend on what the setters stored in
    // the file, not on values in memory.
    ResetPultronCfg();
    QCOMPARE(IsFormTop(), true);
    QCOMPARE(IsCreateSeps(), false);
    QCOMPARE(GetServer(), QStringLiteral("/srv/db"));
    rtl::IniFile ini(m_dir->filePath(QStringLiteral("Pultron.ini")));
    // Read through a separate IniFile, which pins the stored form: a true flag is the text "1".
    QCOMPARE(ini.readString(QStringLiteral("FORM"), QStringLiteral("FormTop"), QString()), QStringLiteral("1"));
}

void tst_PultronCfg::helpSectionIsCommaText()
{
    writeFile(QStringLiteral("Res/Langs.ini"), "[LANGS]\n9=En\n");
    // In comma text the quotes keep "b, c" together, so the value has three parts and not four.
    writeFile(QStringLiteral("Res/En.ini"), "[WRD_HELP]\nrstr_HelpText=a,\"b, c\",d\n[WRD_WORDS]\nk=word\n");
    win::ScriptedDialogs dialogs;
    QString name;
    // Langs.ini turns number 9 into the name En, and En.ini then supplies the texts. This must
    // come before GetLangText, which reads from the selected language.
    QCOMPARE(SelectLanguage(QStringLiteral("-1"), QStringLiteral("9"), name), QStringLiteral("9"));
    // Every part becomes a line with its own line end, the last one included.
    QCOMPARE(GetLangText(QStringLiteral("rstr_HelpText"), QString(), WRD_HELP), QStringLiteral("a\r\nb, c\r\nd\r\n"));
    QCOMPARE(GetLangText(QStringLiteral("k"), QStringLiteral("def"), WRD_WORDS), QStringLiteral("word"));
    QCOMPARE(GetLangText(QStringLiteral("missing"), QStringLiteral("def"), WRD_MESSAGE), QStringLiteral("def"));
}

void tst_PultronCfg::appTitleFallsBack()
{
    // CAPTION under LANG_REFERENCE names a language text and not the title itself. That text does
    // not exist here, so the caption under FORM is used.
    writeFile(QStringLiteral("Pultron.ini"), "[LANG_REFERENCE]\nCAPTION=rstrMissing\n[FORM]\nCAPTION=Form caption\n");
    QCOMPARE(GetAppTitle(), QStringLiteral("Form caption"));
    // The key is removed through the shared settings object, so the next call sees the change
    // without a reset.
    PultronIni().deleteKey(QStringLiteral("FORM"), QStringLiteral("CAPTION"));
    QCOMPARE(GetAppTitle(), GetDefaultTitle());
    QVERIFY(!GetAppTitle().isEmpty());
}

void tst_PultronCfg::selectLanguage_data()
{
    QTest::addColumn<bool>("langs");
    QTest::addColumn<bool>("enFile");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("warnings");
    // A previous value of "-1" means that no language was selected yet. The last column is the
    // number of message boxes the user must close.
    QTest::newRow("english present") << true << true << "-1" << "9" << "9" << 0;
    QTest::newRow("english missing") << true << false << "-1" << "9" << "25" << 1;
    // On a first call there is nothing to keep, so a missing list gives two boxes and ends in
    // Russian. With 9 selected before, as in the next row, it gives one box and 9 stays.
    QTest::newRow("no list at first call") << false << true << "-1" << "9" << "25" << 2;
    QTest::newRow("no list keeps previous") << false << true << "9" << "12" << "9" << 1;
    // Russian needs no language file: Ru.ini is listed but never written, and there is still no
    // box.
    QTest::newRow("russian without file, no warning") << true << false << "-1" << "25" << "25" << 0;
    QTest::newRow("unlisted number keeps file of step one") << true << true << "-1" << "77" << "25" << 1;
}

void tst_PultronCfg::selectLanguage()
{
    QFETCH(bool, langs);
    QFETCH(bool, enFile);
    QFETCH(QString, previous);
    QFETCH(QString, requested);
    QFETCH(QString, result);
    QFETCH(int, warnings);
    if (langs)
        writeFile(QStringLiteral("Res/Langs.ini"), "[LANGS]\n9=En\n25=Ru\n");
    if (enFile)
        writeFile(QStringLiteral("Res/En.ini"), "[WRD_WORDS]\nx=y\n");
    win::ScriptedDialogs dialogs;
    // One answer is queued for each expected box, and each must mention an ini file. The check for
    // zero remaining answers below proves that all of them were shown.
    for (int i = 0; i < warnings; ++i)
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral(".ini"));
    QString name;
    QCOMPARE(SelectLanguage(previous, requested, name), result);
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_PultronCfg::helpText_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("russian default") << QByteArray() << "</?> - Справка по параметрам;";
    // LangID alone switches the help to English; no language file is written for this row.
    QTest::newRow("english by LangID") << QByteArray("[START]\nLangID=9\n") << "</?> - Help on parameters;";
}

void tst_PultronCfg::helpText()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, firstLine);
    if (!ini.isEmpty())
        writeFile(QStringLiteral("Pultron.ini"), ini);
    const QStringList lines = GetHelpText().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), firstLine);
    // Checked before the eighth line is read by index, because at() requires a valid one. That
    // line is the blank between two parts of the help.
    QVERIFY(lines.size() >= 9);
    QCOMPARE(lines.at(7), QString());
}

void tst_PultronCfg::encodePassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    // A password is enclosed in double quotes unless it already begins or ends with one. A quote
    // in the middle does not count and is not doubled: ab"c becomes "ab"c".
    QTest::newRow("plain is enclosed") << "secret" << "\"secret\"";
    QTest::newRow("already enclosed") << "\"secret\"" << "\"secret\"";
    QTest::newRow("begins with marker") << "\"abc" << "\"abc";
    QTest::newRow("only marker last") << "abc\"" << "abc\"";
    QTest::newRow("marker inside") << "ab\"c" << "\"ab\"c\"";
    // An empty password stays empty and does not become a pair of quotes. The two texts after it
    // are also passed on unchanged.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("fixed one character") << "*" << "*";
    QTest::newRow("fixed word any case") << "pb_kern" << "pb_kern";
}

void tst_PultronCfg::encodePassword()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(EncodePassword(typed), sent);
}

void tst_PultronCfg::dateFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("oracle");
    QTest::newRow("dotted") << "dd.MM.yyyy" << "DD.MM.YYYY";
    // In Oracle fm switches padding off and the next fm switches it on again, so each single
    // letter is wrapped by itself. Thus d/M/yy shows 5/3/24 while dd and MM keep their leading
    // zeros.
    QTest::newRow("single letters") << "d/M/yy" << "fmDDfm/fmMMfm/YY";
    // DAY is padded with blanks to the longest day name unless fm is in force, hence the wrapping.
    QTest::newRow("names") << "dddd, d MMMM yyyy" << "fmDAYfm, fmDDfm MONTH YYYY";
    // Literal text moves from single quotes to the double quotes Oracle uses. In the next row the
    // closing quote is added although the format lacks it.
    QTest::newRow("quoted") << "dd 'de' MMM" << "DD \"de\" MON";
    QTest::newRow("unclosed quote") << "dd 'x" << "DD \"x\"";
    QTest::newRow("era") << "gg yyyy" << "EE YYYY";
}

void tst_PultronCfg::dateFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, oracle);
    QCOMPARE(OraDateFormat(format), oracle);
}

void tst_PultronCfg::timeFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("oracle");
    // The case of the hour letter chooses between HH24 and HH12, and a single letter gets the same
    // fm wrapping as in dates.
    QTest::newRow("24 hours") << "H:mm:ss" << "fmHH24fm:MI:SS";
    QTest::newRow("12 hours") << "h:mm:ss tt" << "fmHH12fm:MI:SS AM";
    QTest::newRow("two-digit hours") << "HH:mm" << "HH24:MI";
    QTest::newRow("milliseconds") << "HH:mm:ss.zzz" << "HH24:MI:SS.FF";
    // Minutes may be written nn as well as mm; AMPM and tt both become AM.
    QTest::newRow("ampm word") << "hh:nn AMPM" << "HH12:MI AM";
}

void tst_PultronCfg::timeFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, oracle);
    QCOMPARE(OraTimeFormat(format), oracle);
}

void tst_PultronCfg::accessMode_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("expected");
    // The mode has one character more than there are rights, and right i is at index i: in "1010"
    // index 2 is the second right.
    QTest::newRow("second granted") << 3 << "1010" << "1010";
    // Missing characters are filled with 0, so a short text cannot grant more. A long one is cut:
    // "1111" with two rights becomes "111".
    QTest::newRow("short text grants nothing more") << 3 << "1" << "1000";
    QTest::newRow("empty list keeps the text") << 0 << "1101" << "1101";
    QTest::newRow("all granted") << 2 << "1111" << "111";
    // Only the character 1 grants; x and + both read as 0.
    QTest::newRow("other characters deny") << 2 << "1x+" << "100";
}

void tst_PultronCfg::accessMode()
{
    QFETCH(int, rights);
    QFETCH(QString, mode);
    QFETCH(QString, expected);
    TBaseService service;
    service.GUID = QStringLiteral("{G}");
    for (int i = 1; i <= rights; ++i) {
        const TServiceAccess access{i, u"{G}", u"right"};
        // Add returns the zero-based place of the new item, so right 1 lands at 0.
        QCOMPARE(service.AccessList.Add(std::make_unique<TAccessItem>(access)), i - 1);
    }
    service.SetMode(mode);
    QCOMPARE(service.GetMode(), expected);
}

void tst_PultronCfg::accessListIsLimited()
{
    win::ScriptedDialogs dialogs;
    // The answer is queued beforehand because the box appears inside the Add call that exceeds the
    // limit.
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("maximum size = 254"));
    TAccessList list;
    for (int i = 1; i <= TAccessList::MaxItems; ++i) {
        const TServiceAccess access{i, u"{G}", u"r"};
        list.Add(std::make_unique<TAccessItem>(access));
    }
    const TServiceAccess extra{255, u"{G}", u"r"};
    // A full list refuses with -1 and a box and does not throw; the count stays at 254.
    QCOMPARE(list.Add(std::make_unique<TAccessItem>(extra)), -1);
    QCOMPARE(list.Count(), 254);
    // The mode text is again one longer than the list: 254 + 1.
    QCOMPARE(list.GetMode().size(), 255);
    const TServiceAccess bad{0, u"{G}", u"r"};
    // Identifiers start at 1, and 0 is refused when the item is built, before it reaches a list.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TAccessItem{bad});
}

void tst_PultronCfg::callbackWithoutTarget()
{
    TCallback callback;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, callback.ExecServiceCmd(nullptr, u"x", 1));
    // The target returns the length of the second text plus the command, so "abc" with 1 gives 3 +
    // 1 = 4. The null first text is passed along but not read.
    callback.SetTarget([](const char16_t *, const char16_t *g2, quint8 cmd) { return QString::fromUtf16(g2).size() + cmd; });
    QCOMPARE(callback.ExecServiceCmd(nullptr, u"abc", 1), 4);
    QCOMPARE(callback.Reserved(), 0);
}

void tst_PultronCfg::splashPanelHeight_data()
{
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("height");
    // Both this row and the next fit 10 for each product plus 11: 10 + 11 = 21 and 110 + 11 = 121.
    // Twenty-two products would need 231 but give 0, so the panel has an upper limit somewhere
    // between.
    QTest::newRow("one") << 1 << 21;
    QTest::newRow("eleven") << 11 << 121;
    QTest::newRow("twenty-two") << 22 << 0;
}

void tst_PultronCfg::splashPanelHeight()
{
    QFETCH(int, products);
    QFETCH(int, height);
    QCOMPARE(SplashProductPanelHeight(products), height);
}

void tst_PultronCfg::oneShotStartup_data()
{
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("message");
    QTest::newRow("/? shows the help") << QStringList{"/?"} << "</?> - Справка по параметрам;";
    QTest::newRow("/help") << QStringList{"/help"} << "</?> - Справка по параметрам;";
    QTest::newRow("/home opens the home dialog") << QStringList{"/home"} << "Oracle Home";
    QTest::newRow("/SCHEME opens the schema dialog") << QStringList{"/SCHEME"} << "Настройка схем";
}

// The one-shot switches end the start-up before any database work.
void tst_PultronCfg::oneShotStartup()
{
    QFETCH(QStringList, parameters);
    QFETCH(QString, message);
    // With Russian listed the language is found without a warning, so the one queued answer is
    // left for the dialog of the switch.
    writeFile(QStringLiteral("Res/Langs.ini"), "[LANGS]\n25=Ru\n");
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, message);
    TPultronStartup startup;
    QVERIFY(!startup.Start(parameters));
    QCOMPARE(dialogs.remaining(), 0);
    // DM is still null, which shows that the start ended before the database module was created.
    QVERIFY(!DM);
    QCOMPARE(startup.LangIdText(), QStringLiteral("25"));
}

void tst_PultronCfg::switchRefused_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("active");
    QTest::newRow("langid not a number") << "/langid=abc" << "\"langid\"(abc)" << "KIV";
    // An equals sign with nothing after it is reported with empty brackets. Without the equals
    // sign the box names only the parameter, as in the next row.
    QTest::newRow("langid empty") << "/LANGID=" << "\"langid\"()" << "KIV";
    QTest::newRow("langid without value") << "/langid" << "\"langid\"" << "KIV";
    // An empty message means that no box is expected. The scheme is stored although the login that
    // follows is cancelled.
    QTest::newRow("scheme, a plain name") << "/scheme=OTHER_1" << "" << "OTHER_1";
    QTest::newRow("scheme, a statement") << "/scheme=KIV; DROP TABLE T_SYSUSERS" << "\"scheme\"(KIV; DROP TABLE T_SYSUSERS)" << "KIV";
    QTest::newRow("scheme, quoted") << "/scheme=\"KIV\"" << "\"scheme\"(\"KIV\")" << "KIV";
    QTest::newRow("scheme, a blank inside") << "/scheme=KIV X" << "\"scheme\"(KIV X)" << "KIV";
    QTest::newRow("scheme, a digit first") << "/scheme=1KIV" << "\"scheme\"(1KIV)" << "KIV";
    // /shema is only another spelling, so the box reports it as "scheme".
    QTest::newRow("shema, dotted") << "/shema=KIV.X" << "\"scheme\"(KIV.X)" << "KIV";
}

// A switch the host cannot take is refused with a box, and the start goes on to the login
// (cancelled here) in the language of Pultron.ini; a schema that is no plain identifier
// never becomes the active schema of later starts.
void tst_PultronCfg::switchRefused()
{
    QFETCH(QString, parameter);
    QFETCH(QString, message);
    QFETCH(QString, active);
    writeFile(QStringLiteral("Res/Langs.ini"), "[LANGS]\n25=Ru\n");
    writeFile(QStringLiteral("Pultron.ini"), "[SCHEMES]\nKIV=1\n");
    win::ScriptedDialogs dialogs;
    if (!message.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, message);
    // Queued after the message because the login opens last. The function stands in for the user
    // and cancels at once.
    dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); });
    TPultronStartup startup;
    // Start gives false because of the cancelled login in every row, so it does not show whether
    // the switch was refused; the dialog counts and the stored scheme do.
    QVERIFY(!startup.Start({parameter}));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    QCOMPARE(startup.LangIdText(), QStringLiteral("25"));
    // The reset forces the active scheme to be read from the file, which is what a later start
    // would see.
    ResetPultronCfg();
    QCOMPARE(GetActiveScheme(), active);
}

// A language the program folder has no texts for, stored by an earlier start, is told
// once; the next start is in Russian without a word, and it is never stored again.
void tst_PultronCfg::languageWithoutTexts()
{
    writeFile(QStringLiteral("Res/Langs.ini"), "[LANGS]\n9=En\n10=Es\n25=Ru\n");
    writeFile(QStringLiteral("Res/En.ini"), "[WRD_WORDS]\n");
    writeFile(QStringLiteral("Pultron.ini"), "[START]\nLangID=10\n");
    // Number 25 has texts without a file and 9 has En.ini. Number 10 is listed but has no Es.ini,
    // and 12 is not listed at all.
    QVERIFY(HasLanguageTexts(25));
    QVERIFY(HasLanguageTexts(9));
    QVERIFY(!HasLanguageTexts(10));
    QVERIFY(!HasLanguageTexts(12));
    // Both passes work on the same Pultron.ini, written once before the loop, while dialogs and
    // startup are new each time. Any difference between the passes therefore comes from what the
    // first one stored.
    for (int start = 0; start < 2; ++start) {
        win::ScriptedDialogs dialogs;
        if (start == 0)
            dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Es.ini"));
        dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); });
        TPultronStartup startup;
        QVERIFY(!startup.Start({QStringLiteral("/langid=25")}));
        QCOMPARE(dialogs.remaining(), 0);
        // For the second pass this is the decisive check: no answer is queued for a box, so a
        // repeated warning would be counted here.
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(startup.LangIdText(), QStringLiteral("25"));
        ResetPultronCfg();
    }
    // Writing 10 has no effect because it has no texts, and 25 comes back. Writing 9 is accepted,
    // and the stored value then outweighs the default passed in.
    WriteLangId(10);
    QCOMPARE(GetLangId(25), 25);
    WriteLangId(9);
    QCOMPARE(GetLangId(25), 9);
}

// The English language file as shipped: its quoted texts keep their quotes.
void tst_PultronCfg::switchMessagesInEnglish()
{
    // QFile::copy does not create folders, so Res must exist first.
    QDir().mkpath(m_dir->filePath(QStringLiteral("Res")));
    for (const QString &file : {QStringLiteral("Langs.ini"), QStringLiteral("En.ini")})
        QVERIFY(QFile::copy(QStringLiteral(KIV_SOURCE_DIR "/Pultron/Res/") + file, m_dir->filePath(QStringLiteral("Res/") + file)));
    QString name;
    // Selected before the two calls below, because their wording comes from the current language.
    QCOMPARE(SelectLanguage(QStringLiteral("-1"), QStringLiteral("9"), name), QStringLiteral("9"));
    // The arguments are the whole parameter and then the switch name, while the sentence shows
    // them the other way round.
    QCOMPARE(FmtParamNotExtracted(QStringLiteral("/home"), QStringLiteral("home")),
             QStringLiteral("Parameter \"home\" is not found in the line \"/home\""));
    QCOMPARE(FmtParamNotCorrect(QStringLiteral("langid"), QStringLiteral("abc")),
             QStringLiteral("Parameter \"langid\" (abc) is incorrect"));
}

// The application object made here is a widget one, which the dialogs of the start-up tests need.
QTEST_MAIN(tst_PultronCfg)
#include "tst_PultronCfg.moc"

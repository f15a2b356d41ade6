#include "keystate.h"
#include "registry.h"
#include "registrykey.h"
#include "testing/scripteddialogs.h"
#include "uComFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

class tst_ComFunctions : public QObject
{
    Q_OBJECT

private slots:
    void russianInvertedCommas_data();
    void russianInvertedCommas();
    void showTextCaptionAndStyle_data();
    void showTextCaptionAndStyle();
    void showTextOwner_data();
    void showTextOwner();
    void confirm_data();
    void confirm();
    void serviceNotFound();
    void userBreak_data();
    void userBreak();
    void correctDirectoryName_data();
    void correctDirectoryName();
    void correctDirName_data();
    void correctDirName();
    void clearFileName_data();
    void clearFileName();
    void replaceSymbol_data();
    void replaceSymbol();
    void cropFileName_data();
    void cropFileName();
    void nextFreeFileName();
    void emptyFolders();
    void fileLists();
    void currencyKeys_data();
    void currencyKeys();
    void numberKeys_data();
    void numberKeys();
    void strToFloat_data();
    void strToFloat();
    void roundToLarge_data();
    void roundToLarge();
    void getValue_data();
    void getValue();
    void invoiceCaption_data();
    void invoiceCaption();
    void multirowKey_data();
    void multirowKey();
    void accessList();
    void resizeColumn_data();
    void resizeColumn();
    void sdf();

private:
    static QChar decimal() { return QLocale().decimalPoint().front(); }
};

void tst_ComFunctions::russianInvertedCommas_data()
{
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QChar>("result");
    QTest::newRow("left shift") << QChar(u'"') << int(QLocale::Russian) << int(win::ShiftSide::Left) << QChar(0x00AB);
    QTest::newRow("right shift") << QChar(u'"') << int(QLocale::Russian) << int(win::ShiftSide::Right) << QChar(0x00BB);
    QTest::newRow("no shift known") << QChar(u'"') << int(QLocale::Russian) << int(win::ShiftSide::None) << QChar(u'"');
    QTest::newRow("English layout") << QChar(u'"') << int(QLocale::English) << int(win::ShiftSide::Left) << QChar(u'"');
    QTest::newRow("other character") << QChar(u'2') << int(QLocale::Russian) << int(win::ShiftSide::Left) << QChar(u'2');
}

// With the Russian layout a typed double quote becomes the guillemet of the Shift key's side.
void tst_ComFunctions::russianInvertedCommas()
{
    QFETCH(QChar, typed);
    QFETCH(int, language);
    QFETCH(int, shift);
    QFETCH(QChar, result);
    win::setKeyboardLanguageSource([language] { return QLocale::Language(language); });
    win::setShiftSideSource([shift] { return win::ShiftSide(shift); });
    const auto restore = qScopeGuard([] {
        win::setKeyboardLanguageSource({});
        win::setShiftSideSource({});
    });
    QChar key = typed;
    GetRussianInvertedCommas(key);
    QCOMPARE(key, result);
}

void tst_ComFunctions::showTextCaptionAndStyle_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("topMost");
    QTest::newRow("warning") << int(mtWarning) << QStringLiteral("Подтверждение") << int(win::MessageIcon::Warning) << false;
    QTest::newRow("error") << int(mtError) << QStringLiteral("Ошибка") << int(win::MessageIcon::Error) << true;
    QTest::newRow("information") << int(mtInformation) << QStringLiteral("Извещение") << int(win::MessageIcon::Information) << false;
    QTest::newRow("confirmation") << int(mtConfirmation) << QStringLiteral("Подтверждение") << int(win::MessageIcon::Information) << true;
    QTest::newRow("custom") << int(mtCustom) << QString() << int(win::MessageIcon::Error) << false;
}

void tst_ComFunctions::showTextCaptionAndStyle()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(bool, topMost);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("текст"));
    ShowText(QStringLiteral("текст"), TMsgDlgType(type));
    QCOMPARE(dialogs.remaining(), 0);
    const win::MessageRequest request = dialogs.messages().first();
    QCOMPARE(request.caption, caption);
    QCOMPARE(int(request.icon), icon);
    QCOMPARE(request.topMost, topMost);
}

void tst_ComFunctions::showTextOwner_data()
{
    QTest::addColumn<bool>("visible");
    QTest::newRow("visible window owns the box") << true;
    QTest::newRow("hidden window: the active window owns it") << false;
}

void tst_ComFunctions::showTextOwner()
{
    QFETCH(bool, visible);
    QWidget active;
    active.show();
    QApplication::setActiveWindow(&active);
    QVERIFY(QTest::qWaitForWindowActive(&active));
    QWidget handle;
    if (visible)
        handle.show();
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok);
    ShowText(&handle, QStringLiteral("x"), QStringLiteral("c"), mtInformation);
    QCOMPARE(dialogs.messages().first().parent, visible ? &handle : &active);
}

void tst_ComFunctions::confirm_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("yes") << int(win::DialogAnswer::Yes) << true;
    QTest::newRow("no") << int(win::DialogAnswer::No) << false;
}

void tst_ComFunctions::confirm()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer(answer), QStringLiteral("Удалить?"));
    QCOMPARE(ConfirmDlg(QStringLiteral("Удалить?")), result);
    const win::MessageRequest request = dialogs.messages().first();
    QCOMPARE(request.caption, QStringLiteral("Подтверждение"));
    QCOMPARE(request.icon, win::MessageIcon::Question);
    QVERIFY(request.buttons.contains(win::DialogAnswer::Yes) && request.buttons.contains(win::DialogAnswer::No));
}

void tst_ComFunctions::serviceNotFound()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("\"{ABC}\""));
    ShowMsgServiceNotFound(QStringLiteral("{ABC}"));
    QCOMPARE(dialogs.messages().first().caption, QString());
    QCOMPARE(dialogs.messages().first().icon, win::MessageIcon::Error);
}

void tst_ComFunctions::userBreak_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isBreak");
    QTest::newRow("user break in capitals") << 0 << QStringLiteral("USER BREAK") << true;
    QTest::newRow("other text") << 0 << QStringLiteral("user breaks") << false;
    QTest::newRow("terminated") << 1 << QString() << true;
    QTest::newRow("foreign exception") << 2 << QStringLiteral("User Break") << true;
}

void tst_ComFunctions::userBreak()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(bool, isBreak);
    try {
        if (kind == 0)
            throw Exception(message);
        if (kind == 1)
            RaiseTerminated();
        throw std::runtime_error(message.toStdString());
    } catch (const std::exception &e) {
        QCOMPARE(fIsUserBreak(e), isBreak);
    }
    try {
        fThrowUserBreak();
    } catch (const Exception &e) {
        QVERIFY(fIsUserBreak(e));
    }
}

void tst_ComFunctions::correctDirectoryName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("keepDrive");
    QTest::addColumn<QString>("expected");
    QTest::newRow("keep drive") << "C:\\Reports\\Client:A" << true << "C:\\Reports_Client_A";
    QTest::newRow("no drive kept") << "C:\\Reports\\Client:A" << false << "C__Reports_Client_A";
    QTest::newRow("all bad characters") << "ab\"*/:<>?\\|z" << false << "ab_________z";
}

void tst_ComFunctions::correctDirectoryName()
{
    QFETCH(QString, name);
    QFETCH(bool, keepDrive);
    QFETCH(QString, expected);
    QCOMPARE(CorrectDirectoryName(name, keepDrive), expected);
}

void tst_ComFunctions::correctDirName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separators stay") << "/home/a:b/c?d" << "/home/a_b/c_d";
    QTest::newRow("first three kept") << "ab:c:d" << "ab:c_d";
    QTest::newRow("backslash is no separator here") << "/ab\\c" << "/ab_c";
}

void tst_ComFunctions::correctDirName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CorrectDirName(name), expected);
}

void tst_ComFunctions::clearFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name part only") << "/a b/c:d e?.txt" << "/a b/c_d_e_.txt";
    QTest::newRow("no folder") << "x|y\r.z" << "x_y_.z";
}

void tst_ComFunctions::clearFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(ClearFileName(name), expected);
}

void tst_ComFunctions::replaceSymbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("brackets become parentheses") << "[ООО] Ромашка" << "(ООО) Ромашка";
    QTest::newRow("yo dropped") << "Ёлка ёж-1" << "лка ж-1";
    QTest::newRow("kept signs") << "№5, a_b (c)" << "№5, a_b (c)";
    QTest::newRow("others dropped") << "a.b/c\"d" << "abcd";
}

void tst_ComFunctions::replaceSymbol()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceSymbol(text), expected);
    QCOMPARE(text, expected);
}

void tst_ComFunctions::cropFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString longBase(300, u'a');
    QTest::newRow("no extension keeps as much base as fits")
        << "/tmp/" + longBase << "/tmp/" + QString(213, u'a');
    QTest::newRow("extension kept") << "/tmp/" + longBase + ".txt" << "/tmp/" + QString(209, u'a') + ".txt";
    QTest::newRow("short name unchanged") << "/tmp/a.txt" << "/tmp/a.txt";
    const QString longPath = "/" + QString(120, u'p') + "/" + QString(120, u'q') + "/";
    QTest::newRow("overlong folder: root and cut base")
        << longPath + longBase + ".txt" << "/" + QString(211, u'a') + ".txt";
    QTest::newRow("overlong folder, short name: drop folders")
        << longPath + "name.txt" << "/" + QString(120, u'p') + "/name.txt";
}

void tst_ComFunctions::cropFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    CropFileName(name);
    QCOMPARE(name, expected);
    QVERIFY(name.size() <= 218);
}

void tst_ComFunctions::nextFreeFileName()
{
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("r.txt"));
    QCOMPARE(GetFileName1(name), name);
    for (const char *existing : {"r.txt", "r0.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(existing)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(GetFileName1(name), dir.filePath(QStringLiteral("r1.txt")));
}

void tst_ComFunctions::emptyFolders()
{
    QTemporaryDir dir;
    QVERIFY(DirIsEmpty(dir.path()));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    QVERIFY(!DirIsEmpty(dir.path()));
    QVERIFY(SubSubDirIsEmpty(dir.path()));
    QFile file(dir.filePath(QStringLiteral("a/b/f.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!SubSubDirIsEmpty(dir.path()));
    QVERIFY(DirIsEmpty(dir.filePath(QStringLiteral("missing"))));
}

void tst_ComFunctions::fileLists()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("b/c")));
    QVERIFY(root.mkpath(QStringLiteral("a")));
    for (const char *name : {"z.txt", "y.log", "b/c/x.txt", "a/w.txt"}) {
        QFile file(root.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString base = root.path() + QLatin1Char('/');
    QStringList list{QStringLiteral("stale")};
    FileListOfDir(root.path(), QStringLiteral("*.txt,*.log"), list);
    QCOMPARE(list, (QStringList{base + "z.txt", base + "y.log"}));
    SubSubDirListOfDir(root.path(), list);
    QCOMPARE(list, (QStringList{base + "a", base + "b", base + "b/c"}));
    FileListOfSubSubDir(root.path(), QStringLiteral("*.txt"), list);
    QCOMPARE(list, (QStringList{base + "z.txt", base + "a/w.txt", base + "b/c/x.txt"}));
}

void tst_ComFunctions::currencyKeys_data()
{
    const QString d = decimal();
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("second decimal") << "12" + d + "3" << 4 << QChar(u'4') << true;
    QTest::newRow("third decimal refused") << "12" + d + "34" << 5 << QChar(u'5') << false;
    QTest::newRow("digit before the separator") << "1" + d + "34" << 0 << QChar(u'9') << true;
    QTest::newRow("leading separator tested with 0") << "5" << 0 << decimal() << true;
    QTest::newRow("letter refused") << "1" << 1 << QChar(u'x') << false;
    QTest::newRow("second separator refused") << "1" + d + "5" << 3 << decimal() << false;
    QTest::newRow("backspace") << "1" + d + "55" << 4 << QChar(8) << true;
    QTest::newRow("vetoed above 100") << "10" << 2 << QChar(u'1') << false;
    QTest::newRow("100 allowed") << "10" << 2 << QChar(u'0') << true;
}

void tst_ComFunctions::currencyKeys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QChar, key);
    QFETCH(bool, accepted);
    QLineEdit edit;
    edit.setText(text);
    edit.setCursorPosition(caret);
    const QChar typed = key;
    CurrencyKeyPress(&edit, key, [](long double value) { return value <= 100; });
    QCOMPARE(key, accepted ? typed : QChar(0));
}

void tst_ComFunctions::numberKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << "1" << QChar(u'2') << true;
    QTest::newRow("separator refused") << "1" << decimal() << false;
    QTest::newRow("minus refused") << "" << QChar(u'-') << false;
    QTest::newRow("vetoed") << "5" << QChar(u'0') << false;
    QTest::newRow("backspace to empty") << "5" << QChar(8) << true;
}

void tst_ComFunctions::numberKeys()
{
    QFETCH(QString, text);
    QFETCH(QChar, key);
    QFETCH(bool, accepted);
    QLineEdit edit;
    edit.setText(text);
    edit.setCursorPosition(int(text.size()));
    const QChar typed = key;
    NumKeyPress(&edit, key, [](int value) { return value < 50; });
    QCOMPARE(key, accepted ? typed : QChar(0));
}

void tst_ComFunctions::strToFloat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty") << QString() << 0.0 << false;
    QTest::newRow("comma as separator") << "12,5" << 12.5 << false;
    QTest::newRow("point as separator") << "-3.25" << -3.25 << false;
    QTest::newRow("no number") << "abc" << 0.0 << true;
}

void tst_ComFunctions::strToFloat()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, fails);
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(EConvertError, fStrToFloat(text));
        return;
    }
    QCOMPARE(fStrToFloat(text), value);
}

void tst_ComFunctions::roundToLarge_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("whole") << 2.0 << 2.0;
    QTest::newRow("up") << 2.1 << 3.0;
    QTest::newRow("away from zero") << -2.1 << -3.0;
}

void tst_ComFunctions::roundToLarge()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(RoundToLarge(x), expected);
}

void tst_ComFunctions::getValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    QTest::newRow("after the last equals sign") << "a=b=c" << true << "c";
    QTest::newRow("empty value") << "key=" << true << "";
    QTest::newRow("none") << "key" << false << "unchanged";
}

void tst_ComFunctions::getValue()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QString, value);
    QString result = QStringLiteral("unchanged");
    QCOMPARE(GetValue(text, result), found);
    QCOMPARE(result, value);
}

void tst_ComFunctions::invoiceCaption_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("tail");
    QTest::newRow("bare") << QString() << QString() << " №17";
    QTest::newRow("prefix") << "A" << QString() << " №A-17";
    QTest::newRow("both") << "A" << "Z" << " №A-17/Z";
}

void tst_ComFunctions::invoiceCaption()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, tail);
    const QString caption = InvoiceCaption(QDate(2024, 3, 9), QStringLiteral("17"), prefix, QStringLiteral("-"),
                                           suffix, QStringLiteral("/"));
    QVERIFY2(caption.endsWith(tail), qPrintable(caption));
    QVERIFY(caption.contains(QStringLiteral("2024")) || caption.contains(QStringLiteral("24")));
    QCOMPARE(ContractCaption(QStringLiteral("  "), QDate(2024, 3, 9), QStringLiteral("нет")), QStringLiteral("нет"));
}

void tst_ComFunctions::multirowKey_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("stored");
    QTest::newRow("short") << 10 << 10;
    QTest::newRow("exactly 250") << 250 << 250;
    QTest::newRow("300 cut to 250") << 300 << 250;
}

void tst_ComFunctions::multirowKey()
{
    QFETCH(int, length);
    QFETCH(int, stored);
    QTemporaryDir dir;
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, dir.path());
    win::Registry registry(win::RegistryRoot::CurrentUser);
    win::RegistryKey key = registry.openKey(QStringLiteral("SOFTWARE\\Test"), true);
    QVERIFY(key.isValid());
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(i % 2 ? u'я' : u'z');
    fncWriteMultirowKey(key, QStringLiteral("Notes"), text);
    QCOMPARE(key.readBinary(QStringLiteral("Notes")).size(), stored);
    QCOMPARE(fncReadMultirowKey(key, QStringLiteral("Notes")), text.left(stored));
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, QString());
}

void tst_ComFunctions::accessList()
{
    TAccessList list;
    QList<bool> calls;
    for (int i = 0; i < 11; ++i)
        list.Add([&calls](bool enabled) { calls << enabled; });
    QCOMPARE(list.Count(), 11);
    QCOMPARE(list.Capacity(), 20);
    list.Items(10)(true);
    QCOMPARE(calls, QList<bool>{true});
    for (int bad : {11, -1}) {
        try {
            list.Items(bad);
            QFAIL("no assertion");
        } catch (const EAssertionFailed &e) {
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("uComFunctions;TAccessList.GetItems: Incorrect index: i = %1").arg(bad)),
                     qPrintable(e.message()));
        }
    }
}

void tst_ComFunctions::sdf()
{
    TSDF sdf(QStringLiteral("b"));
    sdf.Add(QStringLiteral("a c"));
    sdf.Add(QStringLiteral("B"));
    sdf.Add(QString());
    QCOMPARE(sdf.items(), (QStringList{QStringLiteral("a c"), QStringLiteral("b")}));
    QCOMPARE(SDFToStrList(sdf.GetSDFStr()), sdf.items());
    QCOMPARE(StrListToSDF(sdf.items()), sdf.GetSDFStr());
}

void tst_ComFunctions::resizeColumn_data()
{
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("error");
    // A grid 400 wide with columns of 100, 80 and 60.
    QTest::newRow("last column, indicator") << true << 2 << 50 << QList<int>{100, 80, 182} << QString();
    QTest::newRow("last column, no indicator") << false << 2 << 50 << QList<int>{100, 80, 195} << QString();
    QTest::newRow("first column") << true << 0 << 0 << QList<int>{222, 80, 60} << QString();
    QTest::newRow("free width below the minimum") << true << 1 << 300 << QList<int>{100, 300, 60} << QString();
    QTest::newRow("index past the columns") << true << 3 << 50 << QList<int>{100, 80, 60}
                                           << QStringLiteral("grGoods\r\nColumns.Count = 3\r\nColumn №3 is not exists");
    QTest::newRow("negative index") << false << -1 << 50 << QList<int>{100, 80, 60}
                                    << QStringLiteral("grGoods\r\nColumns.Count = 3\r\nColumn №-1 is not exists");
}

void tst_ComFunctions::resizeColumn()
{
    QFETCH(bool, indicator);
    QFETCH(int, index);
    QFETCH(int, minWidth);
    QFETCH(QList<int>, widths);
    QFETCH(QString, error);
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setObjectName(QStringLiteral("grGoods"));
    grid.setModel(&model);
    grid.verticalHeader()->setVisible(indicator);
    grid.resize(400, 200);
    const int start[] = {100, 80, 60};
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, start[c]);
    win::ScriptedDialogs dialogs;
    if (!error.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, error);
    fResizeColumn(&grid, index, minWidth);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(QList<int>({grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2)}), widths);
    QCOMPARE(dialogs.messages().size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty()) {
        const win::MessageRequest request = dialogs.messages().first();
        QCOMPARE(request.caption, QStringLiteral("uComFunctions.fResizeColumn"));
        QCOMPARE(request.icon, win::MessageIcon::Error);
        QVERIFY(!request.parent);
    }
}

QTEST_MAIN(tst_ComFunctions)
#include "tst_comfunctions.moc"

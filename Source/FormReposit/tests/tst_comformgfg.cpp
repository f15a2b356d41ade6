#include "uComFormGFG.h"

#include "support/programfolder.h"

#include "inifile.h"
#include "uKivConstants.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>

class tst_ComFormGFG : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<TemporaryProgramFolder>(); }
    void cleanup() { m_dir.reset(); }

    void sections_data();
    void sections();
    void orderKeys();
    void schemasKeptApart();
    void saveSwitch_data();
    void saveSwitch();

private:
    std::unique_ptr<TemporaryProgramFolder> m_dir;
};

void tst_ComFormGFG::sections_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << "kiv" << "Access.dll" << "KIV/Access.dll/OrderBy";
    QTest::newRow("Cyrillic upper case") << "схема" << "m" << "СХЕМА/m/OrderBy";
}

void tst_ComFormGFG::sections()
{
    QFETCH(QString, name);
    QFETCH(QString, module);
    QFETCH(QString, expected);
    QCOMPARE(MakeSettingsSection(name, QStringLiteral("OrderBy"), module), expected);
}

void tst_ComFormGFG::orderKeys()
{
    const QString schema = QStringLiteral("kiv");
    const QString key = QStringLiteral("TForm.qList.1a2b");
    QString value = QStringLiteral("stale");
    QVERIFY(!ReadSavedOrder(schema, key, value));
    QCOMPARE(value, QString());
    WriteDefaultOrder(schema, key, QStringLiteral("ID"));
    WriteSavedOrder(schema, key, QStringLiteral("NAME DESC, ID"));
    QVERIFY(ReadDefaultOrder(schema, key, value));
    QCOMPARE(value, QStringLiteral("ID"));
    QVERIFY(ReadSavedOrder(schema, key, value));
    QCOMPARE(value, QStringLiteral("NAME DESC, ID"));

    // The section names this module's own file.
    const QString section = QStringLiteral("KIV/") + QFileInfo(GetModuleFilePath()).fileName()
                            + QStringLiteral("/OrderBy");
    const rtl::IniFile ini(m_dir->filePath(QStringLiteral("ComFormGFG.INI")));
    QCOMPARE(ini.readString(section, key + QStringLiteral("_def"), {}), QStringLiteral("ID"));

    DeleteDefaultOrder(schema, key);
    QVERIFY(!ReadDefaultOrder(schema, key, value));
    QVERIFY(ReadSavedOrder(schema, key, value));
    DeleteSavedOrder(schema, key);
    QVERIFY(!ReadSavedOrder(schema, key, value));
    DeleteSavedOrder(schema, key); // an absent key is no error
}

void tst_ComFormGFG::schemasKeptApart()
{
    const QString key = QStringLiteral("TForm.q.0001");
    TComFormGFGStore first(QStringLiteral("ONE"));
    TComFormGFGStore second(QStringLiteral("TWO"));
    first.WriteValue(key, QStringLiteral("A"));
    second.WriteValue(key, QStringLiteral("B"));
    QCOMPARE(first.ReadValue(key), QStringLiteral("A"));
    QCOMPARE(second.ReadValue(key), QStringLiteral("B"));
    first.DeleteKey(key);
    QVERIFY(!first.ValueExists(key));
    QVERIFY(second.ValueExists(key));
}

void tst_ComFormGFG::saveSwitch_data()
{
    QTest::addColumn<QString>("saveValue");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("off") << "0" << false;
    QTest::newRow("on") << "1" << true;
}

void tst_ComFormGFG::saveSwitch()
{
    QFETCH(QString, saveValue);
    QFETCH(bool, on);
    const QString key = QStringLiteral("TForm.q.0001");
    WriteSavedOrder(QStringLiteral("kiv"), key, QStringLiteral("ID"));
    if (!saveValue.isNull()) {
        rtl::IniFile ini(ComFormGFGFileName());
        QVERIFY(ini.writeString(QStringLiteral("KIV_ORDERBY"), QStringLiteral("SAVE"), saveValue));
    }
    QCOMPARE(IsOrderSaveOn(QStringLiteral("kiv")), on);
    TComFormGFGStore store(QStringLiteral("kiv"));
    QCOMPARE(store.ValueExists(key), on);
    QCOMPARE(store.ReadValue(key), on ? QStringLiteral("ID") : QString());
    store.WriteValue(key, QStringLiteral("NAME"));
    QString value;
    QVERIFY(ReadSavedOrder(QStringLiteral("kiv"), key, value));
    QCOMPARE(value, on ? QStringLiteral("NAME") : QStringLiteral("ID"));
}

QTEST_GUILESS_MAIN(tst_ComFormGFG)
#include "tst_comformgfg.moc"

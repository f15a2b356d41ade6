#include "uKivDataModule.h"

#include "support/testdatabase.h"
#include "scripteddialogs.h"

#include "error.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

class tst_KivDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valueBySql_data();
    void valueBySql();
    void valueBySqlErrorReachesCaller();
    void readOnlyStyle();
    void closeButton();
    void messageBoxes();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_KivDataModule::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    m_db->session.execute(QStringLiteral("CREATE TABLE KIVT.T_V (ID INTEGER, NAME VARCHAR(20), FLAG INTEGER)"));
    m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_V VALUES (1, 'one', 1)"));
    m_db->session.execute(QStringLiteral("INSERT INTO KIVT.T_V VALUES (2, NULL, NULL)"));
}

void tst_KivDataModule::valueBySql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("macros");
    QTest::addColumn<int>("resultType");
    QTest::addColumn<QVariant>("expected");
    const QString byId = QStringLiteral("SELECT NAME FROM KIVT.T_V WHERE ID = :ID");
    QTest::newRow("value of the row") << byId << QVariantList{1} << QStringList{} << 8 << QVariant("one");
    QTest::newRow("no row, text type") << byId << QVariantList{9} << QStringList{} << 8 << QVariant(QString());
    QTest::newRow("null value, text type") << byId << QVariantList{2} << QStringList{} << 256 << QVariant(QString());
    QTest::newRow("no row, number type") << byId << QVariantList{9} << QStringList{} << 3 << QVariant(0);
    QTest::newRow("no row, Boolean type") << byId << QVariantList{9} << QStringList{} << 11 << QVariant(false);
    QTest::newRow("no row, other type") << byId << QVariantList{9} << QStringList{} << 12 << QVariant(0);
    QTest::newRow("text parameter") << QStringLiteral("SELECT ID FROM KIVT.T_V WHERE NAME = :N")
                                    << QVariantList{QStringLiteral("one")} << QStringList{} << 3 << QVariant(1);
    QTest::newRow("parameters by position")
        << QStringLiteral("SELECT COUNT(*) FROM KIVT.T_V WHERE ID >= :LO AND ID <= :HI")
        << QVariantList{2, 5} << QStringList{} << 3 << QVariant(1);
    QTest::newRow("macro by position") << QStringLiteral("SELECT MAX(ID) FROM &SCH.T_V")
                                       << QVariantList{} << QStringList{QStringLiteral("KIVT")} << 3 << QVariant(2);
}

void tst_KivDataModule::valueBySql()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, macros);
    QFETCH(int, resultType);
    QFETCH(QVariant, expected);
    const QVariant got = GetValueBySQL(&m_db->session, sql, params, macros, resultType);
    if (expected.typeId() == QMetaType::Int)
        QCOMPARE(got.toLongLong(), expected.toLongLong());
    else
        QCOMPARE(got, expected);
    QVERIFY(!got.isNull());
}

void tst_KivDataModule::valueBySqlErrorReachesCaller()
{
    QVERIFY_THROWS_EXCEPTION(db::Error, GetValueBySQL(&m_db->session, QStringLiteral("SELECT X FROM KIVT.NO_TABLE"),
                                                     {}, {}, 3));
}

void tst_KivDataModule::readOnlyStyle()
{
    QLineEdit edit;
    SetReadOnlyStyle(&edit);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(227, 227, 227));

    QPlainTextEdit memo;
    SetReadOnlyStyle(&memo);
    QVERIFY(memo.isReadOnly());

    QComboBox combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("shown")});
    combo.setCurrentIndex(1);
    SetReadOnlyStyle(&combo);
    QVERIFY(!combo.isEnabled());
    QCOMPARE(combo.toolTip(), QStringLiteral("shown"));

    QCheckBox check;
    SetReadOnlyStyle(&check);
    QVERIFY(!check.isEnabled());

    QListWidget list;
    list.setToolTip(QStringLiteral("hint"));
    SetReadOnlyStyle(&list);
    QVERIFY(list.isEnabled());
    QCOMPARE(list.toolTip(), QString());
    QCOMPARE(list.palette().color(QPalette::Base), QColor(227, 227, 227));

    QPushButton button(QStringLiteral("b"));
    const QPalette before = button.palette();
    SetReadOnlyStyle(&button);
    QVERIFY(button.isEnabled());
    QCOMPARE(button.palette(), before);
}

void tst_KivDataModule::closeButton()
{
    QPushButton button(QStringLiteral("Cancel"));
    SetCloseButton(&button);
    QCOMPARE(button.text(), QStringLiteral("Закрыть"));
    // Without the resource module the designed glyph stays.
    QVERIFY(button.icon().isNull());
}

void tst_KivDataModule::messageBoxes()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("not allowed"));
    dialogs.answerMessage(win::DialogAnswer::No, QStringLiteral("delete?"));
    ShowNotAllowed(nullptr, QStringLiteral("not allowed"), QString());
    const int answer = AskDeleteRecord(nullptr, QStringLiteral("delete?"), QStringLiteral("Удаление"),
                                       win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion);
    QCOMPARE(answer, int(win::DialogAnswer::No));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    const QList<win::MessageRequest> shown = dialogs.messages();
    QCOMPARE(shown.at(0).caption, QString());
    QCOMPARE(shown.at(0).buttons, QList<win::DialogAnswer>{win::DialogAnswer::Ok});
    QCOMPARE(shown.at(1).caption, QStringLiteral("Удаление"));
    QCOMPARE(shown.at(1).icon, win::MessageIcon::Question);
}

QTEST_MAIN(tst_KivDataModule)
#include "tst_kivdatamodule.moc"

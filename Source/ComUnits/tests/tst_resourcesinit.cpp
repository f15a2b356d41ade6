#include "session.h"
#include "testserver.h"
#include "uComLanguages.h"
#include "uComRepResources.h"
#include "uComResources.h"
#include "uLanguagesDM.h"
#include "uResourcesInit.h"

#include <QtTest/QtTest>

// The report texts turned into the report language once per process. Each case runs the
// routine on fresh copies of the texts it checks.
class tst_ResourcesInit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void withoutDataModuleNothingChanges();
    void reportLanguage_data();
    void reportLanguage();

private:
    void resetTexts();
};

void tst_ResourcesInit::resetTexts()
{
    rrstrMonth01 = QStringLiteral("Январь");
    rrstr_fmt_Period = QStringLiteral("c %s по %s");
    rrstr_fmt_DateFrom = QStringLiteral("От %s");
    rrstr_act_Change = QStringLiteral("Изменить");
    rrstr_smb_Client = QStringLiteral("old");
    rrstrClient = QStringLiteral("Клиент");
    rrstrClientNum = QStringLiteral("Номер клиента");
    rrstrTitle = QStringLiteral("Название");
    rstrOK = QStringLiteral("OK");
}

void tst_ResourcesInit::cleanup()
{
    DestroyComLanguages();
    resetTexts();
}

void tst_ResourcesInit::withoutDataModuleNothingChanges()
{
    resetTexts();
    IniResString();
    QCOMPARE(rrstr_fmt_Period, QStringLiteral("c %s по %s"));
    QCOMPARE(rrstr_smb_Client, QStringLiteral("old"));
}

void tst_ResourcesInit::reportLanguage_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("spent");
    QTest::addColumn<QString>("client");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":russian")) << engine << 25 << "с %s по %s" << "Январь" << "изменить"
                                                       << "Израсходовано" << "Клиент - [Номер клиента] Название";
        QTest::newRow(qPrintable(engine + ":english")) << engine << 9 << "from %s to %s" << "January" << "change"
                                                       << "Spent" << "Client - [Client number] Name";
    }
}

void tst_ResourcesInit::reportLanguage()
{
    QFETCH(QString, engine);
    QFETCH(int, lang);
    QFETCH(QString, period);
    QFETCH(QString, month);
    QFETCH(QString, change);
    QFETCH(QString, spent);
    QFETCH(QString, client);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    for (const auto &[source, text] : {std::pair{"Январь", "January"}, std::pair{"Клиент", "Client"},
                                       std::pair{"Номер клиента", "Client number"}, std::pair{"Название", "Title"}}) {
        session->execute(QStringLiteral("INSERT INTO &schema.LANG_TRANSLATION (SOURCE_LANG_ID, SOURCE_TEXT, LANG_ID,"
                                        " LANG_SUB_ID, TEXT) VALUES (25, :S, 9, 0, :T)"),
                         {{QStringLiteral("S"), QString::fromUtf8(source)}, {QStringLiteral("T"), QString::fromUtf8(text)}});
    }
    TLanguagesDM languages(nullptr, server.schema(), session.get());
    languages.SET_USER_APL_LANG(25, 0);
    languages.SET_USER_REP_LANG(lang, 0);
    session->commit();
    QVERIFY(CreateComLanguages(nullptr, server.schema(), session.get()));
    resetTexts();

    IniResString();
    QCOMPARE(rrstr_fmt_Period, period);
    QCOMPARE(rrstrMonth01, month);
    QCOMPARE(rrstr_act_Change, change);
    QCOMPARE(rrstr_stt_Spent, spent);
    QCOMPARE(rrstr_smb_Client, client);
}

QTEST_GUILESS_MAIN(tst_ResourcesInit)
#include "tst_resourcesinit.moc"

#include "query.h"
#include "session.h"
#include "sqlmonitor.h"
#include "testing/scripteddialogs.h"
#include "testserver.h"
#include "uComLanguages.h"
#include "uLanguagesDM.h"

#include <QtTest/QtTest>

// The language data module and the routine-based translation over LANG_PACK, on both
// engines. Each case makes its own throw-away server.
class tst_Languages : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void missingPackageFallsBack_data() { kivtest::addEngineRows(); }
    void missingPackageFallsBack();
    void storedLanguages_data() { kivtest::addEngineRows(); }
    void storedLanguages();
    void translationByLanguage_data();
    void translationByLanguage();
    void translateAplText_data();
    void translateAplText();
    void russianUserNeedsNoDatabase_data() { kivtest::addEngineRows(); }
    void russianUserNeedsNoDatabase();
    void namedResources_data();
    void namedResources();
    void languagesView_data() { kivtest::addEngineRows(); }
    void languagesView();
    void languagesViewOfEachSession_data() { kivtest::addEngineRows(); }
    void languagesViewOfEachSession();
    void multiLangSwitch_data() { kivtest::addEngineRows(); }
    void multiLangSwitch();
    void failingTranslationIsShown_data() { kivtest::addEngineRows(); }
    void failingTranslationIsShown();
    void bilingualPairFollowsSession_data() { kivtest::addEngineRows(); }
    void bilingualPairFollowsSession();

private:
    static void setLanguages(db::Session &session, int apl, int aplSub, int rep, int repSub);
    static void addTranslation(db::Session &session, const QString &source, int lang, int sub, const QString &text);
};

// Counts the routine calls and statements that reach the database while it lives.
class CallCounter
{
public:
    CallCounter()
    {
        db::SqlMonitor::instance().setActive(true);
        m_id = db::SqlMonitor::instance().addListener([this](const db::MonitorEvent &event) {
            if (event.elapsedMicroseconds < 0 && event.kind != db::TraceKind::Fetch)
                ++m_calls;
        });
    }
    ~CallCounter() { db::SqlMonitor::instance().removeListener(m_id); }
    int calls() const { return m_calls; }

private:
    int m_id = 0;
    int m_calls = 0;
};

void tst_Languages::cleanup()
{
    DestroyComLanguages();
}

void tst_Languages::setLanguages(db::Session &session, int apl, int aplSub, int rep, int repSub)
{
    TLanguagesDM dm(nullptr, session.schema(), &session);
    dm.SET_USER_APL_LANG(apl, aplSub);
    dm.SET_USER_REP_LANG(rep, repSub);
    session.commit();
}

void tst_Languages::addTranslation(db::Session &session, const QString &source, int lang, int sub,
                                   const QString &text)
{
    session.execute(QStringLiteral("INSERT INTO &schema.LANG_TRANSLATION (SOURCE_LANG_ID, SOURCE_TEXT, LANG_ID,"
                                   " LANG_SUB_ID, TEXT) VALUES (25, :S, :L, :B, :T)"),
                    {{QStringLiteral("S"), source}, {QStringLiteral("L"), lang}, {QStringLiteral("B"), sub},
                     {QStringLiteral("T"), text}});
    session.commit();
}

void tst_Languages::missingPackageFallsBack()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Schema);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    QVERIFY(!ExistsLangPack(server.schema(), session.get()));
    QVERIFY(!ISMultiLang(server.schema(), session.get()));
    QVERIFY(!CreateLanguagesDM(nullptr, server.schema(), session.get()));
    QVERIFY(!CreateComLanguages(nullptr, server.schema(), session.get()));

    // Without the package every language reads as English, so every text needs work.
    TLanguagesDM dm(nullptr, server.schema(), session.get());
    QCOMPARE(dm.GET_USER_APL_LANG_ID(), 9);
    QCOMPARE(dm.GET_USER_APL_LANG_SUB_ID(), 0);
    QCOMPARE(dm.GET_USER_REP_LANG_ID(), 9);
    QCOMPARE(dm.GET_USER_REP_LANG_SUB_ID(), 0);
    QVERIFY(dm.IsNecessaryAplTrans());
    QVERIFY(dm.IsNecessaryRepTrans());
    QCOMPARE(dm.ResourceByName(QStringLiteral("LANG_PACK"), QStringLiteral("GC_NO_SUCH")),
             QStringLiteral("GC_NO_SUCH"));
}

void tst_Languages::storedLanguages()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    QVERIFY(ExistsLangPack(server.schema(), session.get()));

    // A login that never chose a language reads as English.
    TLanguagesDM fresh(nullptr, server.schema(), session.get());
    QCOMPARE(fresh.GET_USER_APL_LANG_ID(), 9);
    QCOMPARE(fresh.GET_USER_REP_LANG_SUB_ID(), 0);

    fresh.SET_USER_APL_LANG(25, 0);
    QCOMPARE(fresh.GET_USER_APL_LANG_ID(), 25);
    QCOMPARE(fresh.GET_USER_REP_LANG_ID(), 9);
    fresh.SET_USER_REP_LANG(12, 1);
    session->commit();

    TLanguagesDM dm(nullptr, server.schema(), session.get());
    QCOMPARE(dm.GET_USER_APL_LANG_ID(), 25);
    QCOMPARE(dm.GET_USER_APL_LANG_SUB_ID(), 0);
    QCOMPARE(dm.GET_USER_REP_LANG_ID(), 12);
    QCOMPARE(dm.GET_USER_REP_LANG_SUB_ID(), 1);
    QVERIFY(!dm.IsNecessaryAplTrans());
    QVERIFY(dm.IsNecessaryRepTrans());
    QVERIFY(!dm.EquallyAplRepLangs(false));
    QCOMPARE(dm.GET_LANG_TABLE_PREFIX(12), QStringLiteral("FR_"));
}

void tst_Languages::translationByLanguage_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":english")) << engine << 9 << 0 << "Ошибка" << "Error";
        QTest::newRow(qPrintable(engine + ":french")) << engine << 12 << 0 << "Ошибка" << "Erreur";
        QTest::newRow(qPrintable(engine + ":sub-language uses the main one")) << engine << 9 << 2 << "Ошибка" << "Error";
        QTest::newRow(qPrintable(engine + ":no translation")) << engine << 9 << 0 << "Текст без перевода" << "";
        QTest::newRow(qPrintable(engine + ":russian source stays")) << engine << 25 << 0 << "Отменить" << "Отменить";
    }
}

void tst_Languages::translationByLanguage()
{
    QFETCH(QString, engine);
    QFETCH(int, lang);
    QFETCH(int, sub);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    addTranslation(*session, QStringLiteral("Ошибка"), 9, 0, QStringLiteral("Error"));
    addTranslation(*session, QStringLiteral("Ошибка"), 12, 0, QStringLiteral("Erreur"));
    setLanguages(*session, lang, sub, 25, 0);
    TLanguagesDM dm(nullptr, server.schema(), session.get());
    QCOMPARE(dm.GET_RESOURCE_APL_TXT(source), expected);
    // The report language is Russian: report texts come back untouched.
    QCOMPARE(dm.GET_RESOURCE_REP_TXT(source), source);
}

void tst_Languages::translateAplText_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("expected");
    const QString marker = QStringLiteral("'||chr(13)||chr(10)||'");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1StringView(name))) << engine; };
        row("one line") << "Ошибка" << "Ошибка" << "Error" << "Error";
        row("two lines CR LF") << "Первая\r\nВторая" << "Первая" + marker + "Вторая" << "First" + marker + "Second"
                               << "First\r\nSecond";
        row("LF before CR") << "Подождите, идёт выгрузка\n\rфайла параметров."
                            << "Подождите, идёт выгрузка" + marker + "файла параметров." << "Wait" + marker + "unloading"
                            << "Wait\r\nunloading";
        row("CR alone joins") << "Раз\rДва" << "РазДва" << "OneTwo" << "OneTwo";
        row("missing translation") << "Текст без перевода" << "" << "" << "?Текст без перевода";
        row("latin only") << "OK 42" << "" << "" << "OK 42";
    }
}

void tst_Languages::translateAplText()
{
    QFETCH(QString, engine);
    QFETCH(QString, source);
    QFETCH(QString, stored);
    QFETCH(QString, translation);
    QFETCH(QString, expected);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    if (!stored.isEmpty())
        addTranslation(*session, stored, 9, 0, translation);
    setLanguages(*session, 9, 0, 9, 0);
    QVERIFY(CreateComLanguages(nullptr, server.schema(), session.get()));
    TLanguagesDM *dm = GetComLanguages();
    QVERIFY(dm);

    QString text = source;
    const int before = dm->Translated.count();
    QCOMPARE(TranslateAplText(text), expected);
    const bool sent = RusCharExists(source);
    QCOMPARE(dm->Translated.count(), before + (sent ? 1 : 0));

    // A second pass finds the stored form among the translations: no database call.
    CallCounter counter;
    QCOMPARE(TranslateAplText(text), expected);
    QCOMPARE(counter.calls(), 0);
}

void tst_Languages::russianUserNeedsNoDatabase()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setLanguages(*session, 25, 0, 9, 0);
    QVERIFY(CreateComLanguages(nullptr, server.schema(), session.get()));
    QString text = QStringLiteral("Ошибка");
    {
        CallCounter counter;
        QCOMPARE(TranslateAplText(text), QStringLiteral("Ошибка"));
        QCOMPARE(counter.calls(), 0);
    }
    QVERIFY(GetComLanguages()->Translated.contains(QStringLiteral("ошибка")));

    // The same language with a sub-identifier asks the package for every text.
    setLanguages(*session, 25, 1, 9, 0);
    QVERIFY(CreateComLanguages(nullptr, server.schema(), session.get()));
    CallCounter counter;
    QString other = QStringLiteral("Закрыть");
    QCOMPARE(TranslateAplText(other), QStringLiteral("?Закрыть"));
    QVERIFY(counter.calls() > 0);
}

// A text given in both languages is read in the session's operator's language, whatever
// the machine's; without a session, in the machine's.
void tst_Languages::bilingualPairFollowsSession()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    const QString machine = GetSysLangGroup() == 25 ? QStringLiteral("Выберите таблицу") : QStringLiteral("Select the table");
    QCOMPARE(CaseMessageTxt(QStringLiteral("Выберите таблицу"), QStringLiteral("Select the table")), machine);
    for (const auto &[language, expected] : {std::pair{25, "Выберите таблицу"}, std::pair{9, "Select the table"}}) {
        setLanguages(*session, language, 0, language, 0);
        DestroyComLanguages();
        QVERIFY(CreateComLanguages(nullptr, server.schema(), session.get()));
        QCOMPARE(CaseMessageTxt(QStringLiteral("Выберите таблицу"), QStringLiteral("Select the table")),
                 QString::fromUtf8(expected));
        QCOMPARE(CaseOfGroupLang(1, 2).toInt(), language == 25 ? 1 : 2);
    }
}

void tst_Languages::namedResources_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("repLang");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lowerFirst");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<bool>("database");
    QTest::addColumn<QString>("expected");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1StringView(tag))) << engine; };
        row("russian with default") << 25 << "R_SINCE" << true << "с" << false << "с";
        row("default lowered") << 25 << "R_CHANGE" << true << "Изменить" << false << "изменить";
        row("russian without default asks") << 25 << "R_SINCE" << true << "" << true << "с";
        row("english from the package") << 9 << "R_SINCE" << false << "с" << true << "From";
        row("english lowered") << 9 << "R_CHANGE" << true << "Изменить" << true << "change";
        row("unknown name, default") << 9 << "R_NOTHING" << false << "нет" << true << "нет";
        row("unknown name, no default") << 9 << "R_NOTHING" << false << "" << true << "R_NOTHING";
    }
}

void tst_Languages::namedResources()
{
    QFETCH(QString, engine);
    QFETCH(int, repLang);
    QFETCH(QString, name);
    QFETCH(bool, lowerFirst);
    QFETCH(QString, defaultText);
    QFETCH(bool, database);
    QFETCH(QString, expected);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setLanguages(*session, 25, 0, repLang, 0);
    TLanguagesDM dm(nullptr, server.schema(), session.get());
    CallCounter counter;
    QCOMPARE(dm.GET_RESOURCE_REP_TXT_OF_FIELD(name, lowerFirst, defaultText), expected);
    QCOMPARE(counter.calls() > 0, database);
}

void tst_Languages::languagesView()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    setLanguages(*session, 12, 0, 9, 0);
    db::Query query(session.get());
    query.setSql(QStringLiteral("SELECT LANG_ID, LANG_SUB_ID, LANG_NAME, APL_LANG_CHECKED, REP_LANG_CHECKED"
                                " FROM &Shema.V_LANGUAGES ORDER BY LANG_ID"));
    query.open();
    QMap<int, QPair<int, int>> checked;
    for (query.first(); !query.isEof(); query.next())
        checked.insert(int(query.value(QStringLiteral("LANG_ID")).toInt()),
                       {query.value(QStringLiteral("APL_LANG_CHECKED")).toInt(),
                        query.value(QStringLiteral("REP_LANG_CHECKED")).toInt()});
    QCOMPARE(checked.keys(), (QList<int>{9, 10, 12, 25}));
    QCOMPARE(checked.value(12), qMakePair(1, 0));
    QCOMPARE(checked.value(9), qMakePair(0, 1));
    QCOMPARE(checked.value(25), qMakePair(0, 0));
}

// Two logins on one thread: each session's view marks its own login's languages, whoever
// called the language package last.
void tst_Languages::languagesViewOfEachSession()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto admin = server.connectAdmin();
    auto owner = server.connectOwner();
    owner->setSchema(server.schema());
    QVERIFY(admin->userName() != owner->userName());
    setLanguages(*admin, 12, 0, 9, 0);
    setLanguages(*owner, 10, 0, 25, 0);
    const auto marked = [](db::Session &session) {
        QList<int> ids;
        session.forEachRow(QStringLiteral("SELECT LANG_ID FROM &schema.V_LANGUAGES WHERE APL_LANG_CHECKED = 1"
                                          " OR REP_LANG_CHECKED = 1 ORDER BY LANG_ID"),
                           {}, [&ids](const QVariantList &row) { ids << row.value(0).toInt(); });
        return ids;
    };
    QCOMPARE(marked(*admin), (QList<int>{9, 12}));
    QCOMPARE(marked(*owner), (QList<int>{10, 25}));
    QCOMPARE(marked(*admin), (QList<int>{9, 12}));
}

void tst_Languages::multiLangSwitch()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    QVERIFY(ISMultiLang(server.schema(), session.get()));
    session->execute(QStringLiteral("UPDATE &schema.LANG_SETTING SET SETTING_VALUE = '0' WHERE SETTING_NAME = 'GC_MULTI_LANG'"));
    session->commit();
    QVERIFY(ExistsLangPack(server.schema(), session.get()));
    QVERIFY(!ISMultiLang(server.schema(), session.get()));
    QVERIFY(!CreateComLanguages(nullptr, server.schema(), session.get()));
    // Without a data module texts pass unchanged, line-break markers turned back.
    QString text = QStringLiteral("А'||chr(13)||chr(10)||'Б");
    QCOMPARE(TranslateAplText(text), QStringLiteral("А\r\nБ"));
}

void tst_Languages::failingTranslationIsShown()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Schema);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    TLanguagesDM dm(nullptr, server.schema(), session.get());
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("TLanguagesDM.GET_RESOURCE_APL_TXT: Ошибка\r\n"));
    QCOMPARE(dm.GET_RESOURCE_APL_TXT(QStringLiteral("Ошибка")), QString());
    QCOMPARE(dialogs.remaining(), 0);
    // The other methods pass the failure on.
    QString text = QStringLiteral("Ошибка");
    QVERIFY_THROWS_EXCEPTION(std::exception, dm.RESOURCE_APL_TXT(text));
}

QTEST_MAIN(tst_Languages)
#include "tst_languages.moc"

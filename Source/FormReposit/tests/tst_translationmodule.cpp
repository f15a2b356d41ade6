#include "support/testdatabase.h"

#include "uComExceptions.h"
#include "uComLanguages.h"
#include "uLanguagesDM.h"
#include "uTranslationModule.h"

#include <QtTest/QTest>

class tst_TranslationModule : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void notInitialized();
    void firstCreationWins();
    void translateAplText_data();
    void translateAplText();
    void sameVariableTranslatedOnce();
    void commonRoutinesShareTheCache();
    void translateAplEnText_data();
    void translateAplEnText();
    void iniTextOfUnknownLanguage();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_TranslationModule::init()
{
    FakeLanguage::instance().reset();
    m_db = std::make_unique<TestDatabase>();
}

void tst_TranslationModule::cleanup()
{
    ReleaseTranslationModule();
    m_db.reset();
}

void tst_TranslationModule::notInitialized()
{
    QVERIFY(!TranslationModuleExists());
    try {
        GetTranslationModule();
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("The translation module is not initialized!"));
    }
    // Texts shown before the first form created the module pass as they are.
    QCOMPARE(TranslatedOrSame(QStringLiteral("Выход")), QStringLiteral("Выход"));
}

void tst_TranslationModule::firstCreationWins()
{
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);
    TLanguagesDM *first = GetTranslationModule()->GetComLanguages();
    CreateComLanguages(QStringLiteral("OTHER"), nullptr);
    QCOMPARE(GetTranslationModule()->GetComLanguages(), first);
    QCOMPARE(first->Schema(), QStringLiteral("KIVT"));
}

void tst_TranslationModule::translateAplText_data()
{
    QTest::addColumn<int>("langId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");      // what the package is asked, "" when nothing
    QTest::addColumn<QString>("translation"); // what it answers
    QTest::addColumn<QString>("dest");

    const QString marker = QStringLiteral("'||chr(13)||chr(10)||'");
    QTest::newRow("russian user: unchanged") << 25 << "Ошибка" << "" << "" << "Ошибка";
    QTest::newRow("english user") << 9 << "Ошибка" << "Ошибка" << "Error" << "Error";
    QTest::newRow("no translation is marked") << 9 << "Ошибка" << "Ошибка" << "" << "?Ошибка";
    QTest::newRow("latin text is not sent") << 9 << "Terminal 12" << "" << "" << "Terminal 12";
    QTest::newRow("two lines travel with the marker")
        << 9 << "Строка 1\r\nСтрока 2" << QString("Строка 1" + marker + "Строка 2")
        << QString("Line 1" + marker + "Line 2") << "Line 1\r\nLine 2";
    QTest::newRow("a trailing line break is dropped")
        << 9 << "Строка\r\n" << "Строка" << "Line" << "Line";
    QTest::newRow("bare line feeds") << 9 << "А\nБ" << QString("А" + marker + "Б") << QString("A" + marker + "B")
                                     << "A\r\nB";
}

void tst_TranslationModule::translateAplText()
{
    QFETCH(int, langId);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(QString, translation);
    QFETCH(QString, dest);
    FakeLanguage &language = FakeLanguage::instance();
    language.aplLangId = langId;
    if (!stored.isEmpty())
        language.russian.insert(stored, translation);
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);

    QString s = text;
    QString result;
    GetTranslationModule()->TranslateAplText(s, result);
    QCOMPARE(result, dest);
    QCOMPARE(language.askedRussian, stored.isEmpty() ? QStringList() : QStringList{stored});
    if (RusCharExists(text))
        QVERIFY(GetTranslationModule()->GetComLanguages()->Translated.contains(s));
}

void tst_TranslationModule::sameVariableTranslatedOnce()
{
    FakeLanguage &language = FakeLanguage::instance();
    language.russian.insert(QStringLiteral("Сервис"), QStringLiteral("Service"));
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);

    QString variable = QStringLiteral("Сервис");
    QString first;
    QString second;
    GetTranslationModule()->TranslateAplText(variable, first);
    GetTranslationModule()->TranslateAplText(variable, second);
    QCOMPARE(first, QStringLiteral("Service"));
    QCOMPARE(second, QStringLiteral("Service"));
    QCOMPARE(variable, QStringLiteral("Service"));
    QCOMPARE(language.askedRussian.size(), 1);

    // A missing translation is asked for once too, and keeps its mark.
    QString missing = QStringLiteral("Нет перевода");
    GetTranslationModule()->TranslateAplText(missing, first);
    GetTranslationModule()->TranslateAplText(missing, second);
    QCOMPARE(second, QStringLiteral("?Нет перевода"));
    QCOMPARE(language.askedRussian.size(), 2);
}

void tst_TranslationModule::commonRoutinesShareTheCache()
{
    FakeLanguage &language = FakeLanguage::instance();
    language.russian.insert(QStringLiteral("Отчет"), QStringLiteral("Report"));
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);

    QCOMPARE(::GetComLanguages(), GetTranslationModule()->GetComLanguages());
    QString s = QStringLiteral("Отчет");
    QCOMPARE(::TranslateAplText(s), QStringLiteral("Report"));
    QString again;
    GetTranslationModule()->TranslateAplText(s, again);
    QCOMPARE(again, QStringLiteral("Report"));
    QCOMPARE(language.askedRussian.size(), 1);
}

void tst_TranslationModule::translateAplEnText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<int>("asked");
    QTest::newRow("known") << "Vyhod" << "Exit" << "Exit" << 1;
    QTest::newRow("unknown stays, unmarked") << "Terminaly" << "" << "Terminaly" << 1;
    QTest::newRow("no latin letter") << "12:30" << "" << "12:30" << 0;
}

void tst_TranslationModule::translateAplEnText()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QString, dest);
    QFETCH(int, asked);
    FakeLanguage &language = FakeLanguage::instance();
    if (!answer.isEmpty())
        language.latin.insert(text, answer);
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);

    QString s = text;
    QString result;
    GetTranslationModule()->TranslateAplEnText(s, result);
    QCOMPARE(result, dest);
    QCOMPARE(language.askedLatin.size(), asked);
    GetTranslationModule()->TranslateAplEnText(s, result);
    QCOMPARE(language.askedLatin.size(), asked);
}

void tst_TranslationModule::iniTextOfUnknownLanguage()
{
    CreateComLanguages(QStringLiteral("KIVT"), &m_db->session);
    int langId = 7;
    QCOMPARE(GetTranslationModule()->TranslateAplINIText(langId, QStringLiteral("Exit"), QStringLiteral("Выход")),
             QStringLiteral("Выход"));
}

QTEST_MAIN(tst_TranslationModule)
#include "tst_translationmodule.moc"

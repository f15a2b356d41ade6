// What the form text checks take for a text in the operator's language, and what not.

#include "textrules.h"

#include <QtTest/QTest>

class tst_TextRules : public QObject
{
    Q_OBJECT

private slots:
    void fault_data();
    void fault();
};

// Language 25 is Russian and 9 is English. The rows come in pairs around a limit: a text that must
// be reported and a similar one that must pass.
void tst_TextRules::fault_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("faulty");
    QTest::newRow("ru: Russian") << 25 << QStringLiteral("Шаблон конфигурации") << false;
    QTest::newRow("ru: transliteration") << 25 << QStringLiteral("Rezhim zagruzki") << true;
    // One Cyrillic capital, Ш, becomes two Latin ones, SH. The word must still count as
    // transliteration, although capitals in a row also mark an abbreviation such as XML, which
    // passes below.
    QTest::newRow("ru: a letter written with two capitals") << 25 << QStringLiteral("SHablon") << true;
    QTest::newRow("ru: two capitals, apostrophe") << 25 << QStringLiteral("CHitat' dannye") << true;
    QTest::newRow("ru: a class name") << 25 << QStringLiteral("Ошибка в TfmConfiguration") << false;
    QTest::newRow("ru: an abbreviation") << 25 << QStringLiteral("Релиз ПО (XML)") << false;
    QTest::newRow("ru: a product") << 25 << QStringLiteral("Выгрузить в Excel") << false;
    // Passes because fault() registers "Demo terminal" as a data value; the same holds for
    // "Основной" in the last English row.
    QTest::newRow("ru: demo data") << 25 << QStringLiteral("Терминал Demo terminal") << false;
    QTest::newRow("en: English") << 9 << QStringLiteral("Configuration template") << false;
    QTest::newRow("en: Cyrillic") << 9 << QStringLiteral("Шаблон") << true;
    // A question mark in front marks a missing translation, while one at the end, as in the next
    // row, is plain punctuation.
    QTest::newRow("en: marked untranslated") << 9 << QStringLiteral("?File") << true;
    QTest::newRow("en: a question") << 9 << QStringLiteral("Delete the record?") << false;
    QTest::newRow("en: Cyrillic demo data") << 9 << QStringLiteral("Template Основной") << false;
}

void tst_TextRules::fault()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(bool, faulty);
    TextRules rules(language);
    rules.addDataValues({QStringLiteral("Demo terminal"), QStringLiteral("Основной")});
    // An empty result means an acceptable text, so isEmpty() must differ from faulty: "?File" is
    // faulty and needs a non-empty answer.
    const QString fault = rules.fault(text);
    QVERIFY2(fault.isEmpty() != faulty, qPrintable(text + QStringLiteral(": ") + (fault.isEmpty() ? QStringLiteral("no fault") : fault)));
}

QTEST_GUILESS_MAIN(tst_TextRules)
#include "tst_textrules.moc"

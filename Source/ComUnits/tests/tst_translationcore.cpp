#include "systemfolders.h"
#include "uComLanguages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The language routines that need no database: groups, letter tests, the language
// files of the folder "Res", and texts passing unchanged without a data module.
class tst_TranslationCore : public QObject
{
    Q_OBJECT

private slots:
    void langGroup_data();
    void langGroup();
    void letters_data();
    void letters();
    void iniText_data();
    void iniText();
    void withoutDataModule();
};

void tst_TranslationCore::langGroup_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("group");
    QTest::newRow("russian") << 25 << 25;
    QTest::newRow("ukrainian") << 34 << 25;
    QTest::newRow("belarusian") << 35 << 25;
    QTest::newRow("spanish") << 10 << 9;
    QTest::newRow("unknown") << 0 << 9;
}

void tst_TranslationCore::langGroup()
{
    QFETCH(int, lang);
    QFETCH(int, group);
    QCOMPARE(GetLangGroup(quint16(lang)), group);
}

void tst_TranslationCore::letters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rus");
    QTest::addColumn<bool>("eng");
    QTest::newRow("cyrillic") << "Ошибка" << true << false;
    QTest::newRow("latin and digits") << "OK 42" << false << true;
    QTest::newRow("accented latin counts as outside ASCII") << "Été" << true << true;
    QTest::newRow("digits") << "123" << false << false;
}

void tst_TranslationCore::letters()
{
    QFETCH(QString, text);
    QFETCH(bool, rus);
    QFETCH(bool, eng);
    QCOMPARE(RusCharExists(text), rus);
    QCOMPARE(EngCharExists(text), eng);
}

void tst_TranslationCore::iniText_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << 9 << "Close" << "Close";
    QTest::newRow("french") << 12 << "Close" << "Fermer";
    QTest::newRow("missing key") << 9 << "Nothing" << "default";
    QTest::newRow("spanish file missing") << 10 << "Close" << "default";
    QTest::newRow("language 7 has no file") << 7 << "Close" << "default";
}

void tst_TranslationCore::iniText()
{
    QFETCH(int, lang);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Res")));
    for (const auto &[file, word] : {std::pair{"Res/En.ini", "Close"}, std::pair{"Res/Fr.ini", "Fermer"}}) {
        QFile ini(folder.filePath(QString::fromLatin1(file)));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[WRD_WORDS]\r\nClose=") + word + "\r\n");
    }
    win::setProgramFolder(folder.path());
    int id = lang;
    QString fallback = QStringLiteral("default");
    QCOMPARE(TranslateAplINIText(id, key, fallback), expected);
    win::setProgramFolder(QString());
}

void tst_TranslationCore::withoutDataModule()
{
    DestroyComLanguages();
    QString text = QStringLiteral("Первая'||chr(13)||chr(10)||'Вторая");
    QString result;
    TranslateAplText(text, result);
    QCOMPARE(result, QStringLiteral("Первая\r\nВторая"));
    QString english = QStringLiteral("Close");
    TranslateAplEnText(english, result);
    QCOMPARE(result, QStringLiteral("Close"));
    QVERIFY(!GetComLanguages());
}

QTEST_GUILESS_MAIN(tst_TranslationCore)
#include "tst_translationcore.moc"

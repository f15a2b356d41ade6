#include "moduleloader.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uComExceptions.h"
#include "uGridDialogsInt_LingoBase.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The package's wrappers over the shared forms library: a missing library, missing
// procedures (reported or asserted), and calls passed on. The stand-in library has
// RSelect but none of the viewers, SetDebugOptions or _SetApplicationHandle.
class tst_LingoBase : public QObject
{
    Q_OBJECT

private slots:
    // The library stays loaded once found, so the missing-library case runs first.
    void missingLibrary();
    void reportedMissingProcedures_data();
    void reportedMissingProcedures();
    void assertedMissingProcedures_data();
    void assertedMissingProcedures();
    void callPassedOn();
    void perpetuity();
};

void tst_LingoBase::missingLibrary()
{
    QTemporaryDir empty;
    win::setProgramFolder(empty.path());
    try {
        ShowDataSet(nullptr, QStringLiteral("x"));
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("uGridDialogsInt.LoadLib: \"%1\" library is not found")
                                  .arg(QDir(empty.path()).filePath(QStringLiteral("GridDialogs.so"))));
    }
    win::setProgramFolder(QStringLiteral(FAKE_GRIDDIALOGS_DIR));
}

void tst_LingoBase::reportedMissingProcedures_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("name");
    QTest::newRow("debug options") << 0 << "SetDebugOptions";
    QTest::newRow("application handle") << 1 << "_SetApplicationHandle";
}

void tst_LingoBase::reportedMissingProcedures()
{
    QFETCH(int, which);
    QFETCH(QString, name);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok,
                          QStringLiteral("uGridDialogsInt: \"%1\" procedure not found in GridDialogs.dll").arg(name));
    if (which == 0)
        QCOMPARE(SetDebugOptions(), 0);
    else
        QVERIFY(SetApplicationHandle(1));
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_LingoBase::assertedMissingProcedures_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("name");
    QTest::newRow("viewer") << 0 << "ShowDataSet";
    QTest::newRow("viewer with description") << 1 << "ShowDataSetA";
    QTest::newRow("mail dialog") << 2 << "_DlgSendingFilesByEMail_A";
    QTest::newRow("mail interface") << 3 << "_GetIntSendFilesByEMail_A";
    QTest::newRow("sort") << 4 << "_SortDBGridB";
}

void tst_LingoBase::assertedMissingProcedures()
{
    QFETCH(int, which);
    QFETCH(QString, name);
    ISendFilesByEMail_001 *mail = nullptr;
    try {
        switch (which) {
        case 0: ShowDataSet(nullptr, QString()); break;
        case 1: ShowDataSetA(nullptr, QString(), QString(), 1, 1); break;
        case 2: DlgSendingFilesByEMail(QString(), false, {}, {}, {}, false, false); break;
        case 3: GetIntSendFilesByEMail(mail, {}, {}, {}, false, false); break;
        default: SortDBGrid(nullptr, QString()); break;
        }
        QFAIL("no assertion");
    } catch (const EAssertionFailed &e) {
        QVERIFY2(e.message().startsWith(
                     QStringLiteral("uGridDialogsInt: \"%1\" procedure not found in GridDialogs.dll").arg(name)),
                 qPrintable(e.message()));
    }
}

void tst_LingoBase::callPassedOn()
{
    auto &loader = win::ModuleLoader::instance();
    auto log = reinterpret_cast<QStringList *(*)()>(
        loader.resolve(loader.load(QStringLiteral("GridDialogs.dll")), "FakeGridDialogs_log"))();
    log->clear();
    fRSelect(nullptr, 3, QStringLiteral("RCHECK"));
    QCOMPARE(*log, QStringList{QStringLiteral("rselect 3 RCHECK")});
}

void tst_LingoBase::perpetuity()
{
    QCOMPARE(Perpetuity_Minus, 1.0);
    QCOMPARE(Perpetuity_Plus, 401769.0);
}

QTEST_MAIN(tst_LingoBase)
#include "tst_lingobase.moc"

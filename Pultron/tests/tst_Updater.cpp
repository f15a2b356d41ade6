// The handshake with the outside updater: started with the window handle, -1 and the
// language; its answer ends the start-up (1) or lets it go on (any other); silence
// ends in a warning and the start-up goes on.

#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uPultronCfg.h"
#include "uUpdater.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

class tst_Updater : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void noUpdater();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_Updater::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    win::setProgramFolder(m_folder->path());
    ResetPultronCfg();
}

void tst_Updater::cleanup()
{
    ResetPultronCfg();
    win::setProgramFolder(QString());
    m_folder.reset();
}

void tst_Updater::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("expected");
    QTest::newRow("go on") << "2" << 20000 << int(TUpdaterAnswer::GoOn);
    QTest::newRow("end") << "1" << 20000 << int(TUpdaterAnswer::End);
    QTest::newRow("silent") << "silent" << 300 << int(TUpdaterAnswer::TimedOut);
}

void tst_Updater::answers()
{
    QFETCH(QString, answer);
    QFETCH(int, timeout);
    QFETCH(int, expected);
    const QString updater = m_folder->filePath(QStringLiteral("AutoUpdate"));
    QVERIFY(QFile::copy(QStringLiteral(AUTOUPDATE_DIR "/AutoUpdate"), updater));
    QVERIFY(QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner));
    const QString log = m_folder->filePath(QStringLiteral("updater.log"));
    qputenv("KIV_FIXTURE_UPDATER_LOG", log.toUtf8());
    qputenv("KIV_FIXTURE_UPDATER_ANSWER", answer.toUtf8());
    win::ScriptedDialogs dialogs;
    if (answer == QStringLiteral("silent"))
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Время ожидания истекло"));

    TUpdaterLink link;
    QVERIFY(link.StartUpdater(9));
    QCOMPARE(int(link.WaitUpdater(timeout)), expected);
    QCOMPARE(dialogs.remaining(), 0);
    if (!dialogs.messages().isEmpty())
        QCOMPARE(dialogs.messages().first().caption, QStringLiteral("Автообновление"));
    // One parameter text, as the shell gets it: handle, -1 and the language.
    QTRY_VERIFY(QFileInfo(log).size() > 0);
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("%1 -1 9").arg(link.Handle()));
}

void tst_Updater::noUpdater()
{
    win::ScriptedDialogs dialogs;
    TUpdaterLink link;
    QVERIFY(!link.StartUpdater(25));
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(tst_Updater)
#include "tst_Updater.moc"

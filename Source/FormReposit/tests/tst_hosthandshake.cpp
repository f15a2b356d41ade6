#include "support/testhost.h"

#include "uComExceptions.h"
#include "uHostHandshake.h"
#include "uLanguagesDM.h"
#include "uMainBaseForm.h"
#include "uTranslationModule.h"

#include "session.h"
#include "windowregistry.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

class tst_HostHandshake : public QObject
{
    Q_OBJECT

private slots:
    void init() { FinalizeHostHandshake(); }
    void cleanup() { FinalizeHostHandshake(); }

    void versionRule_data();
    void versionRule();
    void wholeHandshakeKeepsAnswers();
    void failedConnectionAsksAgain();
    void refusedInfoLeavesHostUnanswered();
    void outOfTurnMessages_data();
    void outOfTurnMessages();
    void sendToHostRefusesOwnHandle();
    void checkPultron_data();
    void checkPultron();
    void noHostRefused();
    void goneHostIsForgotten();
};

void tst_HostHandshake::versionRule_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("required itself") << "4.0.1.0" << true;
    QTest::newRow("later major") << "7.5.0.0" << true;
    QTest::newRow("earlier build") << "4.0.0.9" << false;
    QTest::newRow("two-digit major ranks first as text") << "10.0.0.0" << false;
    QTest::newRow("longer text with the same start") << "4.0.1.0.1" << true;
    QTest::newRow("shorter start of the required") << "4.0.1" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_HostHandshake::versionRule()
{
    QFETCH(QString, fileVersion);
    QFETCH(bool, accepted);
    TestHost host(fileVersion);
    db::Session session;
    host.setConnection(QStringLiteral("KIV"), &session);

    TPultronInfo info;
    GetPultronInfo(info);
    QVERIFY(info.Answered);
    QCOMPARE(info.VersionAccepted, accepted);
    QCOMPARE(info.RequiredVersion, QStringLiteral("4.0.1.0"));
    QCOMPARE(info.FileVerInfo.FileVersion, fileVersion);
}

void tst_HostHandshake::wholeHandshakeKeepsAnswers()
{
    TestHost host;
    db::Session session;
    host.setConnection(QStringLiteral("KIV"), &session);

    QCOMPARE(GetHostSchema(), QStringLiteral("KIV"));
    QCOMPARE(GetHostSession(), &session);
    QVERIFY(HostAnswered());
    QCOMPARE(host.lastInfoAnswer, HOST_ANSWER_OK);
    QCOMPARE(host.lastConnectAnswer, HOST_ANSWER_OK);
    const int asked = host.requests;

    // Answered once, the module no longer asks; the schema is read through the host's text.
    host.setConnection(QStringLiteral("KIV"), &session);
    QCOMPARE(GetHostSchema(), QStringLiteral("KIV"));
    QCOMPARE(host.requests, asked);
}

void tst_HostHandshake::failedConnectionAsksAgain()
{
    TestHost host;
    db::Session session;
    host.setConnection(QString(), &session); // no schema text: the module answers FAIL

    QCOMPARE(GetHostSession(), &session);
    QCOMPARE(host.lastInfoAnswer, HOST_ANSWER_OK);
    QCOMPARE(host.lastConnectAnswer, HOST_ANSWER_FAIL);
    QVERIFY(!HostAnswered());

    host.setConnection(QStringLiteral("NEW"), &session);
    QCOMPARE(GetHostSchema(), QStringLiteral("NEW"));
    QVERIFY(HostAnswered());
    QCOMPARE(host.requests, 2);
}

void tst_HostHandshake::refusedInfoLeavesHostUnanswered()
{
    TestHost host;
    host.info.Answered = false;
    db::Session session;
    host.setConnection(QStringLiteral("KIV"), &session);

    TPultronInfo info;
    GetPultronInfo(info);
    QCOMPARE(host.lastInfoAnswer, HOST_ANSWER_FAIL);
    QCOMPARE(host.lastConnectAnswer, qintptr(0)); // 2026 is not sent after a failed 2025
    QVERIFY(!HostAnswered());
    QVERIFY(!info.Answered);
}

void tst_HostHandshake::outOfTurnMessages_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<bool>("fromHost");
    QTest::addColumn<qintptr>("answer");
    QTest::newRow("2025 while not asking") << WM_PULTRONINFO << true << qintptr(-1);
    QTest::newRow("2026 while not asking") << WM_HOSTCONNECT << true << qintptr(-1);
    QTest::newRow("2025 from a foreign window") << WM_PULTRONINFO << false << qintptr(0);
    QTest::newRow("2026 from a foreign window") << WM_HOSTCONNECT << false << qintptr(0);
    QTest::newRow("any other message") << quint32(2027) << true << qintptr(0);
}

void tst_HostHandshake::outOfTurnMessages()
{
    QFETCH(quint32, message);
    QFETCH(bool, fromHost);
    QFETCH(qintptr, answer);
    TestHost host;
    db::Session session;
    host.setConnection(QStringLiteral("KIV"), &session);
    TApplicationMessaging messaging;

    const quintptr sender = fromHost ? host.handle() : host.handle() + 1000;
    const qintptr lParam = message == WM_PULTRONINFO ? qintptr(&host.info) : qintptr(&host.connect);
    QCOMPARE(win::WindowRegistry::instance().sendMessage(messaging.Handle(), message, sender, lParam), answer);
    QVERIFY(!HostAnswered());
    QVERIFY(!messaging.Asking());
}

void tst_HostHandshake::sendToHostRefusesOwnHandle()
{
    TestHost host;
    QCOMPARE(SendToHost(host.handle(), WM_HOSTREQUEST), qintptr(-1));
    QCOMPARE(host.requests, 0);

    // The host itself refuses an unknown request.
    TApplicationMessaging messaging;
    QCOMPARE(SendToHost(messaging.Handle(), 2030), qintptr(-1));
    QCOMPARE(host.requests, 1);
}

void tst_HostHandshake::checkPultron_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<bool>("raises");
    QTest::newRow("accepted") << "4.0.1.0" << false;
    QTest::newRow("refused") << "4.0.0.9" << true;
}

void tst_HostHandshake::checkPultron()
{
    QFETCH(QString, fileVersion);
    QFETCH(bool, raises);
    TestHost host(fileVersion);
    host.info.FileVerInfo.ProductVersion = QStringLiteral("4.0.0");
    db::Session session;
    host.setConnection(QStringLiteral("KIV"), &session);

    QString message;
    try {
        TMainBaseForm::CheckPultron();
    } catch (const Exception &e) {
        message = e.message();
    }
    QCOMPARE(!message.isEmpty(), raises);
    if (raises) {
        QCOMPARE(message,
                 QStringLiteral("TMainBaseForm.CheckPultron: Pultron: Проверка версии\r\n"
                                "Версия файла: \"4.0.0.9\";Версия продукта: \"4.0.0\";\r\n"
                                "Для данного сервиса предусмотрено использование Pultron с версией файла не менее "
                                "\"4.0.1.0\"\r\n"));
    }
}

void tst_HostHandshake::noHostRefused()
{
    SetApplicationMainWindow(0);
    QString message;
    try {
        TMainBaseForm::CheckPultron();
    } catch (const Exception &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("TMainBaseForm.CheckPultron: ")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("4.0.1.0")));
    QVERIFY(!HostAnswered());
}

// The modules stay loaded when a host's main window goes: what they were handed (the
// session, which their translation module reads through) goes with it, and the next
// host is asked anew.
void tst_HostHandshake::goneHostIsForgotten()
{
    db::Session first;
    QPointer<TLanguagesDM> languages;
    {
        TestHost host;
        host.setConnection(QStringLiteral("KIV"), &first);
        QCOMPARE(GetHostSession(), &first);
        CreateComLanguages(GetHostSchema(), GetHostSession());
        languages = GetTranslationModule()->GetComLanguages();
        QVERIFY(languages);
    }
    QVERIFY(!HostAnswered());
    QVERIFY(!TranslationModuleExists());
    QVERIFY(!languages);

    db::Session second;
    TestHost next;
    next.setConnection(QStringLiteral("KIV2"), &second);
    QCOMPARE(GetHostSession(), &second);
    QCOMPARE(GetHostSchema(), QStringLiteral("KIV2"));
    ReleaseTranslationModule();
}

QTEST_MAIN(tst_HostHandshake)
#include "tst_hosthandshake.moc"

#include "windowhandle.h"
#include "windowregistry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

#include <memory>

using namespace Qt::StringLiterals;
using win::WindowHandle;
using win::WindowRegistry;

namespace {

constexpr quint32 WmRequest = 2024;
constexpr quint32 WmInfo = 2025;
constexpr quint32 WmConnect = 2026;

WindowRegistry &registry()
{
    return WindowRegistry::instance();
}

} // namespace

class tst_WindowRegistry : public QObject
{
    Q_OBJECT

private slots:
    void nestedSendReturnsResults();
    void sendToStaleHandle();
    void postKeepsOrder();
    void postToWindowDestroyedBeforeDelivery();
    void registeredMessageIds();
    void findWindow_data();
    void findWindow();
    void findWindowFollowsTitleChange();
    void broadcastReachesTopLevelOnly();
    void handlerMayDestroyItsWindow();
    void handleOfWidget();
    void messagesFromAWorkerThread();
};

// The handshake shape: a request handled by sending two messages back to the
// requester while the request is still being sent.
void tst_WindowRegistry::nestedSendReturnsResults()
{
    WindowHandle host(u"THostWindow"_s);
    WindowHandle module(u"TApplicationMessaging"_s);
    QList<quint32> seen;
    bool asking = false;

    module.setHandler([&](quint32 msg, quintptr w, qintptr l) -> qintptr {
        seen.append(msg);
        if (w != host.handle())
            return 0;
        if (!asking)
            return -1;
        return msg == WmInfo ? 100 + l : 200 + l;
    });
    host.setHandler([&](quint32 msg, quintptr w, qintptr l) -> qintptr {
        if (msg != WmRequest || w == host.handle())
            return -1;
        const qintptr info = registry().sendMessage(w, WmInfo, host.handle(), 1);
        if (info != 101 || l != WmRequest)
            return info;
        return registry().sendMessage(w, WmConnect, host.handle(), 2);
    });

    asking = true;
    QCOMPARE(registry().sendMessage(host.handle(), WmRequest, module.handle(), WmRequest), qintptr(202));
    QCOMPARE(seen, (QList<quint32>{WmInfo, WmConnect}));
    asking = false;
    QCOMPARE(registry().sendMessage(host.handle(), WmRequest, module.handle(), WmRequest), qintptr(-1));
    QCOMPARE(registry().sendMessage(host.handle(), WmRequest, host.handle(), WmRequest), qintptr(-1));
}

void tst_WindowRegistry::sendToStaleHandle()
{
    quintptr stale = 0;
    {
        WindowHandle window(u"TForm"_s);
        window.setHandler([](quint32, quintptr, qintptr) -> qintptr { return 7; });
        stale = window.handle();
        QCOMPARE(registry().sendMessage(stale, 1), qintptr(7));
    }
    QVERIFY(!registry().isWindow(stale));
    QCOMPARE(registry().sendMessage(stale, 1), qintptr(0));
    QVERIFY(!registry().postMessage(stale, 1));
    QCOMPARE(registry().sendMessage(0, 1), qintptr(0));
    // A new window never receives the old handle.
    WindowHandle next(u"TForm"_s);
    QVERIFY(next.handle() != stale);
}

void tst_WindowRegistry::postKeepsOrder()
{
    WindowHandle a(u"A"_s);
    WindowHandle b(u"B"_s);
    QStringList received;
    a.setHandler([&](quint32 msg, quintptr w, qintptr) -> qintptr {
        received.append(u"a%1:%2"_s.arg(msg).arg(w));
        return 0;
    });
    b.setHandler([&](quint32 msg, quintptr w, qintptr) -> qintptr {
        received.append(u"b%1:%2"_s.arg(msg).arg(w));
        return 0;
    });
    QVERIFY(registry().postMessage(a.handle(), 1, 1));
    QVERIFY(registry().postMessage(b.handle(), 2, 2));
    QVERIFY(registry().postMessage(a.handle(), 3, 3));
    QVERIFY(received.isEmpty());  // posted, not sent
    QCoreApplication::sendPostedEvents();
    QCOMPARE(received, (QStringList{u"a1:1"_s, u"b2:2"_s, u"a3:3"_s}));
}

void tst_WindowRegistry::postToWindowDestroyedBeforeDelivery()
{
    int calls = 0;
    auto window = std::make_unique<WindowHandle>(u"TForm"_s);
    window->setHandler([&](quint32, quintptr, qintptr) -> qintptr { return ++calls; });
    QVERIFY(registry().postMessage(window->handle(), 1));
    window.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calls, 0);
}

void tst_WindowRegistry::registeredMessageIds()
{
    const quint32 update = registry().registerWindowMessage(u"UpdateConfigs broadcast message"_s);
    QVERIFY(update >= 0xC000 && update <= 0xFFFF);
    QCOMPARE(registry().registerWindowMessage(u"UpdateConfigs broadcast message"_s), update);
    QCOMPARE(registry().registerWindowMessage(u"UPDATECONFIGS BROADCAST MESSAGE"_s), update);
    const quint32 other = registry().registerWindowMessage(u"Another message"_s);
    QVERIFY(other >= 0xC000 && other != update);
    QCOMPARE(registry().registerWindowMessage(QString()), 0u);
}

void tst_WindowRegistry::findWindow_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("expected");  // 0 none, 1 the first window, 2 the second

    QTest::newRow("by title") << QString() << u"Конфигурации"_s << 2;
    QTest::newRow("title ignoring case") << QString() << u"конфигурации"_s << 2;
    QTest::newRow("by class") << u"TfmTemplate"_s << QString() << 1;
    QTest::newRow("class and title") << u"TfmConfig"_s << u"Конфигурации"_s << 2;
    QTest::newRow("class and wrong title") << u"TfmTemplate"_s << u"Конфигурации"_s << 0;
    QTest::newRow("unknown title") << QString() << u"Шаблоны2"_s << 0;
}

void tst_WindowRegistry::findWindow()
{
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(int, expected);

    QWidget templates;
    templates.setWindowTitle(u"Шаблоны"_s);
    auto *templatesHandle = new WindowHandle(u"TfmTemplate"_s, &templates);
    QWidget configs;
    configs.setWindowTitle(u"Конфигурации"_s);
    auto *configsHandle = new WindowHandle(u"TfmConfig"_s, &configs);

    const quintptr wanted = expected == 1 ? templatesHandle->handle() : expected == 2 ? configsHandle->handle() : 0;
    QCOMPARE(registry().findWindow(className, title), wanted);
}

void tst_WindowRegistry::findWindowFollowsTitleChange()
{
    QWidget form;
    form.setWindowTitle(u"Сервис"_s);
    auto *handle = new WindowHandle(u"TfmConfig"_s, &form);
    QCOMPARE(registry().findWindow(QString(), u"Конфигурации"_s), quintptr(0));
    form.setWindowTitle(u"Конфигурации"_s);
    QCOMPARE(registry().findWindow(QString(), u"Конфигурации"_s), handle->handle());
    handle->setTitle(u"Explicit"_s);
    QCOMPARE(registry().findWindow(QString(), u"Конфигурации"_s), quintptr(0));
    QCOMPARE(registry().findWindow(QString(), u"Explicit"_s), handle->handle());
}

void tst_WindowRegistry::broadcastReachesTopLevelOnly()
{
    const quint32 msg = registry().registerWindowMessage(u"tst broadcast"_s);
    QWidget top;
    QWidget child(&top);
    int topCalls = 0, childCalls = 0;
    (new WindowHandle(u"T"_s, &top))->setHandler([&](quint32 m, quintptr, qintptr) -> qintptr {
        topCalls += m == msg;
        return 0;
    });
    (new WindowHandle(u"C"_s, &child))->setHandler([&](quint32 m, quintptr, qintptr) -> qintptr {
        childCalls += m == msg;
        return 0;
    });
    QVERIFY(registry().broadcast(msg) >= 1);
    QCOMPARE(topCalls, 1);
    registry().sendMessage(WindowRegistry::BroadcastHandle, msg);
    QCOMPARE(topCalls, 2);
    QVERIFY(registry().postMessage(WindowRegistry::BroadcastHandle, msg));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(topCalls, 3);
    QCOMPARE(childCalls, 0);
}

void tst_WindowRegistry::handlerMayDestroyItsWindow()
{
    auto *window = new WindowHandle(u"TForm"_s);
    const quintptr handle = window->handle();
    window->setHandler([window](quint32, quintptr, qintptr) -> qintptr {
        delete window;
        return 5;
    });
    QCOMPARE(registry().sendMessage(handle, 1), qintptr(5));
    QVERIFY(!registry().isWindow(handle));
}

void tst_WindowRegistry::handleOfWidget()
{
    QWidget form;
    QCOMPARE(WindowHandle::handleOf(&form), quintptr(0));
    auto *handle = new WindowHandle(u"TForm"_s, &form);
    QCOMPARE(WindowHandle::handleOf(&form), handle->handle());
    QCOMPARE(registry().target(handle->handle()), static_cast<win::MessageTarget *>(handle));
}

// Windows belong to the user-interface thread: a worker's send waits for the handler
// there and gets its result; a worker's post is delivered there too.
void tst_WindowRegistry::messagesFromAWorkerThread()
{
    WindowHandle window(u"TForm"_s);
    QList<QThread *> handlerThreads;
    window.setHandler([&](quint32 msg, quintptr, qintptr l) -> qintptr {
        handlerThreads.append(QThread::currentThread());
        return msg == 1 ? l * 2 : 0;
    });
    qintptr sent = 0;
    bool posted = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        sent = registry().sendMessage(window.handle(), 1, 0, 21);
        posted = registry().postMessage(window.handle(), 2);
    }));
    worker->start();
    QTRY_VERIFY(worker->isFinished());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(sent, qintptr(42));
    QVERIFY(posted);
    QCOMPARE(handlerThreads, (QList<QThread *>{QThread::currentThread(), QThread::currentThread()}));
}

QTEST_MAIN(tst_WindowRegistry)
#include "tst_windowregistry.moc"

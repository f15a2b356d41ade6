#include "uIconList.h"
#include "uTrayIcon.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>
#include <QtWidgets/QMenu>

namespace {
QIcon coloured(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}
} // namespace

class tst_TrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setApplicationDisplayName("Pultron"); }

    void hint_data();
    void hint();
    void iconListStream();
    void iconListUpdates();
    void animationNeedsIcons();
    void framesCycleWhileShown();
    void rightClick_data();
    void rightClick();
    void doubleClick_data();
    void doubleClick();
    void disabledIgnoresMouse();
};

void tst_TrayIcon::hint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tip");
    QTest::newRow("empty is the title") << "" << "Pultron";
    QTest::newRow("long is cut") << QString(100, 'x') << QString(63, 'x');
    QTest::newRow("short part only") << "Short|Long text" << "Short";
}

void tst_TrayIcon::hint()
{
    QFETCH(QString, hint);
    QFETCH(QString, tip);
    TTrayIcon tray;
    tray.SetHint("other");
    tray.SetHint(hint);
    QCOMPARE(tray.TipText(), tip);
}

void tst_TrayIcon::iconListStream()
{
    TIconList list;
    list.Add(coloured(Qt::red));
    list.InsertNil(1);
    list.Add(coloured(Qt::blue));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    list.SaveToStream(out);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData()), 3);
    QCOMPARE(bytes.mid(8 + qFromLittleEndian<qint32>(bytes.constData() + 4), 4), QByteArray(4, '\0'));

    TIconList loaded;
    loaded.Add(coloured(Qt::green));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    loaded.LoadFromStream(in);
    QCOMPARE(loaded.GetCount(), 3);
    QVERIFY(loaded.Get(0).has_value());
    QVERIFY(!loaded.Get(1).has_value());
    QCOMPARE(loaded.Get(2)->pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));

    QByteArray cut = bytes.left(bytes.size() - 5);
    QBuffer truncated(&cut);
    truncated.open(QIODevice::ReadOnly);
    int changes = 0;
    loaded.OnChange = [&changes](QObject *) { ++changes; };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, loaded.LoadFromStream(truncated));
    loaded.Add(coloured(Qt::red)); // no update stays open after the failure
    QCOMPARE(changes, 2);
}

void tst_TrayIcon::iconListUpdates()
{
    TIconList list;
    int changes = 0;
    list.OnChange = [&changes](QObject *) { ++changes; };
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(coloured(Qt::red));
    list.Add(coloured(Qt::blue));
    list.EndUpdate();
    QCOMPARE(changes, 0);
    list.EndUpdate();
    QCOMPARE(changes, 1);
    list.Exchange(0, 1);
    QCOMPARE(list.Get(0)->pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    list.Clear();
    QCOMPARE(list.GetCount(), 0);
    QCOMPARE(changes, 3);
}

void tst_TrayIcon::animationNeedsIcons()
{
    TTrayIcon tray;
    tray.SetAnimated(true);
    QVERIFY(!tray.Animated());
}

void tst_TrayIcon::framesCycleWhileShown()
{
    TTrayIcon tray;
    tray.SetIcon(coloured(Qt::white));
    tray.Loaded();
    QVERIFY(tray.IsRegistered());
    for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue})
        tray.IconList().Add(coloured(c));
    tray.SetAnimated(true);
    QVERIFY(tray.IsAnimating());
    QList<int> frames{tray.FrameIndex()};
    for (int i = 0; i < 4; ++i) {
        tray.Tick();
        frames.append(tray.FrameIndex());
    }
    QCOMPARE(frames, (QList<int>{0, 1, 2, 0, 1}));
    QCOMPARE(tray.ActiveIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::green));
    tray.Hide();
    QVERIFY(!tray.IsRegistered());
    QVERIFY(!tray.IsAnimating());
    tray.Show();
    QVERIFY(tray.IsAnimating());
    tray.IconList().Clear();
    QVERIFY(!tray.Animated());
    QCOMPARE(tray.ActiveIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::white));
}

void tst_TrayIcon::rightClick_data()
{
    QTest::addColumn<bool>("withMenu");
    QTest::newRow("menu") << true;
    QTest::newRow("no menu") << false;
}

void tst_TrayIcon::rightClick()
{
    QFETCH(bool, withMenu);
    TTrayIcon tray;
    QMenu menu;
    menu.addAction("Open");
    if (withMenu)
        tray.SetPopupMenu(&menu);
    QList<Qt::MouseButton> clicks;
    QStringList raw;
    tray.OnClick = [&clicks](QObject *, Qt::MouseButton b, Qt::KeyboardModifiers, const QPoint &) { clicks << b; };
    tray.OnMouseDown = [&raw](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &) { raw << "down"; };
    tray.OnMouseUp = [&raw](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &) { raw << "up"; };
    tray.MouseClick(Qt::RightButton);
    QCOMPARE(clicks.isEmpty(), withMenu);
    QCOMPARE(menu.isVisible(), withMenu);
    QCOMPARE(raw, (QStringList{"down", "up"}));
    menu.hide();
}

void tst_TrayIcon::doubleClick_data()
{
    QTest::addColumn<bool>("defaultEnabled");
    QTest::newRow("default item answers") << true;
    QTest::newRow("disabled default item") << false;
}

void tst_TrayIcon::doubleClick()
{
    QFETCH(bool, defaultEnabled);
    TTrayIcon tray;
    QMenu menu;
    menu.addAction("Other");
    QAction *open = menu.addAction("Open");
    menu.setDefaultAction(open);
    open->setEnabled(defaultEnabled);
    tray.SetPopupMenu(&menu);
    int triggered = 0;
    connect(open, &QAction::triggered, this, [&triggered] { ++triggered; });
    int dblClicks = 0;
    tray.OnDblClick = [&dblClicks](QObject *) { ++dblClicks; };
    tray.MouseDoubleClick(Qt::LeftButton);
    QCOMPARE(triggered, defaultEnabled ? 1 : 0);
    QCOMPARE(dblClicks, defaultEnabled ? 0 : 1);
}

void tst_TrayIcon::disabledIgnoresMouse()
{
    TTrayIcon tray;
    int clicks = 0;
    tray.OnClick = [&clicks](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint &) { ++clicks; };
    tray.SetEnabled(false);
    tray.MouseClick(Qt::LeftButton);
    QCOMPARE(clicks, 0);
    tray.SetEnabled(true);
    tray.MouseClick(Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

QTEST_MAIN(tst_TrayIcon)
#include "tst_trayicon.moc"

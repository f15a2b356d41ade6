// The main window without a database: its window menu (items 1025 and 1026 with the
// settings behind them) and its tool-bar images from the resource module.

#include "MainPultronIMPL.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uPultronCfg.h"
#include "uTrayIcon.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QStatusTipEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

#include <algorithm>

namespace {

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral(" [x]") : QString()));
    return texts;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { ResetPultronCfg(); }
    void cleanupTestCase();
    void systemMenu();
    void toggleTwice_data();
    void toggleTwice();
    void zavResImages_data();
    void zavResImages();
    void languageMenu();
    void minimizeToTray_data();
    void minimizeToTray();
    void hintsInStatusBar();
    void statusPanelsFit_data();
    void statusPanelsFit();

private:
    QTemporaryDir m_folder;
};

void tst_MainWindow::initTestCase()
{
    QVERIFY(QFile::copy(QStringLiteral(ZAVRES_DIR "/ZavRes.so"), m_folder.filePath(QStringLiteral("ZavRes.so"))));
    win::setProgramFolder(m_folder.path());
}

void tst_MainWindow::cleanupTestCase()
{
    ResetPultronCfg();
    win::setProgramFolder(QString());
}

// Item 1026 docks the window at the top and takes the move command away; taking it
// back puts "&Move" at position 3 again.
void tst_MainWindow::systemMenu()
{
    SetHideMinimized(true);
    SetFormTop(false);
    TfmMain main;
    const QStringList undocked{"Скрывать свернутое [x]", "К верхнему краю", "-", "&Move", "Mi&nimize", "&Close"};
    QCOMPARE(menuTexts(main.SystemMenu()), undocked);
    QVERIFY(!main.IsDocked());
    main.SysCommand(TfmMain::SC_FORMTOP);
    QVERIFY(IsFormTop());
    QVERIFY(main.IsDocked());
    QCOMPARE(menuTexts(main.SystemMenu()), (QStringList{"Скрывать свернутое [x]", "К верхнему краю [x]", "-", "Mi&nimize", "&Close"}));
    main.SysCommand(TfmMain::SC_FORMTOP);
    QVERIFY(!IsFormTop());
    QVERIFY(!main.IsDocked());
    QCOMPARE(menuTexts(main.SystemMenu()), undocked);
    main.SysCommand(TfmMain::SC_HIDEMINIMIZED);
    QVERIFY(!IsHideMinimized());
    QCOMPARE(menuTexts(main.SystemMenu()).first(), QStringLiteral("Скрывать свернутое"));
}

void tst_MainWindow::toggleTwice_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("initially");
    for (bool initially : {false, true}) {
        QTest::addRow("1025 from %d", initially) << int(TfmMain::SC_HIDEMINIMIZED) << initially;
        QTest::addRow("1026 from %d", initially) << int(TfmMain::SC_FORMTOP) << initially;
    }
}

// Two toggles leave the setting in Pultron.ini and the window as they were; a window
// created with FormTop starts docked.
void tst_MainWindow::toggleTwice()
{
    QFETCH(int, command);
    QFETCH(bool, initially);
    auto setting = command == TfmMain::SC_FORMTOP ? &IsFormTop : &IsHideMinimized;
    (command == TfmMain::SC_FORMTOP ? &SetFormTop : &SetHideMinimized)(initially);
    TfmMain main;
    QCOMPARE(main.IsDocked(), IsFormTop());
    main.SysCommand(command);
    QCOMPARE(setting(), !initially);
    main.SysCommand(command);
    QCOMPARE(setting(), initially);
    QCOMPARE(main.IsDocked(), IsFormTop());
}

void tst_MainWindow::zavResImages_data()
{
    QTest::addColumn<bool>("miniTB");
    QTest::addColumn<int>("largeSize");
    QTest::newRow("small tool bar") << true << 16;
    QTest::newRow("large tool bar") << false << 32;
}

// Glyph 0 comes from the resource module, transparent where its bottom-left colour
// was; glyph 1, which the module lacks, keeps the window's own image.
void tst_MainWindow::zavResImages()
{
    QFETCH(bool, miniTB);
    QFETCH(int, largeSize);
    SetMiniTB(miniTB);
    TfmMain main;
    for (const TImageList *list : {&main.LargeImages(), &main.SmallImages()}) {
        const int size = list == &main.LargeImages() ? largeSize : 16;
        QCOMPARE(list->Size, size);
        const QImage glyph = list->Images.at(0).pixmap(size).toImage();
        QCOMPARE(glyph.size(), QSize(size, size));
        QCOMPARE(glyph.pixelColor(size - 1, 0), QColor(Qt::blue));
        QCOMPARE(glyph.pixelColor(0, size - 1).alpha(), 0);
        const QImage own = list->Images.at(1).pixmap(size).toImage();
        QVERIFY(own.pixelColor(size - 1, 0) != QColor(Qt::blue) || own.pixelColor(0, size - 1).alpha() != 0);
    }
}

// The check mark stays on the stored language; another choice becomes pending for both
// the application and the reports, with a note that it takes effect after a restart.
void tst_MainWindow::languageMenu()
{
    TfmMain main;
    QAction *russian = main.AddLanguageItem(QStringLiteral("Русский"), 25, 0, true);
    QAction *english = main.AddLanguageItem(QStringLiteral("&English"), 9, 1, false);
    QAction *none = main.AddLanguageItem(QStringLiteral("Нет"), 0, 0, false);
    win::ScriptedDialogs dialogs;
    russian->trigger();
    none->trigger();
    QCOMPARE(main.PendingAplLang(), qMakePair(0, 0));
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Настройки вступят в силу после перезагрузки приложения"));
    english->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().first().caption, QStringLiteral("Параметр \"English\""));
    QCOMPARE(main.PendingAplLang(), qMakePair(9, 1));
    QCOMPARE(main.PendingRepLang(), qMakePair(9, 1));
    QVERIFY(russian->isChecked());
    QVERIFY(!english->isChecked());
}

void tst_MainWindow::minimizeToTray_data()
{
    QTest::addColumn<bool>("hideMinimized");
    QTest::newRow("HideMinimized") << true;
    QTest::newRow("not HideMinimized") << false;
}

// Minimized with HideMinimized, the tray icon stands in for the window; restoring
// takes it away. Without a notification area the window is not hidden.
void tst_MainWindow::minimizeToTray()
{
    QFETCH(bool, hideMinimized);
    SetHideMinimized(hideMinimized);
    TfmMain main;
    main.show();
    main.setWindowState(Qt::WindowMinimized);
    QCOMPARE(main.tiTray->Active(), hideMinimized);
    QCOMPARE(main.isHidden(), main.tiTray->IsRegistered());
    main.acRestore->trigger();
    QVERIFY(!main.tiTray->Active());
    QVERIFY(main.isVisible());
    QVERIFY(!main.isMinimized());
}

void tst_MainWindow::hintsInStatusBar()
{
    TfmMain main;
    QStatusTipEvent tip(QStringLiteral("Поиск"));
    QCoreApplication::sendEvent(&main, &tip);
    QCOMPARE(main.StatusPanelText(0), QStringLiteral(" Поиск"));
}

void tst_MainWindow::statusPanelsFit_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("short server") << QStringLiteral("db1");
    QTest::newRow("server folder longer than the window")
        << QStringLiteral("/tmp/tst_operatorroads-hSArio/home/user/kivtest_a1b2c3d4e5f6a7b8c9d0/very/long/folder/of/the/server");
}

// The status panels lie side by side, none covering another: the schema, the user and
// the access configuration show their whole texts; the server's address gives way, cut
// in the middle, and shows whole in its tool tip.
void tst_MainWindow::statusPanelsFit()
{
    QFETCH(QString, server);
    TfmMain main;
    main.SetStatusPanel(1, server);
    main.SetStatusPanel(2, QStringLiteral("Home1"));
    main.SetStatusPanel(3, QStringLiteral("KIVT"));
    main.SetStatusPanel(4, QStringLiteral("ADM_TSTOPERATORROADS_1234567"));
    main.SetStatusPanel(5, QStringLiteral("Администраторы"));
    main.show();
    main.resize(1000, main.height());
    QCoreApplication::processEvents();
    QList<QLabel *> panels;
    for (QLabel *label : main.statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible())
            panels << label;
    }
    QCOMPARE(panels.size(), 6);
    std::sort(panels.begin(), panels.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
    for (qsizetype i = 1; i < panels.size(); ++i) {
        QVERIFY2(panels[i - 1]->geometry().right() < panels[i]->x(),
                 qPrintable(panels[i - 1]->text() + QStringLiteral(" covers ") + panels[i]->text()));
    }
    QVERIFY(panels.last()->geometry().right() < main.statusBar()->width());
    for (int index = 1; index <= 5; ++index) {
        const QString text = main.StatusPanelText(index);
        auto shown = std::find_if(panels.cbegin(), panels.cend(), [&](QLabel *p) {
            return p->text() == text || (index == 1 && p->toolTip() == text);
        });
        QVERIFY2(shown != panels.cend(), qPrintable(text));
        if ((*shown)->text() == text)
            QVERIFY2((*shown)->fontMetrics().horizontalAdvance(text) <= (*shown)->contentsRect().width(), qPrintable(text));
        else
            QVERIFY((*shown)->text().contains(QChar(0x2026)));
    }
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"

#include "GIF_frm.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMovie>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtTest/QTest>

#include <memory>

class tst_GIFFrm : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void widensToWidestLine_data();
    void widensToWidestLine();
    void sameTextChangesNothing();
    void animationRuns();
};

void tst_GIFFrm::placement_data()
{
    QTest::addColumn<int>("top");
    QTest::newRow("centred") << -1;
    QTest::newRow("at top 100") << 100;
}

void tst_GIFFrm::placement()
{
    QFETCH(int, top);
    std::unique_ptr<TGIFFrm> form(ShowGIFEx(QStringLiteral("Wait"), top, false));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(form->isVisible());
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->y(), top == -1 ? area.y() + (area.height() - form->height()) / 2 : top);
    QCOMPARE(form->x(), area.x() + (area.width() - form->width()) / 2);
}

void tst_GIFFrm::widensToWidestLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("widest");
    QTest::newRow("one line") << QStringLiteral("Loading the configuration") << QStringLiteral("Loading the configuration");
    QTest::newRow("three lines, middle widest")
        << QStringLiteral("Short\rA considerably longer middle line of text\rEnd")
        << QStringLiteral("A considerably longer middle line of text");
    QTest::newRow("crlf lines") << QStringLiteral("First line here\r\nSecond")
                                << QStringLiteral("First line here");
}

void tst_GIFFrm::widensToWidestLine()
{
    QFETCH(QString, text);
    QFETCH(QString, widest);
    std::unique_ptr<TGIFFrm> form(ShowGIFEx(QString(), 100, false));
    form->SetText(text);
    const int w = QFontMetrics(form->Label1()->font()).horizontalAdvance(widest);
    QCOMPARE(form->Label1()->width(), w + 2);
    QCOMPARE(form->width(), 75 + 6 + w + 2 + 10);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form->x(), area.x() + (area.width() - form->width()) / 2);
    QCOMPARE(form->y(), 100);
    QVERIFY(form->Label1()->geometry().bottom() <= form->height());
    QCOMPARE(form->Text(), text);
}

void tst_GIFFrm::sameTextChangesNothing()
{
    std::unique_ptr<TGIFFrm> form(ShowGIFEx(QStringLiteral("Working"), -1, false));
    const QRect before = form->geometry();
    form->move(5, 5);
    form->Label1()->resize(3, 3);
    form->SetText(QStringLiteral("Working"));
    QCOMPARE(form->pos(), QPoint(5, 5));
    QCOMPARE(form->Label1()->size(), QSize(3, 3));
    form->SetText(QStringLiteral("Working more"));
    QVERIFY(form->Label1()->width() > 3);
    QVERIFY(form->width() > before.width());
}

void tst_GIFFrm::animationRuns()
{
    std::unique_ptr<TGIFFrm> form(ShowGIF(QStringLiteral("Wait")));
    QVERIFY(form->Movie()->isValid());
    QCOMPARE(form->Movie()->frameCount(), 8);
    QCOMPARE(form->Movie()->state(), QMovie::Running);
    QCOMPARE(form->Animator()->pos(), QPoint(0, 0));
    // The frames differ: the bright dot goes round.
    const QImage first = form->Movie()->currentImage();
    QVERIFY(form->Movie()->jumpToNextFrame());
    QVERIFY(form->Movie()->currentImage() != first);
}

QTEST_MAIN(tst_GIFFrm)
#include "tst_gif_frm.moc"

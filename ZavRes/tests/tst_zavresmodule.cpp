// The resource module of the program folder: every bitmap the deliverables take by
// number is in it, at its size, on the colour they make transparent, and no pixel of a
// picture's edge is blended with that colour (it would stay as a purple seam).

#include "systemfolders.h"
#include "uZavResLib.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

class tst_ZavResModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bitmaps_data();
    void bitmaps();
};

void tst_ZavResModule::initTestCase()
{
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    QVERIFY(HZavResInst() != 0);
}

void tst_ZavResModule::bitmaps_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("size");
    const auto add = [](const char *what, std::initializer_list<int> ids, int size) {
        for (int id : ids)
            QTest::addRow("%s %d", what, id) << id << size;
    };
    add("form images", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 16);
    add("host, small", {60, 350, 1, 2, 3, 4, 351, 13, 14, 15, 61}, 16);
    add("host, large", {62, 352, 16, 17, 18, 19, 353, 20, 21, 22, 63}, 32);
    add("buttons", {51, 52, 53, 56}, 16);
    add("navigator", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, 16);
    add("rights", {306, 307, 308}, 16);
}

void tst_ZavResModule::bitmaps()
{
    QFETCH(int, id);
    QFETCH(int, size);
    const QImage image = ZavResBitmap(id).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    // The bottom-left pixel is the transparent colour; the picture is on it.
    const QColor transparent(0xFF, 0x00, 0xFF);
    QCOMPARE(image.pixelColor(0, size - 1), transparent);
    int drawn = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            drawn += image.pixelColor(x, y) != transparent;
    QVERIFY2(drawn > size * size / 8, qPrintable(QString::number(drawn)));
    const auto pinkish = [](const QColor &c) { return c.red() - c.green() > 60 && c.blue() - c.green() > 60; };
    for (int y = 1; y < size - 1; ++y) {
        for (int x = 1; x < size - 1; ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool edge = image.pixelColor(x - 1, y) == transparent || image.pixelColor(x + 1, y) == transparent
                              || image.pixelColor(x, y - 1) == transparent || image.pixelColor(x, y + 1) == transparent;
            QVERIFY2(c == transparent || !edge || !pinkish(c), qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name())));
        }
    }
}

QTEST_MAIN(tst_ZavResModule)
#include "tst_zavresmodule.moc"

#include "uComFunctions.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

// Positions of nested forms and buttons dressed from the module's own resources (this
// test program carries string 146 and bitmap 101).
class tst_ComForms : public QObject
{
    Q_OBJECT

private slots:
    void nestedRect_data();
    void nestedRect();
    void nestedFormOffScreen();
    void buttonFromResources_data();
    void buttonFromResources();
    void navigatorHints();
};

void tst_ComForms::nestedRect_data()
{
    QTest::addColumn<QRect>("outer");
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("centred") << QRect(100, 50, 400, 300) << QRect(0, 0, 200, 100) << QPoint(200, 150);
    QTest::newRow("inner larger") << QRect(0, 0, 100, 100) << QRect(0, 0, 300, 300) << QPoint(-100, -100);
}

void tst_ComForms::nestedRect()
{
    QFETCH(QRect, outer);
    QFETCH(QRect, inner);
    QFETCH(QPoint, point);
    QPoint result;
    _GetNestedRect(outer, inner, result);
    QCOMPARE(result, point);
}

void tst_ComForms::nestedFormOffScreen()
{
    QWidget form;
    form.setGeometry(10, 10, 100, 100);
    QPoint point;
    QVERIFY(!_GetNestedForm(&form, QRect(0, 0, 500, 500), point));
    QVERIFY(point.x() < 0);
    QVERIFY(_GetNestedForm(&form, QRect(0, 0, 20, 20), point));
}

void tst_ComForms::buttonFromResources_data()
{
    QTest::addColumn<int>("textId");
    QTest::addColumn<int>("bitmapId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("glyph");
    QTest::newRow("text and bitmap") << 146 << 101 << "Закрыть" << true;
    QTest::newRow("no such bitmap") << 146 << 999 << "Закрыть" << false;
    QTest::newRow("no such text") << 147 << 101 << "" << true;
}

void tst_ComForms::buttonFromResources()
{
    QFETCH(int, textId);
    QFETCH(int, bitmapId);
    QFETCH(QString, caption);
    QFETCH(bool, glyph);
    QPushButton button;
    button.resize(60, 20);
    LoadBtnRes(&button, quint16(textId), quint16(bitmapId));
    QCOMPARE(button.text(), caption);
    QCOMPARE(!button.icon().isNull(), glyph);
    QCOMPARE(button.width(), glyph ? 100 : 60);
}

void tst_ComForms::navigatorHints()
{
    std::vector<std::unique_ptr<QPushButton>> buttons;
    TNavigatorButtons navigator;
    for (int i = 0; i < 10; ++i) {
        buttons.push_back(std::make_unique<QPushButton>());
        navigator << buttons.back().get();
    }
    SetDBNavigatorHints(navigator);
    QCOMPARE(navigator.first()->toolTip(), QStringLiteral("На первую запись"));
    QCOMPARE(navigator.at(4)->toolTip(), QStringLiteral("Добавить"));
    QCOMPARE(navigator.last()->toolTip(), QStringLiteral("Обновить"));
    // Without the resource module the buttons keep their own glyphs.
    ReplaceNavigatorImages(navigator);
    QVERIFY(navigator.first()->icon().isNull());
}

QTEST_MAIN(tst_ComForms)
#include "tst_comforms.moc"

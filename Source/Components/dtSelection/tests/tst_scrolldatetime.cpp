#include "uScrollDateTime.h"
#include "uZavComFunctions.h"
#include "uZavSourcesComponent.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace {
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}
const QTime endOfDay(23, 59, 59, 999);
} // namespace

// The period control with a fixed today.
class FixedDayScroll : public TScrollDateTime
{
public:
    QDate today;
    QDate Today() const override { return today; }
};

class tst_ScrollDateTime : public QObject
{
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void shift_data();
    void shift();
    void pageClickMovesOnePeriod();
    void choosePeriod_data();
    void choosePeriod();
    void closingMenuRecentres();
    void minimumSize();
    void selectorsShowTheirWholeValues_data();
    void selectorsShowTheirWholeValues();
    void captionsFromSources();
    void partsInOrder();

    void selectorFormat_data();
    void selectorFormat();
    void selectorChangeOnlyFromUser();
    void selectorCheckBox();
};

void tst_ScrollDateTime::shift_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("position");
    QTest::addColumn<QDateTime>("newBegin");
    QTest::addColumn<QDateTime>("newEnd");
    QTest::newRow("month forward")
        << int(prMonth) << at(2023, 2, 1) << QDateTime(QDate(2023, 2, 28), endOfDay) << 19
        << at(2023, 3, 1) << QDateTime(QDate(2023, 3, 31), endOfDay);
    QTest::newRow("month back")
        << int(prMonth) << at(2023, 3, 1) << QDateTime(QDate(2023, 3, 31), endOfDay) << 17
        << at(2023, 2, 1) << QDateTime(QDate(2023, 2, 28), endOfDay);
    QTest::newRow("month keeps day")
        << int(prMonth) << at(2023, 1, 15, 10, 30) << at(2023, 1, 30) << 19
        << at(2023, 2, 15, 10, 30) << at(2023, 2, 28);
    QTest::newRow("quarter forward")
        << int(prQuarter) << at(2023, 1, 1) << QDateTime(QDate(2023, 3, 31), endOfDay) << 19
        << at(2023, 4, 1) << QDateTime(QDate(2023, 6, 30), endOfDay);
    QTest::newRow("quarter back over the year")
        << int(prQuarter) << at(2023, 1, 1) << QDateTime(QDate(2023, 3, 31), endOfDay) << 17
        << at(2022, 10, 1) << QDateTime(QDate(2022, 12, 31), endOfDay);
    QTest::newRow("year from leap day")
        << int(prYear) << at(2024, 2, 29) << at(2024, 12, 31) << 19
        << at(2025, 2, 28) << at(2025, 12, 31);
    QTest::newRow("day back over leap day")
        << int(prDay) << at(2024, 3, 1) << at(2024, 3, 1, 12, 30) << 17
        << at(2024, 2, 29) << at(2024, 2, 29, 12, 30);
    QTest::newRow("quarter jump too far")
        << int(prQuarter) << at(2023, 1, 1) << at(2023, 3, 31) << 36
        << at(2023, 1, 1) << at(2023, 3, 31);
}

void tst_ScrollDateTime::shift()
{
    QFETCH(int, period);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    QFETCH(int, position);
    QFETCH(QDateTime, newBegin);
    QFETCH(QDateTime, newEnd);
    TScrollDateTime control;
    control.SetPeriod(TPeriod(period));
    control.SetBeginDate(begin);
    control.SetEndDate(end);
    QList<QObject *> senders;
    control.OnDateTimeChange = [&senders](QObject *sender) { senders.append(sender); };
    control.ScrollBar()->setValue(position);
    QCOMPARE(control.GetBeginDate(), newBegin);
    QCOMPARE(control.GetEndDate(), newEnd);
    QCOMPARE(senders, QList<QObject *>{&control});
}

// A click on the bar beside the thumb shifts the period by one, in a quarter too.
void tst_ScrollDateTime::pageClickMovesOnePeriod()
{
    TScrollDateTime control;
    control.SetPeriod(prQuarter);
    control.SetBeginDate(at(2023, 1, 1));
    control.SetEndDate(QDateTime(QDate(2023, 3, 31), endOfDay));
    control.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(control.GetBeginDate(), at(2023, 4, 1));
    QCOMPARE(control.GetEndDate(), QDateTime(QDate(2023, 6, 30), endOfDay));
    control.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    control.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(control.GetBeginDate(), at(2022, 10, 1));
    QCOMPARE(control.GetEndDate(), QDateTime(QDate(2022, 12, 31), endOfDay));
}

void tst_ScrollDateTime::choosePeriod_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("end");
    QTest::newRow("day") << int(prDay) << at(2023, 5, 15) << QDateTime(QDate(2023, 5, 15), endOfDay);
    QTest::newRow("month") << int(prMonth) << at(2023, 5, 1) << QDateTime(QDate(2023, 5, 31), endOfDay);
    QTest::newRow("quarter") << int(prQuarter) << at(2023, 4, 1) << QDateTime(QDate(2023, 6, 30), endOfDay);
    QTest::newRow("year") << int(prYear) << at(2023, 1, 1) << QDateTime(QDate(2023, 12, 31), endOfDay);
}

void tst_ScrollDateTime::choosePeriod()
{
    QFETCH(int, period);
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, end);
    FixedDayScroll control;
    control.today = QDate(2023, 5, 15);
    int changes = 0;
    control.OnDateTimeChange = [&](QObject *sender) {
        QCOMPARE(sender, &control);
        ++changes;
    };
    control.PeriodItem(TPeriod(period))->trigger();
    QCOMPARE(control.Period(), TPeriod(period));
    QVERIFY(control.PeriodItem(TPeriod(period))->isChecked());
    QCOMPARE(control.GetBeginDate(), begin);
    QCOMPARE(control.GetEndDate(), end);
    QCOMPARE(changes, 1);
}

void tst_ScrollDateTime::closingMenuRecentres()
{
    TScrollDateTime control;
    control.SetBeginDate(at(2023, 1, 1));
    control.ScrollBar()->setValue(25);
    QCOMPARE(control.GetBeginDate(), at(2023, 8, 1));
    control.show();
    QTest::mouseClick(control.PeriodButton(), Qt::LeftButton);
    QTRY_VERIFY(control.PeriodMenu()->isVisible());
    control.PeriodMenu()->hide();
    QCOMPARE(control.ScrollBar()->value(), 18);
    QCOMPARE(control.GetBeginDate(), at(2023, 8, 1));
    control.ScrollBar()->setValue(19);
    QCOMPARE(control.GetBeginDate(), at(2023, 9, 1));
}

// The control is never smaller than its design size, nor than its selectors need.
void tst_ScrollDateTime::minimumSize()
{
    TScrollDateTime control;
    control.show();
    control.resize(100, 20);
    QCOMPARE(control.size(), control.minimumSize());
    QCOMPARE(control.height(), 45);
    QVERIFY(control.width() >= 280);
    control.SetFormat(QStringLiteral("dd.MM.yy"));
    control.resize(100, 20);
    QCOMPARE(control.size(), QSize(280, 45));
    control.resize(400, 60);
    QCOMPARE(control.ScrollBar()->geometry(), QRect(3, 27, 400 - 32, 12));
    QCOMPARE(control.PeriodButton()->geometry(), QRect(400 - 27, 24, 25, 18));
}

void tst_ScrollDateTime::selectorsShowTheirWholeValues_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<QString>("begin");
    QTest::newRow("to the second") << QStringLiteral("dd.MM.yyyy HH:mm:ss") << false << QStringLiteral("18.12.2026 04:27:10");
    QTest::newRow("to the second, with check boxes") << QStringLiteral("dd.MM.yyyy HH:mm:ss") << true
                                                     << QStringLiteral("18.12.2026 04:27:10");
    QTest::newRow("to the minute") << QStringLiteral("dd.MM.yyyy HH:mm") << false << QStringLiteral("18.12.2026 04:27");
}

// Each selector of a period shows its whole value in the format set, however narrow the
// control was made.
void tst_ScrollDateTime::selectorsShowTheirWholeValues()
{
    QFETCH(QString, format);
    QFETCH(bool, checkBoxes);
    QFETCH(QString, begin);
    TScrollDateTime control;
    control.SetFormat(format);
    control.SetBeginDate(QDateTime(QDate(2026, 12, 18), QTime(4, 27, 10)));
    control.SetEndDate(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58)));
    for (TDateTimeSelector *selector : {control.SelectorBegin(), control.SelectorEnd()})
        selector->SetShowCheckbox(checkBoxes);
    control.show();
    control.resize(100, 45);
    QCoreApplication::processEvents();
    QCOMPARE(control.SelectorBegin()->findChild<QLineEdit *>()->text(), begin);
    for (TDateTimeSelector *selector : {control.SelectorBegin(), control.SelectorEnd()}) {
        const QLineEdit *line = selector->findChild<QLineEdit *>();
        const QMargins margins = line->textMargins();
        // The line keeps two pixels free on each side of its text.
        const int room = line->width() - margins.left() - margins.right() - 4;
        const int needed = line->fontMetrics().horizontalAdvance(line->text());
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 of %3 pixels").arg(selector->objectName()).arg(room).arg(needed)));
        QVERIFY(selector->geometry().right() < control.width());
    }
}

void tst_ScrollDateTime::captionsFromSources()
{
    TZavDefSources sources;
    sources.SetSource(140, "Month");
    TZavSourcesReference ref;
    ref.SetZavSources(&sources);
    TScrollDateTime control;
    QCOMPARE(control.PeriodButton()->toolTip(), QString("Месяц"));
    QCOMPARE(control.PeriodButton()->text(), QString("М"));
    control.SetSourcesReference(&ref);
    QCOMPARE(control.PeriodButton()->toolTip(), QString("Month"));
    QCOMPARE(control.PeriodButton()->text(), QString("M"));
    QCOMPARE(control.PeriodItem(prQuarter)->text(), QString("Квартал"));
}

void tst_ScrollDateTime::partsInOrder()
{
    TScrollDateTime control;
    const QObjectList parts = control.children();
    QCOMPARE(parts.value(0), control.SelectorBegin());
    QCOMPARE(parts.value(2), control.SelectorEnd());
    QCOMPARE(control.SelectorBegin()->objectName(), QString("BeginPeriod"));
}

void tst_ScrollDateTime::selectorFormat_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::newRow("dots") << QLocale(QLocale::Russian, QLocale::Russia) << "dd.MM.yyyy HH:mm";
    QTest::newRow("slashes") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "dd/MM/yyyy HH:mm";
}

void tst_ScrollDateTime::selectorFormat()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QLocale::setDefault(locale);
    TDateTimeSelector selector;
    selector.SetFormat("");
    QCOMPARE(selector.Format(), format);
    selector.SetDateTime(at(2023, 5, 6, 7, 8));
    QCOMPARE(selector.text(), at(2023, 5, 6, 7, 8).toString(format));
}

void tst_ScrollDateTime::selectorChangeOnlyFromUser()
{
    TDateTimeSelector selector;
    int changes = 0;
    selector.OnChange = [&changes](QObject *) { ++changes; };
    selector.SetDateTime(at(2023, 5, 6, 7, 8));
    QCOMPARE(changes, 0);
    QCOMPARE(selector.DateTime(), at(2023, 5, 6, 7, 8));
    selector.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&selector, Qt::Key_Up);
    QCOMPARE(changes, 1);
    QCOMPARE(selector.Date(), QDate(2023, 5, 7));
}

// With its box clear the selector keeps its value whatever the user types; the box
// itself is a change.
void tst_ScrollDateTime::selectorCheckBox()
{
    TDateTimeSelector selector;
    QVERIFY(!selector.ShowCheckbox());
    QVERIFY(!selector.findChild<QCheckBox *>());
    int changes = 0;
    selector.OnChange = [&changes](QObject *) { ++changes; };
    selector.SetDateTime(at(2023, 5, 6, 7, 8));
    selector.SetShowCheckbox(true);
    auto *box = selector.findChild<QCheckBox *>(QStringLiteral("CheckBox"));
    QVERIFY(box);
    QVERIFY(box->isChecked());
    box->click();
    QCOMPARE(changes, 1);
    QVERIFY(!selector.Checked());
    selector.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&selector, Qt::Key_Up);
    QCOMPARE(selector.DateTime(), at(2023, 5, 6, 7, 8));
    QCOMPARE(changes, 1);
    box->click();
    QCOMPARE(changes, 2);
    QTest::keyClick(&selector, Qt::Key_Up);
    QCOMPARE(selector.Date(), QDate(2023, 5, 7));
    QCOMPARE(changes, 3);
}

QTEST_MAIN(tst_ScrollDateTime)
#include "tst_scrolldatetime.moc"

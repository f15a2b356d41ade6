#include "gridfixture.h"

#include "uColumnView.h"
#include "uIncEdit.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridKeys.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"
#include "uQSearch.h"

#include "apptranslations.h"
#include "phrasecollection.h"
#include "testing/scripteddialogs.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>

using win::DialogAnswer;

// Opens the grid's protected hint routine to the tests.
class HintGrid : public TPlusDBGrid
{
public:
    using TPlusDBGrid::CMHintShow;
};

class tst_PlusDBGrid : public QObject
{
    Q_OBJECT

private slots:
    void newGridState();
    void dataLinkGoesAway_data();
    void dataLinkGoesAway();

    void markKey_data();
    void markKey();
    void allowQnt_data();
    void allowQnt();
    void negativeAllowQntSpeaksOperatorsLanguage_data();
    void negativeAllowQntSpeaksOperatorsLanguage();
    void numericPadKeys_data();
    void numericPadKeys();
    void marksSurviveRequery_data();
    void marksSurviveRequery();
    void markKeepsItsKey_data();
    void markKeepsItsKey();
    void primaryFieldNormalised_data();
    void primaryFieldNormalised();
    void indicatorClickMarks();
    void insertMarkSec_data();
    void insertMarkSec();
    void markLookups();

    void titleSort_data();
    void titleSort();

    void sortQuestion_data();
    void sortQuestion();
    void titleClickEvents_data();
    void titleClickEvents();

    void quickSearch_data();
    void quickSearch();
    void incrementalSearch_data();
    void incrementalSearch();
    void escapeInDialog_data();
    void escapeInDialog();
    void searchRefused_data();
    void searchRefused();

    void resizeKeys_data();
    void resizeKeys();
    void viewAllFields();
    void fixedColumns_data();
    void fixedColumns();
    void fixedColumnsStayPut();
    void columnChooser_data();
    void columnChooser();
    void columnImage_data();
    void columnImage();

    void hints_data();
    void hints();
    void autoWidth_data();
    void autoWidth();
    void columnsFitOnOpening_data();
    void columnsFitOnOpening();
    void operatorWidthStays();
    void inPlaceEditor_data();
    void inPlaceEditor();

    void dragTitle_data();
    void dragTitle();
    void mouseWheel_data();
    void mouseWheel();

    void glyphFields();
    void sortShortcut();
    void gridEditorButton_data();
    void gridEditorButton();

    void keyEventOrder();
    void multiSelection();
    void ctrlDelete_data();
    void ctrlDelete();

    void cellColours_data();
    void cellColours();
    void drawEventTwice();

private:
    void sortAndCheck(const QString &engine, const QString &sql, const QStringList &inputs, const QString &field,
                      const QList<int> &directions);
};

static QColor pixelOfCell(TPlusDBGrid *grid, int row, int col)
{
    const QImage image = grid->viewport()->grab().toImage();
    const QRect rect = grid->visualRect(grid->model()->index(row, col));
    // Right edge of the cell, clear of the text and the grid lines.
    return image.pixelColor(rect.right() - 3, rect.center().y());
}

void tst_PlusDBGrid::newGridState()
{
    TPlusDBGrid grid;
    const TDBGridOptions options = grid.Options();
    QVERIFY(!options.testFlag(DBGridOption::dgEditing));
    QVERIFY(!options.testFlag(DBGridOption::dgCancelOnExit));
    QVERIFY(options.testFlag(DBGridOption::dgTabs));
    QVERIFY(options.testFlag(DBGridOption::dgAlwaysShowSelection));
    QVERIFY(!options.testFlag(DBGridOption::dgMultiSelect));
    QVERIFY(grid.ReadOnly());
    grid.setMultiSelect(true);
    QVERIFY(grid.Options().testFlag(DBGridOption::dgMultiSelect));
    grid.setOptions(grid.Options() & ~TDBGridOptions(DBGridOption::dgMultiSelect));
    QVERIFY(!grid.MultiSelect());

    QCOMPARE(grid.TitleGrid()->Height(), grid.RowsHeight());
    const int title = grid.TitleGrid()->Height();
    grid.setRowsHeight(title + 9);
    QCOMPARE(grid.RowsHeight(), title + 9);
    QCOMPARE(grid.TitleGrid()->Height(), title);
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), title + 9);
}

// ---------------------------------------------------------------------------
// Marks

void tst_PlusDBGrid::dataLinkGoesAway_data()
{
    QTest::addColumn<bool>("destroySource");
    QTest::addColumn<bool>("sourceEnabled");

    QTest::newRow("source destroyed") << true << true;
    QTest::newRow("data set destroyed") << false << true;
    QTest::newRow("data set destroyed behind a disabled source") << false << false;
}

void tst_PlusDBGrid::dataLinkGoesAway()
{
    QFETCH(bool, destroySource);
    QFETCH(bool, sourceEnabled);
    GridFixture f(20);
    f.open();
    f.grid->setFocus();
    f.grid->ColumnActions()->setFixedCols(1);
    f.grid->InsertMarkSec();
    f.grid->grab();
    QCOMPARE(f.grid->model()->rowCount(), 20);

    f.source->setEnabled(sourceEnabled);
    if (destroySource)
        f.source.reset();
    else
        f.query.reset();

    // The grid forgets what it showed and goes on working over nothing.
    f.grid->grab();
    QCOMPARE(f.grid->model()->rowCount(), 0);
    QCOMPARE(f.grid->ColumnsCount(), 0);
    QVERIFY(!f.grid->isDataLinkActive());
    QVERIFY(!f.grid->fHasRecord());
    if (destroySource)
        QCOMPARE(f.grid->DataSource(), nullptr);
    pressKey(f.grid.get(), Qt::Key_Down);
    pressKey(f.grid.get(), Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(!f.grid->GoToMark(0));
    f.grid->setDataSource(nullptr);
}

void tst_PlusDBGrid::markKey_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("allowQnt");
    QTest::addColumn<int>("premarked"); // records 1..premarked are marked first
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<int>("expectedRecNo");
    QTest::addColumn<int>("expectedEvents"); // OnBeforeMark + OnAfterMark calls

    QTest::newRow("marks and moves on") << 4 << 0 << 0 << true << 1 << 5 << 2;
    QTest::newRow("unmarks a marked record") << 2 << 0 << 3 << true << 2 << 3 << 2;
    QTest::newRow("limit reached adds nothing, stays") << 6 << 3 << 3 << true << 3 << 6 << 2;
    QTest::newRow("below the limit") << 6 << 3 << 2 << true << 3 << 7 << 2;
    QTest::newRow("last record stays") << 10 << 0 << 0 << true << 1 << 10 << 2;
    QTest::newRow("disabled marking consumes the key") << 4 << 0 << 0 << false << 0 << 4 << 0;
}

void tst_PlusDBGrid::markKey()
{
    QFETCH(int, start);
    QFETCH(int, allowQnt);
    QFETCH(int, premarked);
    QFETCH(bool, enable);
    GridFixture f(10);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    for (int i = 1; i <= premarked; ++i) {
        f.query->setRecNo(i);
        f.grid->AddMark();
    }
    f.grid->Mark()->setAllowQnt(allowQnt);
    f.grid->Mark()->setEnable(enable);
    int events = 0;
    f.grid->Mark()->OnBeforeMark = [&](QObject *) { ++events; };
    f.grid->Mark()->OnAfterMark = [&](QObject *) { ++events; };
    quint16 keyAfter = 1;
    f.grid->OnKeyDown = [&](QObject *, quint16 &key, TShiftState) { keyAfter = key; };
    f.query->setRecNo(start);

    pressKey(f.grid.get(), Qt::Key_Space);

    QCOMPARE(keyAfter, quint16(0));
    QTEST(f.grid->GetCount(), "expectedCount");
    QTEST(f.recNo(), "expectedRecNo");
    QTEST(events, "expectedEvents");
    QCOMPARE(f.grid->fRowsSelected(), f.grid->GetCount() == 0);
}

void tst_PlusDBGrid::allowQnt_data()
{
    QTest::addColumn<int>("marks");
    QTest::addColumn<int>("newLimit");
    QTest::addColumn<int>("expectedLimit");
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<bool>("refused");

    QTest::newRow("smaller limit drops the oldest") << 5 << 2 << 2 << 2 << false;
    QTest::newRow("zero keeps every mark") << 5 << 0 << 0 << 5 << false;
    QTest::newRow("larger limit keeps them") << 5 << 9 << 9 << 5 << false;
    QTest::newRow("negative is refused") << 5 << -1 << 7 << 5 << true;
}

void tst_PlusDBGrid::allowQnt()
{
    QFETCH(int, marks);
    QFETCH(int, newLimit);
    QFETCH(int, expectedCount);
    QFETCH(bool, refused);
    GridFixture f(10);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    f.grid->Mark()->setAllowQnt(7);
    for (int i = 1; i <= marks; ++i) {
        f.query->setRecNo(i);
        f.grid->AddMark();
    }
    win::ScriptedDialogs dialogs;
    if (refused)
        dialogs.answerMessage(DialogAnswer::Ok, QString::fromUtf8("не может быть менее нуля"));

    f.grid->Mark()->setAllowQnt(newLimit);

    QTEST(f.grid->Mark()->AllowQnt(), "expectedLimit");
    QCOMPARE(f.grid->GetCount(), expectedCount);
    // The newest marks stay.
    for (int n = 0; n < expectedCount; ++n)
        QCOMPARE(f.grid->MarkValues(n), QStringList{QString::number(marks - expectedCount + 1 + n)});
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_PlusDBGrid::negativeAllowQntSpeaksOperatorsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Russian") << 25 << QString::fromUtf8("не может быть менее нуля");
    QTest::newRow("English") << 9 << QStringLiteral("cannot be below zero");
}

// The refusal of a negative limit reads in the operator's language: the process's
// translation of the system's texts, here from the shipped phrase collection.
void tst_PlusDBGrid::negativeAllowQntSpeaksOperatorsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, expected);
    // The collection keeps a line break as the language package does.
    const auto lines = [](QString text) { return text.replace(QStringLiteral("'||chr(13)||chr(10)||'"), QStringLiteral("\n")); };
    QHash<QString, QString> phrases;
    for (const kivdb::PhraseRow &row : kivdb::PhraseCollection::fromFolder().rows())
        if (row.sourceLang == 25 && row.lang == language)
            phrases.insert(lines(row.sourceText), lines(row.text));
    win::AppTranslations::setTextRoutine(this, [&phrases](const QString &source) { return phrases.value(source); });
    GridFixture f(3);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(DialogAnswer::Ok, expected);
    f.grid->Mark()->setAllowQnt(-1);
    win::AppTranslations::clearTextRoutine(this);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(f.grid->Mark()->AllowQnt(), 0);
}

void tst_PlusDBGrid::numericPadKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("allowQnt");
    QTest::addColumn<bool>("oddOnly");      // OnCanMark refuses even IDs
    QTest::addColumn<bool>("firstOnClear");
    QTest::addColumn<QList<int>>("premarked");
    QTest::addColumn<QList<int>>("expectedIds");
    QTest::addColumn<int>("expectedRecNo");

    QList<int> all;
    for (int id = 1; id <= 30; ++id)
        all.append(id);
    QList<int> firstTenOdd;
    for (int id = 1; id <= 19; id += 2)
        firstTenOdd.append(id);
    QList<int> inverted = all;
    inverted.removeOne(3);
    inverted.removeOne(8);

    QTest::newRow("add marks all, back to first") << int(Qt::Key_Plus) << 0 << false << false << QList<int>{5} << all << 1;
    QTest::newRow("add stops at the limit") << int(Qt::Key_Plus) << 10 << true << false << QList<int>{} << firstTenOdd
                                            << 20;
    QTest::newRow("add stops at the limit, no handlers") << int(Qt::Key_Plus) << 10 << false << false << QList<int>{}
                                                         << all.mid(0, 10) << 11;
    QTest::newRow("limit on the last record ends on the first") << int(Qt::Key_Plus) << 30 << false << false
                                                                << QList<int>{} << all << 1;
    QTest::newRow("subtract with first-on-clear") << int(Qt::Key_Minus) << 0 << false << true << QList<int>{3, 8}
                                                  << QList<int>{} << 1;
    QTest::newRow("subtract stays") << int(Qt::Key_Minus) << 0 << false << false << QList<int>{3, 8}
                                    << QList<int>{} << 8;
    QTest::newRow("multiply inverts") << int(Qt::Key_Asterisk) << 0 << false << false << QList<int>{3, 8} << inverted
                                      << 30;
}

void tst_PlusDBGrid::numericPadKeys()
{
    QFETCH(int, key);
    QFETCH(int, allowQnt);
    QFETCH(bool, oddOnly);
    QFETCH(bool, firstOnClear);
    QFETCH(QList<int>, premarked);
    QFETCH(QList<int>, expectedIds);
    GridFixture f(30);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    for (int id : premarked) {
        f.query->setRecNo(id);
        f.grid->AddMark();
    }
    f.grid->Mark()->setAllowQnt(allowQnt);
    f.grid->Mark()->setFirstOnClear(firstOnClear);
    if (oddOnly)
        f.grid->Mark()->OnCanMark = [&](QObject *, bool &canMark) { canMark = f.id() % 2 == 1; };

    pressKey(f.grid.get(), Qt::Key(key), Qt::KeypadModifier);

    QList<int> ids;
    for (int n = 0; n < f.grid->GetCount(); ++n)
        ids.append(f.grid->MarkValues(n).first().toInt());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, expectedIds);
    QTEST(f.recNo(), "expectedRecNo");
}

void tst_PlusDBGrid::marksSurviveRequery_data()
{
    QTest::addColumn<QString>("primaryField");
    QTest::addColumn<bool>("findDyn");
    QTest::addColumn<bool>("survives");

    QTest::newRow("key field") << "ID" << false << true;
    QTest::newRow("two key fields") << "ID;NAME" << false << true;
    QTest::newRow("all fields") << "" << true << true;
}

void tst_PlusDBGrid::marksSurviveRequery()
{
    QFETCH(QString, primaryField);
    QFETCH(bool, findDyn);
    GridFixture f(12);
    f.grid->Mark()->setPrimaryField(primaryField);
    f.grid->Mark()->setFindDyn(findDyn);
    f.open();
    for (int recNo : {2, 5, 9}) {
        f.query->setRecNo(recNo);
        f.grid->AddMark();
    }
    f.query->close();
    f.query->open();

    QCOMPARE(f.grid->GetCount(), 3);
    for (int n = 0; n < 3; ++n) {
        QVERIFY(f.grid->GoToMark(n));
        QCOMPARE(f.grid->IndexMark(), n);
    }
    QCOMPARE(f.id(), 9);
    QVERIFY(f.grid->isRowMarked(4));
    QVERIFY(!f.grid->isRowMarked(3));

    f.session->execute(QStringLiteral("DELETE FROM &schema.ITEMS WHERE ID = 5"));
    f.query->refresh();
    QVERIFY(!f.grid->GoToMark(1));
    QCOMPARE(f.grid->GetCount(), 3);
}

void tst_PlusDBGrid::markKeepsItsKey_data()
{
    QTest::addColumn<QString>("primaryField");
    QTest::addColumn<bool>("findDyn");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("key field") << "ID" << false << QStringList{"5"};
    QTest::newRow("two key fields") << "ID;NAME" << false << QStringList{"5", itemRow(5).name};
    QTest::newRow("bookmark") << "" << false << QStringList{};
}

// A mark stores its key as one text: the values come back apart, and removing one of
// two marks of the same record leaves the record marked.
void tst_PlusDBGrid::markKeepsItsKey()
{
    QFETCH(QString, primaryField);
    QFETCH(bool, findDyn);
    QFETCH(QStringList, values);
    GridFixture f(8);
    f.grid->Mark()->setPrimaryField(primaryField);
    f.grid->Mark()->setFindDyn(findDyn);
    f.open();
    f.query->setRecNo(5);
    f.grid->AddMark();
    f.grid->AddMark();
    f.query->setRecNo(2);
    f.grid->AddMark();

    QCOMPARE(f.grid->MarkValues(0), values);
    f.query->first();
    QVERIFY(f.grid->GoToMark(1));
    QCOMPARE(f.id(), 5);
    QCOMPARE(f.grid->IndexMark(), 0);
    f.grid->Mark()->removeAt(0);
    QVERIFY(f.grid->isRowMarked(4));
    QCOMPARE(f.grid->IndexMark(), 0);
    f.grid->Mark()->removeAt(0);
    QVERIFY(!f.grid->isRowMarked(4));
    QCOMPARE(f.grid->IndexMark(), -1);
    QVERIFY(f.grid->GoToMark(0));
    QCOMPARE(f.id(), 2);
}

void tst_PlusDBGrid::primaryFieldNormalised_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<int>("names");

    QTest::newRow("comma") << "ID,NAME" << "ID;NAME" << 2;
    QTest::newRow("trimmed") << "  ID;QTY " << "ID;QTY" << 2;
    QTest::newRow("empty") << "" << "" << 0;
}

void tst_PlusDBGrid::primaryFieldNormalised()
{
    QFETCH(QString, written);
    GridFixture f(5);
    f.open();
    f.grid->AddMark();
    QCOMPARE(f.grid->GetCount(), 1);
    f.grid->Mark()->setPrimaryField(written);
    QTEST(f.grid->Mark()->GetPrimaryField(), "readBack");
    QTEST(int(f.grid->Mark()->keyFields().size()), "names");
    // A different key list drops the marks made before.
    QCOMPARE(f.grid->GetCount(), written.isEmpty() ? 1 : 0);
    int events = 0;
    f.grid->Mark()->OnAfterMark = [&](QObject *) { ++events; };
    f.grid->DeleteMark(7);
    QCOMPARE(events, 0);
}

void tst_PlusDBGrid::indicatorClickMarks()
{
    GridFixture f(10);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    QHeaderView *indicator = f.grid->verticalHeader();
    const QPoint row3(indicator->width() / 2, indicator->sectionViewportPosition(2) + 3);
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    QCOMPARE(f.grid->GetCount(), 1);
    QCOMPARE(f.recNo(), 3);
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier, row3);
    QCOMPARE(f.grid->GetCount(), 0);
    QCOMPARE(f.recNo(), 3);
}

void tst_PlusDBGrid::insertMarkSec_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("allowQnt");
    QTest::addColumn<QList<int>>("premarked");
    QTest::addColumn<QList<int>>("expectedIds");
    QTest::addColumn<int>("afterMarkEvents");

    QTest::newRow("marks and moves on") << true << 0 << QList<int>{} << QList<int>{1, 2, 3} << 3;
    QTest::newRow("inverts") << true << 0 << QList<int>{2} << QList<int>{1, 3} << 3;
    QTest::newRow("stops adding at the limit") << true << 2 << QList<int>{} << QList<int>{1, 2} << 3;
    QTest::newRow("disabled only moves") << false << 0 << QList<int>{2} << QList<int>{2} << 0;
}

void tst_PlusDBGrid::insertMarkSec()
{
    QFETCH(bool, enable);
    QFETCH(int, allowQnt);
    QFETCH(QList<int>, premarked);
    QFETCH(QList<int>, expectedIds);
    QFETCH(int, afterMarkEvents);
    GridFixture f(6);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    for (int id : premarked) {
        f.query->setRecNo(id);
        f.grid->AddMark();
    }
    f.grid->Mark()->setEnable(enable);
    f.grid->Mark()->setAllowQnt(allowQnt);
    int events = 0;
    f.grid->Mark()->OnAfterMark = [&](QObject *) { ++events; };
    f.query->first();
    for (int i = 0; i < 3; ++i)
        f.grid->InsertMarkSec();
    QCOMPARE(f.recNo(), 4);
    QList<int> ids;
    for (int n = 0; n < f.grid->GetCount(); ++n)
        ids << f.grid->MarkValues(n).first().toInt();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, expectedIds);
    QCOMPARE(events, afterMarkEvents);
}

void tst_PlusDBGrid::markLookups()
{
    GridFixture f(8);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    f.query->setRecNo(6);
    f.grid->AddMark();
    f.query->setRecNo(2);
    // Looked up by the mark's key, the cursor stays.
    QCOMPARE(f.grid->GoToMarkNoMove(0, QStringLiteral("NAME"), QString()).toString(), itemRow(6).name);
    QCOMPARE(f.recNo(), 2);
    QVERIFY(!f.grid->GoToMark(1));
    QVERIFY(!f.grid->GoToMark(-1));
    // Marks by key values: an existing one is removed, a new one added.
    f.grid->InsertMark(QVariantList{6, 3});
    QCOMPARE(f.grid->GetCount(), 1);
    QCOMPARE(f.grid->MarkValues(0), QStringList{"3"});
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.grid->SetTransCapt({"only", "three", "texts"}));
}

// ---------------------------------------------------------------------------
// Sorting

void tst_PlusDBGrid::titleSort_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("inputs"); // NAME=value macros and :NAME=value parameters
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("directions"); // after each click

    const QString base = QStringLiteral("SELECT ID, NAME, QTY FROM &schema.ITEMS");
    for (const QString &engine : kivtest::engines()) {
        auto row = [&](const char *tag) { return &QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        *row("text: other column, then toggles")
            << engine << base + QStringLiteral(" ORDER BY NAME") << QStringList{} << "ID" << QList<int>{1, 2, 1};
        *row("text: ordered column sorts descending")
            << engine << base + QStringLiteral(" ORDER BY NAME") << QStringList{} << "NAME" << QList<int>{2, 1};
        *row("text: no order clause") << engine << base << QStringList{} << "QTY" << QList<int>{1, 2};
        *row("text: order by inside a literal and a sub-query")
            << engine
            << base + QStringLiteral(" WHERE NAME <> 'x ORDER BY NAME' AND ID IN (SELECT ID FROM &schema.ITEMS)")
            << QStringList{} << "NAME" << QList<int>{1, 2};
        *row("text: parameters keep their values")
            << engine << base + QStringLiteral(" WHERE QTY >= :MINQTY ORDER BY ID") << QStringList{":MINQTY=5"}
            << "QTY" << QList<int>{1, 2};
        *row("macro form toggles on DESC")
            << engine << base + QStringLiteral(" &ORDER &FIELD") << QStringList{"ORDER=ORDER BY", "FIELD=ID"}
            << "NAME" << QList<int>{2, 1, 2};
        *row("macro form, descending already")
            << engine << base + QStringLiteral(" &ORDER &FIELD") << QStringList{"ORDER=ORDER BY", "FIELD=ID DESC"}
            << "QTY" << QList<int>{1, 2};
    }
}

void tst_PlusDBGrid::titleSort()
{
    QFETCH(QString, engine);
    QFETCH(QString, sql);
    QFETCH(QStringList, inputs);
    QFETCH(QString, field);
    QFETCH(QList<int>, directions);
    try {
        sortAndCheck(engine, sql, inputs, field, directions);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

void tst_PlusDBGrid::sortAndCheck(const QString &engine, const QString &sql, const QStringList &inputs,
                                  const QString &field, const QList<int> &directions)
{
    GridFixture f(20, sql, engine);
    if (!f.isReady())
        QFAIL(qPrintable(f.failure()));
    for (const QString &input : inputs) {
        const QString name = input.section(QLatin1Char('='), 0, 0);
        const QString value = input.section(QLatin1Char('='), 1);
        if (name.startsWith(QLatin1Char(':')))
            f.query->setParamValue(name.mid(1), value.toInt());
        else
            f.query->setMacro(name, value);
    }
    f.grid->Sort()->setEnable(true);
    f.open();
    const int col = f.columnOf(field);
    QVERIFY(col >= 0);
    QStringList expected = f.column(field);
    const bool numeric = field != QLatin1String("NAME");
    auto less = [numeric](const QString &a, const QString &b) { return numeric ? a.toInt() < b.toInt() : a < b; };

    for (int direction : directions) {
        f.grid->pTitleBtnClick(f.grid.get(), col, f.query->fieldByName(field));
        QCOMPARE(f.grid->sortDirection(), direction);
        QCOMPARE(f.grid->sortedColumn(), col);
        const QStringList values = f.column(field);
        std::stable_sort(expected.begin(), expected.end(), less);
        if (direction == 2)
            std::reverse(expected.begin(), expected.end());
        // Ties may come in any order: the sorted key values are what must match.
        QCOMPARE(values, expected);
    }
    QVERIFY(f.query->isActive());
}

void tst_PlusDBGrid::sortQuestion_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expectedDirection");

    QTest::newRow("large, yes") << 150 << true << int(DialogAnswer::Yes) << 1;
    QTest::newRow("large, no") << 150 << true << int(DialogAnswer::No) << 0;
    QTest::newRow("small") << 50 << false << 0 << 1;
}

void tst_PlusDBGrid::sortQuestion()
{
    QFETCH(int, rows);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    GridFixture f(rows);
    f.grid->Sort()->setEnable(true);
    f.grid->SetTransCapt({"a", "b", "c", "d", "e", "f", "Sort the large list?"});
    f.open();
    const QString before = f.query->sql();
    win::ScriptedDialogs dialogs;
    if (asked)
        dialogs.answerMessage(DialogAnswer(answer), QStringLiteral("Sort the large list?"));

    f.grid->pTitleBtnClick(f.grid.get(), f.columnOf("QTY"), f.query->fieldByName("QTY"));

    QTEST(f.grid->sortDirection(), "expectedDirection");
    if (f.grid->sortDirection() == 0)
        QCOMPARE(f.query->sql(), before);
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_PlusDBGrid::titleClickEvents_data()
{
    QTest::addColumn<bool>("sortEnable");
    QTest::addColumn<bool>("internal");   // what OnBeforeTitleBtnClick leaves
    QTest::addColumn<bool>("canSort");    // what OnSortColumn leaves
    QTest::addColumn<bool>("columnCanSort");
    QTest::addColumn<int>("expectedDirection");

    QTest::newRow("sorts") << true << true << true << true << 1;
    QTest::newRow("sorting off") << false << true << true << true << 0;
    QTest::newRow("before handler takes over") << true << false << true << true << 0;
    QTest::newRow("sort column handler refuses") << true << true << false << true << 0;
    QTest::newRow("column may not sort") << true << true << true << false << 0;
}

void tst_PlusDBGrid::titleClickEvents()
{
    QFETCH(bool, sortEnable);
    QFETCH(bool, internal);
    QFETCH(bool, canSort);
    QFETCH(bool, columnCanSort);
    GridFixture f(10);
    f.grid->Sort()->setEnable(true);
    f.open();
    f.grid->Sort()->setEnable(sortEnable);
    f.grid->TitleGrid()->setTitleButtons(true);
    const int col = f.columnOf("NAME");
    f.grid->Columns(col)->setCanSort(columnCanSort);
    QStringList calls;
    f.grid->TitleGrid()->OnBeforeTitleBtnClick = [&](QObject *, int aCol, db::Field *, bool &aInternal) {
        calls << QStringLiteral("before %1").arg(aCol);
        aInternal = internal;
    };
    f.grid->Sort()->OnSortColumn = [&](QObject *, int &, db::Field *&, bool &aCanSort) {
        calls << QStringLiteral("sort");
        aCanSort = canSort;
    };
    f.grid->TitleGrid()->OnAfterTitleBtnClick = [&](QObject *, int aCol, db::Field *field) {
        calls << QStringLiteral("after %1 %2").arg(aCol).arg(field ? field->fieldName() : QString());
    };
    QHeaderView *header = f.grid->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);

    QTEST(f.grid->sortDirection(), "expectedDirection");
    QCOMPARE(calls.first(), QStringLiteral("before %1").arg(col));
    QCOMPARE(calls.last(), QStringLiteral("after %1 NAME").arg(col));
    QCOMPARE(calls.contains(QStringLiteral("sort")), internal && sortEnable);

    // Pressing, leaving the title and releasing elsewhere does nothing.
    calls.clear();
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(centre.x(), header->height() + 40));
    QVERIFY(calls.isEmpty());
}

// ---------------------------------------------------------------------------
// Incremental search

void tst_PlusDBGrid::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("message");

    const int any = loCaseInsensitive | loPartialKey;
    QTest::newRow("prefix in any case") << "NAME" << "abl" << any << 3 << QString();
    QTest::newRow("prefix in exact case misses") << "NAME" << "abl" << int(loPartialKey) << 10 << QString();
    QTest::newRow("whole value") << "NAME" << "GAMMA4" << int(loCaseInsensitive) << 4 << QString();
    QTest::newRow("number column") << "QTY" << "5" << any << 4 << QString();
    QTest::newRow("nothing found keeps the record") << "NAME" << "zzz" << any << 10 << QString();
    QTest::newRow("client-only field is refused") << "RCHECK" << "1" << any << 10
                                                  << QString::fromUtf8("\"RCHECK\" невозможен");
}

void tst_PlusDBGrid::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(int, expectedId);
    QFETCH(QString, message);
    QWidget form;
    GridFixture f(30);
    f.query->addClientField(QStringLiteral("RCHECK"), db::FieldType::Integer);
    f.grid->setParent(&form);
    auto *search = new TQSearch(&form);
    search->SetGrid(f.grid.get());
    search->SetLocateOptions(TLocateOptions(options));
    f.open();
    f.query->setRecNo(10);
    f.grid->setSelectedIndex(f.columnOf(field));
    QCOMPARE(f.grid->SelectedFieldName(), field);

    win::ScriptedDialogs dialogs;
    if (!message.isEmpty())
        dialogs.answerMessage(DialogAnswer::Ok, message);
    search->Find(text);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(f.id(), expectedId);
    QCOMPARE(f.grid->currentIndex().row(), f.recNo() - 1);
}

void tst_PlusDBGrid::incrementalSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("exitKey");
    QTest::addColumn<bool>("returnsToStart");

    QTest::newRow("enter keeps the found record") << "ab" << int(Qt::Key_Return) << false;
    QTest::newRow("escape returns") << "AB" << int(Qt::Key_Escape) << true;
    QTest::newRow("longer prefix") << "gam" << int(Qt::Key_Return) << false;
}

void tst_PlusDBGrid::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, exitKey);
    QFETCH(bool, returnsToStart);
    GridFixture f(20);
    f.grid->Search()->setEnable(true);
    f.open();
    f.grid->setFocus();
    f.query->setRecNo(12);
    f.grid->setSelectedIndex(f.columnOf("NAME"));
    int shown = 0;
    int hidden = 0;
    f.grid->Search()->OnShowIncEditor = [&](QObject *) { ++shown; };
    f.grid->Search()->OnHideIncEditor = [&](QObject *) { ++hidden; };

    pressKey(f.grid.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.grid->isIncEditVisible());
    QCOMPARE(shown, 1);
    QTest::keyClicks(f.grid->incEdit(), typed);

    int firstMatch = 0;
    for (int id = 1; id <= 20 && firstMatch == 0; ++id) {
        if (itemRow(id).name.startsWith(typed, Qt::CaseInsensitive))
            firstMatch = id;
    }
    QVERIFY(firstMatch > 0);
    QCOMPARE(f.id(), firstMatch);

    pressKey(f.grid->incEdit(), Qt::Key(exitKey));
    QVERIFY(!f.grid->isIncEditVisible());
    QCOMPARE(hidden, 1);
    QCOMPARE(f.id(), returnsToStart ? 12 : firstMatch);
}

// A picker whose focus is its list: Esc closes it, unless the grid's quick search is open,
// which Esc closes alone.
void tst_PlusDBGrid::escapeInDialog_data()
{
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("closes");

    QTest::newRow("browsing") << false << true;
    QTest::newRow("quick search open") << true << false;
}

void tst_PlusDBGrid::escapeInDialog()
{
    QFETCH(bool, searching);
    QFETCH(bool, closes);
    GridFixture f(5);
    QDialog dialog;
    f.grid->setParent(&dialog);
    f.grid->Search()->setEnable(true);
    f.open();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    f.grid->setFocus();
    QWidget *target = f.grid.get();
    if (searching) {
        pressKey(f.grid.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(f.grid->isIncEditVisible());
        target = f.grid->incEdit();
    }
    pressKey(target, Qt::Key_Escape);
    QCOMPARE(!dialog.isVisible(), closes);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!f.grid->isIncEditVisible());
    f.grid->setParent(nullptr);
}

void tst_PlusDBGrid::searchRefused_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("canSearch");
    QTest::addColumn<bool>("opens");

    QTest::newRow("column may not search") << 5 << "NAME" << false << false;
    QTest::newRow("empty data set") << 0 << "NAME" << true << false;
    QTest::newRow("integer column opens") << 5 << "QTY" << true << true;
}

void tst_PlusDBGrid::searchRefused()
{
    QFETCH(int, rows);
    QFETCH(QString, field);
    QFETCH(bool, canSearch);
    QFETCH(bool, opens);
    GridFixture f(rows);
    f.grid->Search()->setEnable(true);
    f.open();
    f.grid->setFocus();
    const int col = f.columnOf(field);
    f.grid->Columns(col)->setCanSearch(canSearch);
    f.grid->setSelectedIndex(col);
    if (rows == 0)
        f.grid->setCurrentIndex(f.grid->model()->index(0, col));
    QCOMPARE(f.grid->fIncSearch(), opens);
    QCOMPARE(f.grid->isIncEditVisible(), opens);
    if (opens) {
        // A letter is no part of a number: refused, nothing inserted.
        QTest::keyClicks(f.grid->incEdit(), QStringLiteral("x"));
        QCOMPARE(f.grid->incEdit()->text(), QString());
        QTest::keyClicks(f.grid->incEdit(), QStringLiteral("7"));
        QCOMPARE(f.grid->incEdit()->text(), QStringLiteral("7"));
    }
}

// ---------------------------------------------------------------------------
// Column actions

void tst_PlusDBGrid::resizeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("expectedChange");

    const int alt = int(Qt::AltModifier);
    const int ctrlAlt = int(Qt::AltModifier | Qt::ControlModifier);
    QTest::newRow("alt+full stop widens by 2") << int(Qt::Key_Period) << alt << true << 2;
    QTest::newRow("ctrl+alt+comma narrows by 20") << int(Qt::Key_Comma) << ctrlAlt << true << -20;
    QTest::newRow("alt+comma narrows by 2") << int(Qt::Key_Comma) << alt << true << -2;
    QTest::newRow("resizing off") << int(Qt::Key_Period) << alt << false << 0;
    QTest::newRow("shift+alt does nothing") << int(Qt::Key_Period) << int(Qt::AltModifier | Qt::ShiftModifier) << true
                                            << 0;
}

void tst_PlusDBGrid::resizeKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, enable);
    QFETCH(int, expectedChange);
    GridFixture f(5);
    f.grid->ColumnActions()->setResizeEnable(enable);
    f.open();
    f.grid->setSelectedIndex(1);
    TPlusDBColumn *column = f.grid->Columns(1);
    column->setWidth(100);
    pressKey(f.grid.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(column->Width() - 100, expectedChange);
}

void tst_PlusDBGrid::viewAllFields()
{
    GridFixture f(5);
    f.grid->ColumnActions()->setViewFldEnable(true);
    f.open();
    f.grid->clearColumns();
    f.grid->addColumn(QStringLiteral("NAME"));
    QStringList asked;
    f.grid->ColumnActions()->OnViewEachFld = [&](QObject *, db::Field *field, bool &canView) {
        asked << field->fieldName();
        canView = field->fieldName() != QLatin1String("QTY");
    };
    pressKey(f.grid.get(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(asked, (QStringList{"ID", "QTY"}));
    QCOMPARE(f.grid->ColumnsCount(), 2);
    QCOMPARE(f.grid->Columns(0)->FieldName(), QStringLiteral("NAME"));
    QCOMPARE(f.grid->Columns(1)->FieldName(), QStringLiteral("ID"));
    pressKey(f.grid.get(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(f.grid->ColumnsCount(), 2);
}

void tst_PlusDBGrid::fixedColumns_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");

    QTest::newRow("two of three") << QStringList{"ID", "NAME", "QTY"} << 2 << 2;
    QTest::newRow("one column stays free") << QStringList{"ID", "NAME"} << 2 << 1;
    QTest::newRow("negative is none") << QStringList{"ID", "NAME", "QTY"} << -3 << 0;
    QTest::newRow("asked for before opening") << QStringList{} << 1 << 1;
}

void tst_PlusDBGrid::fixedColumns()
{
    QFETCH(QStringList, fields);
    QFETCH(int, requested);
    QFETCH(int, expected);
    GridFixture f(8);
    if (fields.isEmpty()) {
        // Columns from the fields; the number waits for the data set and survives reopening.
        f.grid->ColumnActions()->setFixedCols(requested);
        f.open();
        f.query->close();
        f.query->open();
        fields = QStringList{"ID", "NAME", "QTY"};
    } else {
        f.open();
        for (const QString &field : fields)
            f.grid->addColumn(field);
        f.grid->ColumnActions()->setFixedCols(requested);
    }
    f.grid->setFocus();
    QCOMPARE(f.grid->ColumnActions()->FixedCols(), expected);
    QVERIFY(f.grid->SelectedIndex() >= expected);
    if (expected == 0)
        return;
    // Home and Left keep the cursor out of the fixed columns; a click there keeps the column.
    f.grid->setSelectedIndex(fields.size() - 1);
    pressKey(f.grid.get(), Qt::Key_Home);
    QCOMPARE(f.grid->SelectedIndex(), expected);
    pressKey(f.grid.get(), Qt::Key_Left);
    QCOMPARE(f.grid->SelectedIndex(), expected);
    const QRect cell = f.grid->visualRect(f.grid->model()->index(4, 0));
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(f.recNo(), 5);
    QCOMPARE(f.grid->SelectedIndex(), expected);
}

void tst_PlusDBGrid::fixedColumnsStayPut()
{
    GridFixture f(30);
    f.open();
    f.grid->resize(300, 300);
    for (const char *field : {"ID", "NAME", "QTY", "NAME"})
        f.grid->addColumn(QString::fromLatin1(field))->setWidth(120);
    f.grid->ColumnActions()->setFixedCols(1);
    f.grid->setFocus();
    QCoreApplication::processEvents();
    const QRect pinned(0, 0, 120, f.grid->viewport()->height());
    const QRect pinnedTitle(0, 0, 120, f.grid->horizontalHeader()->height());
    const QImage cellsBefore = f.grid->viewport()->grab(pinned).toImage();
    const QImage titleBefore = f.grid->horizontalHeader()->viewport()->grab(pinnedTitle).toImage();

    // Going to the last column scrolls sideways; the fixed column does not move.
    f.grid->setSelectedIndex(3);
    QVERIFY(f.grid->horizontalScrollBar()->value() > 0);
    QCOMPARE(f.grid->viewport()->grab(pinned).toImage(), cellsBefore);
    QCOMPARE(f.grid->horizontalHeader()->viewport()->grab(pinnedTitle).toImage(), titleBefore);
    const QModelIndex fixedCell = f.grid->model()->index(4, 0);
    QCOMPARE(f.grid->visualRect(fixedCell).left(), 0);
    QCOMPARE(f.grid->indexAt(QPoint(10, f.grid->visualRect(fixedCell).center().y())), fixedCell);

    // Coming back left, a scrolled column shows right of the fixed one, never under it.
    f.grid->setSelectedIndex(1);
    QVERIFY(f.grid->visualRect(f.grid->model()->index(0, 1)).left() >= 120);
    f.grid->setSelectedIndex(3);
    f.grid->horizontalScrollBar()->setValue(f.grid->horizontalScrollBar()->maximum() / 2);
    QCOMPARE(f.grid->viewport()->grab(pinned).toImage(), cellsBefore);

    // A click on the fixed column moves the record and keeps the current column.
    QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(10, f.grid->visualRect(fixedCell).center().y()));
    QCOMPARE(f.recNo(), 5);
    QCOMPARE(f.grid->SelectedIndex(), 3);
}

void tst_PlusDBGrid::columnChooser_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QString>("button");   // pressed before OK
    QTest::addColumn<QString>("vetoed");   // field whose change OnChangeViewStateCol refuses
    QTest::addColumn<QList<bool>>("expectedVisible");
    QTest::addColumn<bool>("error");

    QTest::newRow("clear with a fixed column left") << 1 << "clear" << "" << QList<bool>{true, false, false} << false;
    QTest::newRow("clear all is refused") << 0 << "clear" << "" << QList<bool>{true, true, true} << true;
    QTest::newRow("invert, one vetoed") << 1 << "invert" << "QTY" << QList<bool>{true, false, true} << false;
    QTest::newRow("cancel changes nothing") << 0 << "cancel" << "" << QList<bool>{true, true, true} << false;
}

void tst_PlusDBGrid::columnChooser()
{
    QFETCH(int, fixed);
    QFETCH(QString, button);
    QFETCH(QString, vetoed);
    QFETCH(QList<bool>, expectedVisible);
    QFETCH(bool, error);
    GridFixture f(6);
    f.open();
    f.grid->ColumnActions()->setFixedCols(fixed);
    f.grid->Columns(2)->setImage(QPixmap(16, 16));
    QStringList asked;
    f.grid->ColumnActions()->OnChangeViewStateCol = [&](QObject *, TPlusDBColumn *column, bool &canView) {
        asked << column->FieldName();
        canView = column->FieldName() != vetoed;
    };
    win::ScriptedDialogs dialogs;
    QStringList items;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TfmColumnView *>(dialog);
        for (int i = 0; i < form->chlboxColumns->count(); ++i)
            items << form->chlboxColumns->item(i)->text();
        if (button == QLatin1String("cancel"))
            return int(QDialog::Rejected);
        (button == QLatin1String("clear") ? form->bbtnClear : form->bbtnInvers)->click();
        form->bbtnOK->click();
        return form->result();
    });
    if (error)
        dialogs.answerMessage(DialogAnswer::Ok, QString::fromUtf8("Хотя бы один столбец"));

    f.grid->ColumnView();

    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(items, (QStringList{"ID", "NAME", "QTY"}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.grid->Columns(i)->Visible(), expectedVisible.at(i));
    for (const QString &field : asked)
        QVERIFY(field != QLatin1String("ID") || fixed == 0);
}

void tst_PlusDBGrid::columnImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("expectedCaption");
    QTest::addColumn<bool>("refused");

    QTest::newRow("16 x 16 makes room") << QSize(16, 16) << "    NAME" << false;
    QTest::newRow("17 wide is refused") << QSize(17, 8) << "NAME" << true;
    QTest::newRow("none") << QSize() << "NAME" << false;
}

void tst_PlusDBGrid::columnImage()
{
    QFETCH(QSize, size);
    QFETCH(bool, refused);
    GridFixture f(2);
    f.open();
    TPlusDBColumn *column = f.grid->Columns(f.columnOf("NAME"));
    win::ScriptedDialogs dialogs;
    if (refused)
        dialogs.answerMessage(DialogAnswer::Ok, QString::fromUtf8("16х16"));
    column->setImage(size.isValid() ? QPixmap(size) : QPixmap());
    QTEST(column->Caption(), "expectedCaption");
    column->setImage(QPixmap());
    QCOMPARE(column->Caption(), QStringLiteral("NAME"));
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_PlusDBGrid::hints_data()
{
    QTest::addColumn<QString>("where");      // corner, title, cell
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("columnHint");
    QTest::addColumn<bool>("rightAligned");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("expected"); // "=caption", "=text" or a literal

    QTest::newRow("grid-editor button") << "corner" << "ID" << 60 << "" << false << true
                                        << "Grid Editor... (Ctrl+Shift+V)";
    QTest::newRow("narrow caption, wide column") << "title" << "NAME" << 200 << "" << false << false << "";
    QTest::newRow("caption wider than the column") << "title" << "NAME" << 8 << "" << false << true << "=caption";
    QTest::newRow("column hint always") << "title" << "NAME" << 200 << "The name" << false << true << "The name";
    QTest::newRow("text fits") << "cell" << "NAME" << 200 << "" << false << false << "";
    QTest::newRow("text cut") << "cell" << "NAME" << 12 << "" << false << true << "=text";
    QTest::newRow("right aligned text as wide as the column") << "cell" << "NAME" << -1 << "" << true << true
                                                              << "=text";
}

void tst_PlusDBGrid::hints()
{
    QFETCH(QString, where);
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(QString, columnHint);
    QFETCH(bool, rightAligned);
    QFETCH(bool, shown);
    QFETCH(QString, expected);
    GridFixture f(4);
    f.open();
    auto *grid = static_cast<HintGrid *>(static_cast<TPlusDBGrid *>(f.grid.get()));
    const int col = f.columnOf(field);
    TPlusDBColumn *column = f.grid->Columns(col);
    const QString text = f.grid->cellText(1, col);
    column->setWidth(width >= 0 ? width : f.grid->fontMetrics().horizontalAdvance(text));
    column->setHint(columnHint);
    if (rightAligned)
        column->setAlignment(Qt::AlignRight);
    QPoint global;
    if (where == QLatin1String("corner")) {
        global = f.grid->mapToGlobal(QPoint(f.grid->frameWidth() + 2, f.grid->frameWidth() + 2));
    } else if (where == QLatin1String("title")) {
        QHeaderView *header = f.grid->horizontalHeader();
        global = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(col) + 2, 3));
    } else {
        const QRect cell = f.grid->visualRect(f.grid->model()->index(1, col));
        global = f.grid->viewport()->mapToGlobal(cell.topLeft() + QPoint(2, 2));
    }
    QString hint;
    QCOMPARE(grid->CMHintShow(global, hint), shown);
    if (!shown)
        return;
    if (expected == QLatin1String("=caption"))
        expected = column->Caption();
    else if (expected == QLatin1String("=text"))
        expected = text;
    QCOMPARE(hint, expected);
}

void tst_PlusDBGrid::autoWidth_data()
{
    QTest::addColumn<int>("startWidth");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("fromContent");

    QTest::newRow("narrow column grows") << 10 << false << true;
    QTest::newRow("wide column stays") << 600 << false << false;
    QTest::newRow("ctrl narrows a wide column") << 600 << true << true;
}

void tst_PlusDBGrid::autoWidth()
{
    QFETCH(int, startWidth);
    QFETCH(bool, ctrl);
    QFETCH(bool, fromContent);
    GridFixture f(10);
    f.grid->Sort()->setEnable(true);
    f.open();
    const int col = f.columnOf("NAME");
    f.grid->Columns(col)->setWidth(startWidth);
    QHeaderView *header = f.grid->horizontalHeader();
    const QPoint divider(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, header->height() / 2);
    const Qt::KeyboardModifiers modifiers = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, modifiers, divider);

    int widest = 0;
    for (int row = 0; row < 10; ++row)
        widest = qMax(widest, f.grid->fontMetrics().horizontalAdvance(f.grid->cellText(row, col)));
    const int w = f.grid->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    QCOMPARE(f.grid->Columns(col)->Width(), (fromContent ? widest : startWidth) + w);

    // The next title click only ends the sizing; the one after it sorts.
    const QPoint centre(header->sectionViewportPosition(col) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(f.grid->sortDirection(), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(f.grid->sortDirection(), 1);
}

// A list opens readable: a column the form made too narrow for its title or its first
// rows widens to them, within a limit; a width the operator or a saved layout gave stays.
void tst_PlusDBGrid::columnsFitOnOpening_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("formWidth"); // 0: the grid's own columns
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("fitsTo"); // "title", "rows", "limit" or "form"

    QTest::newRow("own columns fit their rows") << "NAME" << QString() << 0 << false << "rows";
    QTest::newRow("narrow column fits its title") << "QTY" << "A title wider than any quantity" << 10 << false << "title";
    QTest::newRow("narrow column fits its rows") << "NAME" << "N" << 10 << false << "rows";
    QTest::newRow("long texts stop at the limit") << "LONGTEXT" << "L" << 10 << false << "limit";
    QTest::newRow("a wide column stays") << "NAME" << "N" << 600 << false << "form";
    QTest::newRow("a kept width stays") << "NAME" << "A title wider than any name" << 60 << true << "form";
}

void tst_PlusDBGrid::columnsFitOnOpening()
{
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(int, formWidth);
    QFETCH(bool, kept);
    QFETCH(QString, fitsTo);
    GridFixture f(60, QStringLiteral("SELECT ID, NAME, QTY, '%1' AS LONGTEXT FROM &schema.ITEMS ORDER BY ID")
                          .arg(QString(200, QLatin1Char('x'))));
    TPlusDBColumn *column = nullptr;
    if (formWidth > 0) {
        column = f.grid->addColumn(field);
        column->setCaption(caption);
        if (kept)
            column->setKeptWidth(formWidth);
        else
            column->setWidth(formWidth);
    }
    f.open();
    const int col = f.columnOf(field);
    column = f.grid->Columns(col);
    const QFontMetrics metrics = f.grid->fontMetrics();
    const int padding = metrics.horizontalAdvance(QLatin1Char('W'));
    int expected = formWidth;
    if (fitsTo == QLatin1String("title")) {
        expected = f.grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + padding;
    } else if (fitsTo == QLatin1String("rows")) {
        int widest = 0;
        for (int id = 1; id <= 50; ++id)
            widest = qMax(widest, metrics.horizontalAdvance(itemRow(id).name));
        expected = widest + padding;
    } else if (fitsTo == QLatin1String("limit")) {
        expected = metrics.horizontalAdvance(QLatin1Char('0')) * 40;
    }
    QCOMPARE(column->Width(), expected);
    QCOMPARE(f.grid->columnWidth(col), expected);
}

// Dragging a title's divider gives the column the operator's width: a reopened list
// keeps it, where a column the operator left alone is fitted again.
void tst_PlusDBGrid::operatorWidthStays()
{
    GridFixture f(10);
    f.open();
    const int name = f.columnOf(QStringLiteral("NAME"));
    const int qty = f.columnOf(QStringLiteral("QTY"));
    QVERIFY(!f.grid->Columns(name)->isWidthKept());
    f.grid->horizontalHeader()->resizeSection(name, 170);
    QCOMPARE(f.grid->Columns(name)->Width(), 170);
    QVERIFY(f.grid->Columns(name)->isWidthKept());
    const int fitted = f.grid->Columns(qty)->Width();
    f.grid->Columns(qty)->setWidth(5);
    f.query->close();
    f.query->open();
    QCOMPARE(f.grid->Columns(name)->Width(), 170);
    QCOMPARE(f.grid->columnWidth(name), 170);
    QCOMPARE(f.grid->Columns(qty)->Width(), fitted);
}

void tst_PlusDBGrid::inPlaceEditor_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("editingOption");
    QTest::addColumn<bool>("vetoed");
    QTest::addColumn<bool>("opens");

    QTest::newRow("editable") << false << true << false << true;
    QTest::newRow("read-only grid") << true << true << false << false;
    QTest::newRow("without the editing option") << false << false << false << false;
    QTest::newRow("show-editor handler refuses") << false << true << true << false;
}

void tst_PlusDBGrid::inPlaceEditor()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, editingOption);
    QFETCH(bool, vetoed);
    QFETCH(bool, opens);
    GridFixture f(5);
    f.query->setSqlUpdate(QStringLiteral("UPDATE &schema.ITEMS SET NAME = :NAME WHERE ID = :OLD_ID"));
    f.open();
    f.grid->setReadOnly(readOnly);
    TDBGridOptions options = f.grid->Options();
    options.setFlag(DBGridOption::dgEditing, editingOption);
    f.grid->setOptions(options);
    QStringList asked;
    f.grid->OnShowEditor = [&](QObject *, db::Field *field, bool &allowEdit) {
        asked << field->fieldName();
        allowEdit = !vetoed;
    };
    int changes = 0;
    f.grid->OnEditChange = [&](QObject *) { ++changes; };
    f.query->setRecNo(2);
    const QModelIndex index = f.grid->model()->index(1, f.columnOf("NAME"));
    f.grid->setCurrentIndex(index);
    f.grid->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(f.grid->indexWidget(index));
    if (!editor)
        editor = f.grid->viewport()->findChild<QLineEdit *>();
    QCOMPARE(editor != nullptr && editor->isVisible(), opens);
    QCOMPARE(asked.size(), (readOnly || !editingOption) ? 0 : 1);
    if (!opens)
        return;
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("renamed"));
    QVERIFY(changes > 0);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the next turn of the event loop.
    QTRY_COMPARE(f.query->fieldByName("NAME")->asString(), QStringLiteral("renamed"));
    QCOMPARE(f.session->singleValue(QStringLiteral("SELECT NAME FROM &schema.ITEMS WHERE ID = 2")).toString(),
             QStringLiteral("renamed"));
}

void tst_PlusDBGrid::dragTitle_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("droppedOn"); // a field, "itself", "below" or "indicator"
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QStringList>("expectedOrder");

    QTest::newRow("onto the first column") << "QTY" << "ID" << 0 << QStringList{"QTY", "ID", "NAME"};
    QTest::newRow("onto the last column") << "ID" << "QTY" << 0 << QStringList{"NAME", "QTY", "ID"};
    QTest::newRow("back onto itself") << "NAME" << "itself" << 0 << QStringList{"ID", "NAME", "QTY"};
    QTest::newRow("below the titles") << "QTY" << "below" << 0 << QStringList{"ID", "NAME", "QTY"};
    QTest::newRow("onto a fixed column") << "QTY" << "ID" << 1 << QStringList{"ID", "NAME", "QTY"};
}

void tst_PlusDBGrid::dragTitle()
{
    QFETCH(QString, dragged);
    QFETCH(QString, droppedOn);
    QFETCH(int, fixed);
    GridFixture f(5);
    f.grid->Sort()->setEnable(true);
    f.open();
    f.grid->ColumnActions()->setFixedCols(fixed);
    QHeaderView *header = f.grid->horizontalHeader();
    auto centreOf = [&](const QString &field) {
        const int col = f.columnOf(field);
        return QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2);
    };
    const QPoint from = centreOf(dragged);
    const int other = f.columnOf(dragged) == 1 ? f.columnOf("QTY") : f.columnOf("NAME");
    const QPoint elsewhere = centreOf(f.grid->Columns(other)->FieldName());
    QPoint to = from;
    if (droppedOn == QLatin1String("below"))
        to = QPoint(from.x(), header->height() + 30);
    else if (droppedOn != QLatin1String("itself"))
        to = centreOf(droppedOn);

    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent away(QEvent::MouseMove, elsewhere, header->viewport()->mapToGlobal(elsewhere), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &away);
    QMouseEvent there(QEvent::MouseMove, to, header->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &there);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, to);

    QStringList order;
    for (int i = 0; i < f.grid->ColumnsCount(); ++i)
        order << f.grid->Columns(i)->FieldName();
    QTEST(order, "expectedOrder");
    QCOMPARE(f.grid->sortDirection(), 0);
}

void tst_PlusDBGrid::mouseWheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("handledByForm");
    QTest::addColumn<int>("expectedRecNo");

    QTest::newRow("down moves forward") << -120 << false << 4;
    QTest::newRow("up moves back") << 120 << false << 2;
    QTest::newRow("handled by the form") << -120 << true << 3;
}

void tst_PlusDBGrid::mouseWheel()
{
    QFETCH(int, delta);
    QFETCH(bool, handledByForm);
    GridFixture f(6);
    f.open();
    f.query->setRecNo(3);
    int asked = 0;
    const TMouseWheelEvent handler = [&](QObject *, TShiftState, const QPoint &, bool &handled) {
        ++asked;
        handled = handledByForm;
    };
    f.grid->OnMouseWheelDown = handler;
    f.grid->OnMouseWheelUp = handler;
    const QPointF at(20, 20);
    QWheelEvent wheel(at, f.grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.grid->viewport(), &wheel);
    QCOMPARE(asked, 1);
    QTEST(f.recNo(), "expectedRecNo");
}

void tst_PlusDBGrid::glyphFields()
{
    GridFixture f(1);
    f.session->execute(QStringLiteral("CREATE TABLE &schema.DOCS (ID INTEGER PRIMARY KEY, BODY TEXT, DATA BLOB)"));
    f.session->execute(QStringLiteral("INSERT INTO &schema.DOCS (ID, BODY, DATA) VALUES (1, 'text', NULL)"));
    f.session->execute(QStringLiteral("INSERT INTO &schema.DOCS (ID, BODY, DATA) VALUES (2, NULL, NULL)"));
    db::Query docs(f.session);
    docs.setSql(QStringLiteral("SELECT ID, BODY, DATA FROM &schema.DOCS ORDER BY ID"));
    db::DataSource source(&docs);
    f.grid->setDataSource(&source);
    f.grid->Sort()->setEnable(true);
    f.grid->Search()->setEnable(true);
    docs.open();
    f.grid->show();
    db::Field *body = docs.fieldByName(QStringLiteral("BODY"));
    db::Field *data = docs.fieldByName(QStringLiteral("DATA"));
    QCOMPARE(f.grid->fGetImageIndex(body), 1);
    QCOMPARE(f.grid->fGetImageIndex(data), 7);
    QCOMPARE(f.grid->fGetImageIndex(docs.fieldByName(QStringLiteral("ID"))), -1);
    docs.next();
    QCOMPARE(f.grid->fGetImageIndex(body), 8);
    f.grid->setShowGlyphs(false);
    QCOMPARE(f.grid->fGetImageIndex(body), -1);
    f.grid->setShowGlyphs(true);

    // A field shown as a picture is neither sorted nor searched.
    f.grid->pTitleBtnClick(f.grid.get(), 1, body);
    QCOMPARE(f.grid->sortDirection(), 0);
    f.grid->setSelectedIndex(1);
    QVERIFY(!f.grid->fIncSearch());
    f.grid->setDataSource(nullptr);
}

void tst_PlusDBGrid::sortShortcut()
{
    GridFixture f(8);
    f.grid->Sort()->setEnable(true);
    f.open();
    f.grid->setFocus();
    f.grid->setSelectedIndex(f.columnOf("QTY"));
    pressKey(f.grid.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(f.grid->sortedColumn(), f.columnOf("QTY"));
    QCOMPARE(f.grid->sortDirection(), 1);
    pressKey(f.grid.get(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(f.grid->sortDirection(), 2);
}

void tst_PlusDBGrid::gridEditorButton_data()
{
    QTest::addColumn<bool>("show");
    QTest::newRow("opens the chooser") << true;
    QTest::newRow("the form keeps it shut") << false;
}

void tst_PlusDBGrid::gridEditorButton()
{
    QFETCH(bool, show);
    GridFixture f(3);
    f.open();
    int asked = 0;
    f.grid->TitleGrid()->OnGridEditorClick = [&](QObject *, bool &aShow) {
        ++asked;
        aShow = show;
    };
    win::ScriptedDialogs dialogs;
    bool opened = false;
    if (show)
        dialogs.runDialog([&](QDialog *) {
            opened = true;
            return int(QDialog::Rejected);
        });
    QWidget *corner = f.grid->childAt(f.grid->frameWidth() + 2, f.grid->frameWidth() + 2);
    QVERIFY(corner);
    QTest::mouseClick(corner, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(asked, 1);
    QCOMPARE(opened, show);
    QCOMPARE(dialogs.remaining(), 0);
}

// ---------------------------------------------------------------------------
// Keys

void tst_PlusDBGrid::keyEventOrder()
{
    GridFixture f(6);
    f.grid->Search()->setEnable(true);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    f.grid->setFocus();
    QStringList calls;
    bool swallow = false;
    f.grid->Keys()->OnBeforeKeyDown = [&](QObject *, quint16 &key, TShiftState) {
        calls << QStringLiteral("before %1").arg(key);
        if (swallow)
            key = 0;
    };
    f.grid->OnKeyDown = [&](QObject *, quint16 &key, TShiftState) { calls << QStringLiteral("control %1").arg(key); };
    f.grid->Keys()->OnAfterKeyDown = [&](QObject *, quint16 &key, TShiftState) {
        calls << QStringLiteral("after %1").arg(key);
    };

    pressKey(f.grid.get(), Qt::Key_Space);
    QCOMPARE(calls, (QStringList{"before 32", "after 0", "control 0"}));
    QCOMPARE(f.grid->GetCount(), 1);

    calls.clear();
    swallow = true;
    pressKey(f.grid.get(), Qt::Key_Space);
    QCOMPARE(calls, (QStringList{"before 32", "after 0", "control 0"}));
    QCOMPARE(f.grid->GetCount(), 1);

    // While the search box is open the dispatcher is idle.
    calls.clear();
    swallow = false;
    f.grid->setSelectedIndex(f.columnOf("NAME"));
    pressKey(f.grid.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(f.grid->isIncEditVisible());
    QVERIFY(calls.isEmpty());
    pressKey(f.grid->incEdit(), Qt::Key_Down);
    QCOMPARE(calls, (QStringList{"control 40"}));
}

void tst_PlusDBGrid::multiSelection()
{
    GridFixture f(10);
    f.grid->setMultiSelect(true);
    f.open();
    f.grid->setFocus();
    // Rows painted before anything was selected are read again with their bookmarks.
    f.grid->grab();
    auto selectedRecNos = [&] {
        QList<int> rows;
        for (int row = 0; row < 10; ++row) {
            if (f.grid->isRowSelected(row))
                rows << row + 1;
        }
        return rows;
    };
    for (int i = 0; i < 3; ++i)
        pressKey(f.grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selectedRecNos(), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(f.grid->GetSelCount(), 4);
    pressKey(f.grid.get(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(selectedRecNos(), (QList<int>{1, 2, 3}));
    QCOMPARE(f.recNo(), 3);

    f.grid->setClearSelection(false);
    pressKey(f.grid.get(), Qt::Key_Down);
    QCOMPARE(f.grid->GetSelCount(), 3);
    f.grid->setClearSelection(true);
    pressKey(f.grid.get(), Qt::Key_Down);
    QCOMPARE(f.grid->GetSelCount(), 0);
    QCOMPARE(f.recNo(), 5);

    f.grid->SelectAll();
    QCOMPARE(f.grid->GetSelCount(), 10);
    QCOMPARE(selectedRecNos().size(), 10);
    QCOMPARE(f.recNo(), 5);
}

void tst_PlusDBGrid::ctrlDelete_data()
{
    QTest::addColumn<bool>("handler");
    QTest::addColumn<int>("shiftDowns"); // each selects one more row
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expectedDeleted");

    QTest::newRow("no handler deletes nothing") << false << 0 << 0 << 0;
    QTest::newRow("current record on yes") << true << 0 << int(DialogAnswer::Yes) << 1;
    QTest::newRow("three selected on yes") << true << 2 << int(DialogAnswer::Yes) << 3;
    QTest::newRow("no keeps them") << true << 2 << int(DialogAnswer::No) << 0;
}

void tst_PlusDBGrid::ctrlDelete()
{
    QFETCH(bool, handler);
    QFETCH(int, shiftDowns);
    QFETCH(int, answer);
    QFETCH(int, expectedDeleted);
    GridFixture f(10);
    f.query->setSqlDelete(QStringLiteral("DELETE FROM &schema.ITEMS WHERE ID = :OLD_ID"));
    f.grid->setReadOnly(false);
    f.grid->setMultiSelect(true);
    f.open();
    f.grid->setFocus();
    for (int i = 0; i < shiftDowns; ++i)
        pressKey(f.grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    QList<int> deleted;
    if (handler) {
        f.grid->OnDeleteRecord = [&](QObject *) {
            deleted << f.id();
            f.query->deleteRecord();
        };
    }
    win::ScriptedDialogs dialogs;
    if (handler)
        dialogs.answerMessage(DialogAnswer(answer));

    pressKey(f.grid.get(), Qt::Key_Delete, Qt::ControlModifier);

    QCOMPARE(deleted.size(), expectedDeleted);
    QCOMPARE(f.query->recordCount(), 10 - expectedDeleted);
    QCOMPARE(dialogs.remaining(), 0);
    if (shiftDowns > 0 && expectedDeleted > 0) {
        std::sort(deleted.begin(), deleted.end());
        QCOMPARE(deleted, (QList<int>{1, 2, 3}));
    }
}

// ---------------------------------------------------------------------------
// Painting

void tst_PlusDBGrid::cellColours_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QColor>("paramsBackground"); // invalid: no OnGetCellParams
    QTest::addColumn<QColor>("expected");         // invalid: the grid's base colour

    QTest::newRow("plain") << false << QColor() << QColor();
    QTest::newRow("marked row takes the mark colour") << true << QColor() << QColor(Qt::yellow);
    QTest::newRow("cell params colour wins over the mark") << true << QColor(Qt::cyan) << QColor(Qt::cyan);
    QTest::newRow("cell params colour") << false << QColor(Qt::green) << QColor(Qt::green);
}

void tst_PlusDBGrid::cellColours()
{
    QFETCH(bool, marked);
    QFETCH(QColor, paramsBackground);
    QFETCH(QColor, expected);
    GridFixture f(6);
    f.grid->Mark()->setPrimaryField(QStringLiteral("ID"));
    f.open();
    f.query->setRecNo(3);
    if (marked)
        f.grid->AddMark();
    f.query->setRecNo(1);
    if (paramsBackground.isValid()) {
        f.grid->OnGetCellParams = [&](QObject *, db::Field *, QFont &, QColor &, QColor &background, bool) {
            background = paramsBackground;
        };
    }
    const QColor pixel = pixelOfCell(f.grid.get(), 2, 1);
    QCOMPARE(pixel, expected.isValid() ? expected : f.grid->palette().color(QPalette::Base));
}

void tst_PlusDBGrid::drawEventTwice()
{
    GridFixture f(3);
    f.open();
    QHash<int, int> calls;
    f.grid->OnDrawColumnCell = [&](QObject *, TGridCanvas &canvas, const QRect &rect, int dataCol, TPlusDBColumn *,
                                   TGridDrawState) {
        const int count = ++calls[dataCol * 100 + rect.top()];
        // Only the drawing of the second call stays.
        canvas.painter->fillRect(rect, count % 2 == 1 ? Qt::red : Qt::blue);
    };
    int after = 0;
    f.grid->OnDrawCollAfter = [&](QObject *, TGridCanvas &, const QRect &, int, TPlusDBColumn *, TGridDrawState) {
        ++after;
    };
    const QColor pixel = pixelOfCell(f.grid.get(), 1, 1);
    QCOMPARE(pixel, QColor(Qt::blue));
    QVERIFY(after > 0);
    for (int count : std::as_const(calls))
        QVERIFY(count % 2 == 0);
}

QTEST_MAIN(tst_PlusDBGrid)
#include "tst_plusdbgrid.moc"

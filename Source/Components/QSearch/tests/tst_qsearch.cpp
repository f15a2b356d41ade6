#include "FrmQSearch.h"
#include "IZavDataGrid.h"
#include "uQSearch.h"
#include "testing/scripteddialogs.h"

#include <QtTest/QtTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// A data grid over one column of names; the field "CALC" is a calculated one.
class FakeDataGrid : public QTableWidget, public IZavDataGrid
{
    Q_OBJECT
    Q_INTERFACES(IZavDataGrid)
public:
    explicit FakeDataGrid(const QStringList &names, QWidget *parent = nullptr)
        : QTableWidget(int(names.size()), 1, parent)
    {
        for (int i = 0; i < names.size(); ++i)
            setItem(i, 0, new QTableWidgetItem(names.at(i)));
        if (!names.isEmpty())
            setCurrentCell(0, 0);
    }

    QString selectedField = "NAME";

    bool HasDataSource() const override { return true; }
    bool HasDataSet() const override { return true; }
    int RecordCount() const override { return rowCount(); }
    QString SelectedFieldName() const override { return selectedField; }
    FieldState FieldStateOf(const QString &name, QString *label) const override
    {
        if (name == "CALC") {
            *label = "Calculated";
            return FieldState::NotData;
        }
        return name == "NAME" ? FieldState::Data : FieldState::Missing;
    }
    bool Locate(const QString &, const QString &value, bool caseInsensitive, bool partial) override
    {
        for (int i = 0; i < rowCount(); ++i) {
            const QString v = item(i, 0)->text();
            const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (partial ? v.startsWith(value, cs) : v.compare(value, cs) == 0) {
                setCurrentCell(i, 0);
                return true;
            }
        }
        return false;
    }
};

struct SearchForm
{
    QWidget form;
    FakeDataGrid *grid;
    TQSearch *search;

    explicit SearchForm(const QStringList &names = {"apple", "banana", "Blueberry"})
        : grid(new FakeDataGrid(names, &form))
        , search(new TQSearch(&form))
    {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(grid);
        search->SetGrid(grid);
    }
    bool show()
    {
        form.resize(300, 300);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return false;
        grid->setFocus();
        return true;
    }
    void altKey(QWidget *target, const QString &text)
    {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text, Qt::AltModifier);
    }
};

class tst_QSearch : public QObject
{
    Q_OBJECT
private slots:
    void altCharacters_data();
    void altCharacters();
    void plainKeyGoesToGrid();
    void searchFollowsTyping();
    void emptyDataSetClosesPanel();
    void enterClosesAndFocusesGrid();
    void calculatedFieldRefused();
    void missingFieldReported();
    void beforeSearchCancels();
    void ownerNotAWidget();
    void formGivesEveryGridASearch();
    void gridsAddedAfterShowGetNone();
};

void tst_QSearch::altCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("latin small") << "b" << true;
    QTest::newRow("latin capital") << "Z" << true;
    QTest::newRow("digit") << "5" << true;
    QTest::newRow("grave accent 96") << "`" << true;
    QTest::newRow("bracket 91") << "[" << false;
    QTest::newRow("caret 94") << "^" << false;
    QTest::newRow("cyrillic A 192") << "А" << false;
    QTest::newRow("cyrillic Be 193") << "Б" << true;
    QTest::newRow("cyrillic ya 255") << "я" << true;
    QTest::newRow("outside the code page") << "€" << false;
}

void tst_QSearch::altCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, opens);
    QCOMPARE(TQSearch::IsSearchChar(text.front()), opens);
    win::ScriptedDialogs dialogs;
    SearchForm f;
    QVERIFY(f.show());
    f.altKey(f.grid, text);
    QCOMPARE(f.search->PanelShown(), opens);
    if (opens) {
        QCOMPARE(f.search->Edit()->text(), text);
        QVERIFY(f.search->Edit()->hasFocus());
        QCOMPARE(f.search->Panel()->y(), f.grid->mapTo(&f.form, f.grid->contentsRect().bottomLeft()).y() + 1);
    }
}

void tst_QSearch::plainKeyGoesToGrid()
{
    SearchForm f;
    QVERIFY(f.show());
    QTest::keyClick(f.grid, 'b');
    QVERIFY(!f.search->PanelShown());
}

void tst_QSearch::searchFollowsTyping()
{
    SearchForm f;
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QCOMPARE(f.grid->currentRow(), 1);
    f.altKey(f.search->Edit(), "l"); // Alt still held
    QCOMPARE(f.search->Edit()->text(), QString("bl"));
    QCOMPARE(f.grid->currentRow(), 2);
    QTest::keyClick(f.search->Edit(), 'x');
    QCOMPARE(f.grid->currentRow(), 2);
    QVERIFY(f.search->PanelShown());
}

void tst_QSearch::emptyDataSetClosesPanel()
{
    SearchForm f(QStringList{});
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QVERIFY(!f.search->PanelShown());
}

void tst_QSearch::enterClosesAndFocusesGrid()
{
    SearchForm f;
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QTest::keyClick(f.search->Edit(), Qt::Key_Return);
    QVERIFY(!f.search->PanelShown());
    QVERIFY(f.grid->hasFocus());
    QCOMPARE(f.search->Edit()->text(), QString());
    QCOMPARE(f.grid->currentRow(), 1);
}

void tst_QSearch::calculatedFieldRefused()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "Поиск данных по полю \"Calculated\" невозможен");
    SearchForm f;
    f.grid->selectedField = "CALC";
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(!f.search->PanelShown());
    QCOMPARE(f.grid->currentRow(), 0);
}

void tst_QSearch::missingFieldReported()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "\"NOPE\" field is not found");
    SearchForm f;
    f.grid->selectedField = "NOPE";
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_QSearch::beforeSearchCancels()
{
    SearchForm f;
    QString seenField;
    f.search->OnBeforeSearch = [&seenField](QObject *, QString &field, bool &cancel) {
        seenField = field;
        cancel = true;
    };
    QVERIFY(f.show());
    f.altKey(f.grid, "b");
    QCOMPARE(seenField, QString("NAME"));
    QVERIFY(!f.search->PanelShown());
    QCOMPARE(f.grid->currentRow(), 0);
}

void tst_QSearch::ownerNotAWidget()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "Owner is not InheritsFrom TWinControl");
    QObject owner;
    TQSearch search(&owner);
    QCOMPARE(dialogs.remaining(), 0);
    search.SetShowPanel(true);
    QVERIFY(!search.PanelShown());
}

void tst_QSearch::formGivesEveryGridASearch()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *inner = new QFrame(&form);
    layout->addWidget(inner);
    auto *first = new FakeDataGrid({"alpha"}, &form);
    auto *second = new FakeDataGrid({"beta", "bravo"}, inner);
    layout->addWidget(first);
    new QVBoxLayout(inner);
    inner->layout()->addWidget(second);
    auto *frm = new TFrmQSearch(&form);
    QList<QPair<QWidget *, QString>> searched;
    frm->SetGrdOnSearch([&searched](QObject *, QWidget *grid, const QString &, const QString &value) {
        searched.append({grid, value});
    });
    frm->SetUseSelectedColumn(true);
    QVERIFY(frm->Items().isEmpty());
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(frm->Items().size(), qsizetype(2));
    second->setFocus();
    QTest::sendKeyEvent(QTest::Click, second, Qt::Key_unknown, "b", Qt::AltModifier);
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched.first().first, second);
    QCOMPARE(searched.first().second, QString("b"));
    frm->SetAutoSearch(false);
    for (TQSearch *item : frm->Items())
        QVERIFY(!item->SearchEnabled());
}

void tst_QSearch::gridsAddedAfterShowGetNone()
{
    QWidget form;
    auto *frm = new TFrmQSearch(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *late = new FakeDataGrid({"x"}, &form);
    late->show();
    form.hide();
    form.show();
    QVERIFY(frm->Items().isEmpty());
}

QTEST_MAIN(tst_QSearch)
#include "tst_qsearch.moc"

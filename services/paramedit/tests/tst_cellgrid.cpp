// The cell grid of the array and table editors, over cells held in memory: what a plain
// cell stores and shows after an edit (notations, number limits, binary checks, and
// their messages), the keys each kind of column takes, the clipboard keys and undo.

#include "cellgrid.h"
#include "editcells.h"

#include "scripteddialogs.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtTest/QTest>

namespace {

// Cells without a database: columns of the given base types, every cell reading Initial.
class MemoryCells : public TEditCells
{
public:
    // The base gets an empty string and a null pointer, so the columns and cells are filled in
    // right here. Each row receives one cell per column, in column order, which makes a cell's
    // position in its row equal to its column index.
    MemoryCells(const QList<TEditColumn> &columns, int rows, const QString &initial)
        : TEditCells(QString(), nullptr)
    {
        m_columns = columns;
        for (int r = 0; r < rows; ++r) {
            QList<TEditCell> row;
            for (const TEditColumn &column : columns) {
                TEditCell cell;
                // The size of the row before the append is the column index, so row 1, column 3
                // gets id 13. Ids stay unique up to ten columns; an eleventh in row 0 would share
                // id 10 with the first cell of row 1.
                cell.CellId = r * 10 + row.size();
                cell.BaseType = column.BaseType;
                cell.IsEnum = column.IsEnum;
                cell.IsNested = column.IsNested;
                cell.LenVal = 20;
                // All four texts start equal, so a fresh cell shows no difference between what was
                // read and what it holds now. Bool cells start empty instead of taking the common
                // initial text, which is "7" in the fixture and no check state.
                cell.Initial = cell.Text = cell.InitialValue = cell.Value = column.BaseType == pbtBool ? QString() : initial;
                row << cell;
            }
            m_cells << row;
        }
    }
    TEditCell &cell(int row, int col) { return cellRef(row, col); }
};

TEditColumn column(const char *name, int baseType, bool isEnum = false, bool nested = false)
{
    TEditColumn c;
    c.Name = QLatin1String(name);
    c.BaseType = baseType;
    c.IsEnum = isEnum;
    c.IsNested = nested;
    return c;
}

// Rules written as "NOTAT:stored=shown" separated by ";".
TParamConfArr rules(const QString &text)
{
    TParamConfArr defs;
    // Empty pieces are skipped, so an empty text gives an empty rule list and a trailing ";" adds
    // nothing.
    for (const QString &rule : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pair = rule.section(QLatin1Char(':'), 1);
        // The part before the colon is dropped and the name is always NOTAT.
        // "NOTAT:0=off;NOTAT:1=on" becomes two entries, with "0" and "off" in the first and "1"
        // and "on" in the second. The shown part runs to the end of the rule, so it may itself
        // contain "=".
        defs.append({QStringLiteral("NOTAT"), QStringLiteral("NOTAT"), pair.section(QLatin1Char('='), 0, 0),
                     pair.section(QLatin1Char('='), 1)});
    }
    return defs;
}

// Plain (Str), UInt, Int, Bool, Bin, enumeration and nested columns; two rows of "7".
struct Fixture
{
    // The grid has one more column in front of these seven, so grid column n shows cell column n -
    // 1: the Bool cells are column 3 in the cells and column 4 in the grid. The tests switch
    // between both countings.
    Fixture()
        : cells({column("S", pbtStr), column("U", pbtUInt), column("I", pbtInt), column("B", pbtBool),
                 column("X", pbtBin), column("E", pbtUInt, true), column("N", 0, false, true)},
                2, QStringLiteral("7"))
    {
        // Wide and high enough that the cells and buttons clicked by the tests have their centres
        // inside the viewport.
        grid.resize(800, 200);
        grid.SetCells(&cells, {});
        // The handler captures this, so a Fixture has to stay where it was built and must not be
        // copied. Collecting the messages lets a test check both that an edit was refused and that
        // none was.
        grid.OnError = [this](const std::exception &e) { errors << QString::fromUtf8(e.what()); };
        grid.show();
    }
    // Returns the line edit that Qt creates as a descendant of the grid, or null when no editor
    // opened, so callers check the result before typing. With a second line edit inside the grid
    // the search could return the wrong one.
    QLineEdit *openEditor(int row, int col)
    {
        grid.setCurrentCell(row, col);
        grid.editItem(grid.item(row, col));
        return grid.findChild<QLineEdit *>();
    }

    // Declared before the grid because the grid is given a pointer to it: members are destroyed in
    // reverse order, so the cells outlive the grid.
    MemoryCells cells;
    CellGrid grid;
    QStringList errors;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name, which then runs once per row, so the two names must stay paired.
class tst_CellGrid : public QObject
{
    Q_OBJECT
private slots:
    void convertsEditedText_data();
    void convertsEditedText();
    void editFlagsChangedCells_data();
    void editFlagsChangedCells();
    void failedEditKeepsTheCell();
    void typedKeysPassTheColumnFilter_data();
    void typedKeysPassTheColumnFilter();
    void checkColumnsTakeSpaceAndClicks();
    void readOnlyGridChangesNothing();
    void clipboardKeysKeepTheCopiedText();
    void undoGivesTheReadValueBack();
    void editButtonsOnPickedAndNestedColumns();
};

void tst_CellGrid::convertsEditedText_data()
{
    QTest::addColumn<int>("baseType");
    QTest::addColumn<QString>("defs");
    QTest::addColumn<qint64>("minVal");
    QTest::addColumn<qint64>("maxVal");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");   // part of the refusal's message; empty: stored
    QTest::addColumn<QString>("message"); // part of the box shown for a clamped number

    QTest::newRow("text as typed") << int(pbtStr) << "" << 0LL << 0LL << "a b" << "a b" << "a b" << "" << "";
    // The notation is replaced inside a longer text: "one two" is stored as "1 two" while the cell
    // goes on showing the words as typed.
    QTest::newRow("text notation inside") << int(pbtStr) << "NOTAT:1=one" << 0LL << 0LL << "one two" << "1 two"
                                          << "one two" << "" << "";
    QTest::newRow("int in range") << int(pbtInt) << "" << -10LL << 100LL << "-3" << "-3" << "-3" << "" << "";
    // A number outside the limits is not refused but moved to the nearest one, here -30 to -10,
    // and a message box tells the operator. That is why the error column is empty and the message
    // column is filled.
    QTest::newRow("int below minimum") << int(pbtInt) << "" << -10LL << 100LL << "-30" << "-10" << "-10" << ""
                                       << "меньше минимального";
    QTest::newRow("uint above maximum") << int(pbtUInt) << "" << 1LL << 100LL << "250" << "100" << "100" << ""
                                        << "больше максимального";
    // Minimum and maximum both 0 mean that no limits apply, otherwise this number would be cut to
    // 0. Its eleven digits also exceed 32 bits, so a narrower conversion would show up here.
    QTest::newRow("no limits read") << int(pbtUInt) << "" << 0LL << 0LL << "99999999999" << "99999999999"
                                    << "99999999999" << "" << "";
    // Stored and shown stay empty in the refused rows because they are not compared once the
    // conversion throws.
    QTest::newRow("int no number") << int(pbtInt) << "" << -10LL << 100LL << "4x" << "" << ""
                                   << "4x не является корректным числом!" << "";
    // Empty text is no number either: it is refused and does not turn into 0, although 0 lies
    // within the limits.
    QTest::newRow("uint empty") << int(pbtUInt) << "" << 0LL << 9LL << "" << "" << ""
                                << " не является корректным числом!" << "";
    // The word is turned into its stored number before the number check, so "on" passes as 1 and
    // is still shown as "on".
    QTest::newRow("int notation") << int(pbtInt) << "NOTAT:0=off;NOTAT:1=on" << 0LL << 1LL << "on" << "1" << "on"
                                  << "" << "";
    QTest::newRow("bin even") << int(pbtBin) << "" << 0LL << 0LL << "0A1B" << "0A1B" << "0A1B" << "" << "";
    QTest::newRow("bin odd") << int(pbtBin) << "" << 0LL << 0LL << "0A1" << "" << ""
                             << "Длина бинарного значения \"0A1\" не кратна 2!\nБудет сохранено последнее корректное значение"
                             << "";
    // With the line break the text has four characters, an even count, so the length check alone
    // would let it through. The different message shows that the characters are checked too.
    QTest::newRow("bin line break") << int(pbtBin) << "" << 0LL << 0LL << "0A\n1" << "" << ""
                                    << "Значение \"0A\n1\" задано не правильно!" << "";
}

void tst_CellGrid::convertsEditedText()
{
    QFETCH(int, baseType);
    QFETCH(QString, defs);
    QFETCH(qint64, minVal);
    QFETCH(qint64, maxVal);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    QFETCH(QString, message);

    TEditCell cell;
    cell.BaseType = baseType;
    cell.MinVal = minVal;
    cell.MaxVal = maxVal;
    win::ScriptedDialogs dialogs;
    // An answer is queued just for rows that expect a box. The two counts at the end then prove
    // that the expected box did appear and that no other one did.
    if (!message.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, message);
    try {
        const TypedValue value = ConvertCellText(CellDefine(cell, rules(defs)), typed);
        // Reached when nothing was thrown, so a row that expects a refusal fails here.
        QVERIFY2(error.isEmpty(), "the edit was not refused");
        QCOMPARE(value.stored, stored);
        QCOMPARE(value.shown, shown);
    } catch (const std::exception &e) {
        // A row without an expected error fails with the text of the exception, which tells what
        // the conversion objected to.
        QVERIFY2(!error.isEmpty(), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
}

// An edit flags its cell when the stored value changes, or when Enter ends it.
void tst_CellGrid::editFlagsChangedCells_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("edited");
    // Every UInt cell of the fixture starts as "7", so this edit leaves the stored value as it
    // was.
    QTest::newRow("same value") << "7" << false << false;
    QTest::newRow("same value, Enter") << "7" << true << true;
    QTest::newRow("new value") << "8" << false << true;
}

void tst_CellGrid::editFlagsChangedCells()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(bool, edited);
    Fixture f;
    // Grid column 2 is the UInt column, which the checks below read as cell column 1.
    f.grid.EditCell(1, 2, typed, enter);
    QCOMPARE(f.cells.Cell(1, 1).Edited, edited);
    QCOMPARE(f.cells.IsChanged(1, 1), edited);
    QCOMPARE(f.cells.Cell(1, 1).Value, typed);
    QCOMPARE(f.grid.item(1, 2)->text(), typed);
    QVERIFY(f.errors.isEmpty());
}

void tst_CellGrid::failedEditKeepsTheCell()
{
    Fixture f;
    // Three digits are an odd length for the Bin column. EditCell does not let the exception out:
    // the message goes to OnError, and both the item and the cell keep "7".
    f.grid.EditCell(0, 5, QStringLiteral("ABC"));
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors.constFirst().contains(QStringLiteral("не кратна 2")));
    QCOMPARE(f.grid.item(0, 5)->text(), QStringLiteral("7"));
    QCOMPARE(f.cells.Cell(0, 4).Value, QStringLiteral("7"));
    QVERIFY(!f.cells.IsChanged(0, 4));
}

void tst_CellGrid::typedKeysPassTheColumnFilter_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // The filter drops single keys, not the whole input: from "1a-2" the letter and the minus
    // disappear and "12" remains. The Int column below lets the minus through.
    QTest::newRow("uint digits only") << 2 << "1a-2" << "12";
    QTest::newRow("int digits and minus") << 3 << "-1a2" << "-12";
    QTest::newRow("text anything") << 1 << "a-1" << "a-1";
}

void tst_CellGrid::typedKeysPassTheColumnFilter()
{
    QFETCH(int, col);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Fixture f;
    QLineEdit *editor = f.openEditor(0, col);
    QVERIFY(editor);
    // Without this the "7" already in the editor would mix with the typed keys.
    editor->clear();
    QTest::keyClicks(editor, keys);
    QCOMPARE(editor->text(), text);
    // Editing keys have to get past the filter as well, even in the digit columns: "12" becomes
    // "1".
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(editor->text(), text.chopped(1));
}

void tst_CellGrid::checkColumnsTakeSpaceAndClicks()
{
    Fixture f;
    f.grid.setCurrentCell(0, 4);
    QTest::keyClick(&f.grid, Qt::Key_Space);
    QCOMPARE(f.cells.Cell(0, 3).Text, QStringLiteral("1"));
    QCOMPARE(f.grid.item(0, 4)->checkState(), Qt::Checked);
    // A letter neither changes the check nor opens a text editor, whereas Space has just set the
    // empty cell to "1".
    QTest::keyClick(&f.grid, Qt::Key_A);
    QCOMPARE(f.cells.Cell(0, 3).Text, QStringLiteral("1"));
    QVERIFY(!f.grid.isPersistentEditorOpen(f.grid.currentIndex()));
    QVERIFY(!f.grid.findChild<QLineEdit *>());
    QTest::keyClick(&f.grid, Qt::Key_Down);
    QCOMPARE(f.grid.currentRow(), 1);

    // Row 1 has not been touched yet, so the first click takes its empty value to "1" and the
    // second to "0". It does not return to empty, and the cell stays flagged as edited.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualItemRect(f.grid.item(1, 4)).center());
    QCOMPARE(f.cells.Cell(1, 3).Value, QStringLiteral("1"));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualItemRect(f.grid.item(1, 4)).center());
    QCOMPARE(f.cells.Cell(1, 3).Value, QStringLiteral("0"));
    QVERIFY(f.cells.Cell(1, 3).Edited);
}

void tst_CellGrid::readOnlyGridChangesNothing()
{
    Fixture f;
    f.grid.SetReadOnly(true);
    f.grid.setCurrentCell(0, 4);
    QTest::keyClick(&f.grid, Qt::Key_Space);
    // Calling EditCell directly goes round the item flags, so this shows that the grid itself
    // refuses the change.
    f.grid.EditCell(0, 1, QStringLiteral("x"));
    QVERIFY(!f.cells.IsChanged(0, 3));
    QVERIFY(!f.cells.IsChanged(0, 0));
    QVERIFY(!(f.grid.item(0, 1)->flags() & Qt::ItemIsEditable));
    // The enumeration column loses its button in a read-only grid, while the nested column keeps
    // it.
    QVERIFY(!f.grid.HasButton(6));
    QVERIFY(f.grid.HasButton(7));
}

void tst_CellGrid::clipboardKeysKeepTheCopiedText()
{
    Fixture f;
    QLineEdit *editor = f.openEditor(0, 1);
    QVERIFY(editor);
    editor->setText(QStringLiteral("copied"));
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C fills two places, the system clipboard and the grid's own KeptText, and the last step
    // of this test depends on the second.
    QCOMPARE(f.grid.KeptText, QStringLiteral("copied"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
    QCOMPARE(editor->text(), QStringLiteral("copied"));

    // While the clipboard holds text, that text wins over the kept one.
    QGuiApplication::clipboard()->setText(QStringLiteral("board"));
    editor->clear();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), QStringLiteral("board"));

    // With an empty clipboard the paste falls back to KeptText. It still reads "copied", so
    // pasting "board" in between did not replace it.
    QGuiApplication::clipboard()->clear();
    editor->clear();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->text(), QStringLiteral("copied"));
}

void tst_CellGrid::undoGivesTheReadValueBack()
{
    Fixture f;
    f.grid.EditCell(0, 1, QStringLiteral("new"));
    // The check goes from empty to "1", so undoing it has to bring back an unchecked box and not
    // merely the previous text.
    f.grid.ToggleCheck(0, 4);
    QVERIFY(f.grid.CanUndo(0, 1));
    QVERIFY(f.grid.CanUndo(0, 4));
    QVERIFY(!f.grid.CanUndo(1, 1));
    f.grid.Undo(0, 1);
    f.grid.Undo(0, 4);
    QCOMPARE(f.grid.item(0, 1)->text(), QStringLiteral("7"));
    QCOMPARE(f.cells.Cell(0, 0).Value, QStringLiteral("7"));
    QCOMPARE(f.grid.item(0, 4)->checkState(), Qt::Unchecked);
    QVERIFY(!f.cells.IsChanged(0, 0));
    QVERIFY(!f.cells.IsChanged(0, 3));
    // A nested cell flagged by its editor is not undone here.
    f.grid.SetEdited(0, 7);
    QVERIFY(!f.grid.CanUndo(0, 7));
}

void tst_CellGrid::editButtonsOnPickedAndNestedColumns()
{
    Fixture f;
    QList<QPoint> clicked;
    // The point holds the column as x and the row as y, so the expected {6, 1} is column 6 in row
    // 1.
    f.grid.OnEditButton = [&clicked](int row, int col) { clicked << QPoint(col, row); };
    // A nested cell shows this fixed text instead of the "7" it was filled with.
    QCOMPARE(f.grid.item(1, 7)->text(), QStringLiteral("<ТАБЛИЦА>"));
    QVERIFY(!(f.grid.item(1, 6)->flags() & Qt::ItemIsEditable));
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.ButtonRect(1, 6).center());
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.ButtonRect(0, 7).center());
    // A click beside the button only selects the cell.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.visualItemRect(f.grid.item(0, 6)).topLeft() + QPoint(2, 2));
    QCOMPARE(clicked, (QList<QPoint>{{6, 1}, {7, 0}}));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_CellGrid)
#include "tst_cellgrid.moc"

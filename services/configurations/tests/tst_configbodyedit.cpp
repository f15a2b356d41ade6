// The configuration body editor driven offscreen on the demo database of both engines:
// its tree and rows, typed values and their checks, group edits, the changed-only view,
// navigation by the save button, saving and cancelling, the template's rows, the load
// flags, the terminal-group array; and the configurations window's body command and
// terminal search.
//
// Demo data used: version 111 (module 140, section 150 with parameters 160 to 164),
// template 500, configuration 100 (terminals 10001 and 10002) and configuration 500 of
// version 110. The fixture adds to section 150 an INT32 (170, -5 to 50), a BINARY (171),
// a BOOL (172) and a UINT16 (174, at most 1000), and a sub-section 151 with a text (173).

#include "uConfigBodyEdit.h"
#include "uConfiguration.h"
#include "uParamLoadController.h"

#include "configfixture.h"

#include "bodytree.h"
#include "inspector.h"
#include "uOverloadInspClass.h"
#include "uSelectItemVal.h"
#include "uSelectTerminal.h"
#include "uTreeItems.h"
#include "uArray.h"
#include "uTable.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace {

// openBody hands this version to the editor. The inserts in addParams spell out the same 111, so
// the two must change together.
constexpr int s_version = 111;
// The light green background of a row edited in a group; colourOf reads the colour it is compared
// with.
const QColor s_edited(0x80, 0xFF, 0x80);

// Extends the demo data with parameters of further types and opens the two windows under test.
// Tests declare their editors after the Env, so that these are destroyed before the session they
// work on.
struct Env : ConfigEnv
{
    explicit Env(const QString &engine) : ConfigEnv(engine)
    {
        // Without a ready server there is no schema to insert into. The constructor then does
        // nothing, and the test's own server check decides how to go on.
        if (server.isReady())
            addParams();
    }
    // The window works on the session held by the base class, so it has to go before the base is
    // torn down.
    ~Env() { form.reset(); }

    // Defines the extra parameters for version 111 before a test creates its configuration, so
    // that the new body receives them with their defaults, such as 7 for parameter 170.
    void addParams() const
    {
        exec(QStringLiteral("INSERT INTO &schema.PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, SECTIONDESC, SECTIONORDER) "
                            "VALUES (151, 140, 150, 'Резерв', 'Резервный канал', 1)"));
        // The link to version 111 makes the sub-section part of that version, and HIDE 0 leaves it
        // visible in the tree.
        exec(QStringLiteral("INSERT INTO &schema.SECTION_VER (SECTIONID, APPLICATIONVERSIONID, HIDE) VALUES (151, 111, 0)"));
        // One number serves as parameter id, configuration id, name and order: 170 becomes 'P170'
        // with the description 'Param 170' at order 170. The section is the second placeholder.
        const QString param = QStringLiteral(
            "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMDESC, INARRAY, "
            "PARAMORDER) VALUES (%1, 140, %1, 'P', %2, 'P%1', 'Param %1', 0, %1)");
        // The default stands in quotes, while length and limits stand bare so that the text NULL
        // becomes an SQL null. Parameter 170 gives (170, 170, 'test-170', 3, 'T', '7', NULL, -5,
        // 50, 1, 0).
        const QString typeif = QStringLiteral(
            "INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, TYPENAME, DEFVAL, LENVAL, MINVAL, MAXVAL, TEMPL, "
            "HIDE) VALUES (%1, %1, 'test-%1', %2, 'T', '%3', %4, %5, %6, 1, 0)");
        // Length and limits are held as text because some of them are NULL. The type numbers are
        // those of TYPEID: 3 for the INT32, 9 for the BINARY, 8 for the BOOL, 7 for the text and 5
        // for the UINT16.
        const struct
        {
            int id;
            int section;
            int type;
            const char *def;
            const char *len;
            const char *min;
            const char *max;
        } params[] = {
            {170, 150, 3, "7", "NULL", "-5", "50"},   {171, 150, 9, "AA", "4", "NULL", "NULL"},
            {172, 150, 8, "0", "NULL", "NULL", "NULL"}, {173, 151, 7, "spare", "20", "NULL", "NULL"},
            {174, 150, 5, "10", "NULL", "0", "1000"},
        };
        for (const auto &p : params) {
            // The parameter goes in first, then its type, then the version link that names both.
            exec(param.arg(p.id).arg(p.section));
            exec(typeif.arg(p.id).arg(p.type).arg(QLatin1String(p.def), QLatin1String(p.len), QLatin1String(p.min),
                                                    QLatin1String(p.max)));
            exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (%1, 111, %1)")
                     .arg(p.id));
        }
    }

    // Creates the editor and fills in what it is to edit before showing it. When this returns, the
    // tree and the template's id are already loaded. The caller owns the editor and must let it go
    // before the Env.
    std::unique_ptr<TfmConfigBodyEdit> openBody(int config, const QList<qint32> &group = {}) const
    {
        std::unique_ptr<TfmConfigBodyEdit> editor(CreateForm<TfmConfigBodyEdit>(nullptr, server.schema(), session.get()));
        editor->ConfigId = config;
        editor->VersionId = s_version;
        editor->AppType = 1;
        // An empty list means that one configuration is edited. For a group the tests pass all its
        // members, the configuration in ConfigId included.
        editor->GroupIds = group;
        editor->show();
        return editor;
    }
    // Reads the body's table directly, bypassing the editor, so that tests see what was really
    // written. A missing row or a null comes out as an empty text.
    QString paramValue(int config, int param) const
    {
        return value(QStringLiteral("SELECT PARAMVALUE FROM &schema.CONFIGPARAM WHERE TERMINALCONFIGID = :C AND PARAMID = :P"),
                     {{QStringLiteral("C"), config}, {QStringLiteral("P"), param}})
            .toString();
    }
    // The session's group-edit marks of a configuration parameter.
    int marks(int param) const
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.X$TEMPGROUPPARAMEDIT WHERE PARAMID = :P "
                                    "AND IDTYPE = 'PARAM_CONFIG'"),
                     {{QStringLiteral("P"), param}})
            .toInt();
    }
    // Env keeps the window and the caller gets a plain pointer, valid until the next openList or
    // the end of the Env.
    TfmConfiguration *openList()
    {
        form.reset(CreateForm<TfmConfiguration>(nullptr, server.schema(), session.get(), QStringLiteral("1111111111")));
        form->show();
        return form.get();
    }

    std::unique_ptr<TfmConfiguration> form;
};

// Looks up by id and kind together, since an id alone does not say whether a module or a section
// is meant. The result is null when the tree has no such node, which changedOnlyView uses to see
// that a section is left out.
QTreeWidgetItem *nodeOf(TfmConfigBodyEdit *editor, int id, quint8 kind)
{
    return BodyTree::findNode(editor->tvTree, id, kind);
}

// Goes through the editor's own SelectNode, so a value still being typed is handled just as when
// the operator chooses another node.
void openSection(TfmConfigBodyEdit *editor, int section = 150)
{
    editor->SelectNode(nodeOf(editor, section, tikSection));
}

// With the template's parameters shown, a parameter can have two rows with the same tag;
// templateRow picks between them. Category rows are skipped. Null means that the parameter is not
// shown at the open level, so callers check the result or compare it with null.
InspectorRow *rowOf(TfmConfigBodyEdit *editor, int param, bool templateRow = false)
{
    Inspector *inspector = editor->dxinspArea;
    for (int i = 0; i < inspector->rowCount(); ++i) {
        InspectorRow *row = inspector->row(i);
        if (!row->isCategory() && row->tag() == param && editor->IsTemplateRow(row) == templateRow)
            return row;
    }
    return nullptr;
}

// Sets the value cell in one go, as a paste would, so the key filter is not involved. A missing
// row is recorded as a failure, but the check returns from this helper alone and the test goes on.
void type(TfmConfigBodyEdit *editor, int param, const QString &text)
{
    InspectorRow *row = rowOf(editor, param);
    QVERIFY(row);
    // A row and its tree item share the same index; column 1 holds the value, column 0 the
    // caption.
    editor->dxinspArea->topLevelItem(editor->dxinspArea->indexOf(row))->setText(1, text);
}

// Takes the background of the caption column, which is where the tests expect the edited and
// template colours.
QColor colourOf(TfmConfigBodyEdit *editor, const InspectorRow *row)
{
    return editor->dxinspArea->topLevelItem(editor->dxinspArea->indexOf(row))->background(0).color();
}

// The column Name, and per engine a row tagged OffTag with false and one tagged OnTag
// with true.
void addSwitchRows(const char *Name, const char *OffTag, const char *OnTag)
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>(Name);
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(OffTag))) << engine << false;
        QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(OnTag))) << engine << true;
    }
}

// Puts the keyboard focus on a widget of a shown editor, as a click would.
void focus(QWidget *widget)
{
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // first. The save button depends on this: with the inspector focused it navigates, with the
    // tree focused it saves.
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
}

} // namespace

class tst_ConfigBodyEdit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, so no layout or cache file passes from
    // one row to the next.
    void init() { m_programDir.init(); }
    void cleanup() { m_programDir.cleanup(); }

    void treeAndRows_data() { kivtest::addEngineRows(); }
    void treeAndRows();
    void textEdits_data();
    void textEdits();
    void enumValue_data() { kivtest::addEngineRows(); }
    void enumValue();
    void keyFilter_data();
    void keyFilter();
    void keysEndingTheValue_data();
    void keysEndingTheValue();
    void groupEdit_data() { kivtest::addEngineRows(); }
    void groupEdit();
    void groupMarksKeptInSession_data();
    void groupMarksKeptInSession();
    void pendingEditWrittenOnLeaving_data() { kivtest::addEngineRows(); }
    void pendingEditWrittenOnLeaving();
    void changedOnlyView_data();
    void changedOnlyView();
    void saveButtonNavigates_data() { kivtest::addEngineRows(); }
    void saveButtonNavigates();
    void saveAndCancel_data() { kivtest::addEngineRows(); }
    void saveAndCancel();
    void templateRows_data() { kivtest::addEngineRows(); }
    void templateRows();
    void flagClicks_data();
    void flagClicks();
    void switchAllThenSaveOrCancel_data();
    void switchAllThenSaveOrCancel();
    void flagWithoutEntry_data() { kivtest::addEngineRows(); }
    void flagWithoutEntry();
    void terminalGroupArray_data();
    void terminalGroupArray();
    void arrayAndTableRows_data();
    void arrayAndTableRows();
    void flagsDrawn_data() { kivtest::addEngineRows(); }
    void flagsDrawn();
    void bodyCommand_data() { kivtest::addEngineRows(); }
    void bodyCommand();
    void terminalSearch_data() { kivtest::addEngineRows(); }
    void terminalSearch();

private:
    ProgramFolder m_programDir;
};

// The application, its module and sections; a module offers its first section, a
// section its parameters and sub-sections, each caption with room for the load flag.
void tst_ConfigBodyEdit::treeAndRows()
{
    // Follows one configuration from the module the editor opens on down to its section, checking
    // the kinds of rows offered on the way.
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = env.openBody(env.create(500));
    // The test passed the configuration, version and application type; the template is what the
    // editor found out by itself.
    QCOMPARE(editor->TemplateId, 500);
    QCOMPARE(editor->tvTree->topLevelItem(0)->text(0), QStringLiteral("Касса Меридиан 1.01"));
    QCOMPARE(TTreeNode::ItemOf(editor->tvTree->currentItem())->Kind, quint8(tikModule));
    Inspector *inspector = editor->dxinspArea;
    // At module level there are just two rows: the way back and the first section.
    QCOMPARE(inspector->rowCount(), 2);
    QVERIFY(dynamic_cast<TConfBack *>(inspector->row(0)));
    QVERIFY(dynamic_cast<TConfSection *>(inspector->row(1)));
    QCOMPARE(editor->Controller->GetModule(), 140);
    // Activating a section row opens that section, as the three-part path then shows.
    inspector->activateRow(inspector->row(1));
    QCOMPARE(editor->lblPath->text(), QStringLiteral("Касса Меридиан 1.01\\Основной\\Связь"));
    // The row's class follows the parameter's type: an enumeration has a button, a number a text
    // field and a BOOL a check box.
    QVERIFY(dynamic_cast<TConfBtn *>(rowOf(editor.get(), 160)));
    QVERIFY(dynamic_cast<TConfText *>(rowOf(editor.get(), 170)));
    QVERIFY(dynamic_cast<TConfCheck *>(rowOf(editor.get(), 172)));
    // The three leading blanks are the room in which the load flag is drawn.
    QCOMPARE(rowOf(editor.get(), 164)->caption(), QStringLiteral("   Адрес сервера"));
    QCOMPARE(rowOf(editor.get(), 160)->text(), QStringLiteral("Модем"));
    // Sub-sections come after the parameters, so 151 is the last row.
    auto *sub = dynamic_cast<TConfSection *>(inspector->row(inspector->rowCount() - 1));
    QVERIFY(sub);
    QCOMPARE(sub->tag(), 151);
    // Opening and walking through the tree must not count as an edit.
    QVERIFY(!editor->Modified());
}

void tst_ConfigBodyEdit::textEdits_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // Parameter 170 starts at 7 and takes -5 to 50. So 42 is stored as typed, 150 becomes 50
        // and -9 becomes -5, the last two after a message.
        row("number in range") << 170 << QStringLiteral("42") << QString() << QStringLiteral("42") << QStringLiteral("42");
        row("above the maximum") << 170 << QStringLiteral("150")
                                 << QStringLiteral("Значение 150 больше максимального допустимого.\r\n"
                                                   "Будет сохранено максимальное допустимое значение.")
                                 << QStringLiteral("50") << QStringLiteral("50");
        row("below the minimum") << 170 << QStringLiteral("-9") << QStringLiteral("меньше минимального допустимого.")
                                 << QStringLiteral("-5") << QStringLiteral("-5");
        // The limit of 1000 belongs to the parameter itself: 5000 would still fit a UINT16 and is
        // cut to 1000.
        row("unsigned above the maximum") << 174 << QStringLiteral("5000") << QStringLiteral("больше максимального")
                                          << QStringLiteral("1000") << QStringLiteral("1000");
        // Text that is no number is refused, not corrected: the database keeps the default 7 while
        // the row goes on showing "4a" for the operator to fix.
        row("pasted letter") << 170 << QStringLiteral("4a") << QStringLiteral("4a не является корректным числом!")
                             << QStringLiteral("7") << QStringLiteral("4a");
        // Two hexadecimal digits make a byte, so three of them cannot be stored; the default AA
        // stays.
        row("binary of odd length") << 171 << QStringLiteral("ABC")
                                    << QStringLiteral("Длина бинарного значения \"ABC\" не кратна 2!") << QStringLiteral("AA")
                                    << QStringLiteral("ABC");
        row("binary") << 171 << QStringLiteral("ABCD") << QString() << QStringLiteral("ABCD") << QStringLiteral("ABCD");
        row("text") << 164 << QStringLiteral("10.1.1.1") << QString() << QStringLiteral("10.1.1.1") << QStringLiteral("10.1.1.1");
    }
}

// A typed value is checked by its type and limits before it is written; a refused one
// writes nothing and the row keeps what was typed.
void tst_ConfigBodyEdit::textEdits()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    auto editor = env.openBody(config);
    openSection(editor.get());
    const QString before = env.paramValue(config, param);
    // The answer has to be scripted before typing, because the message opens while the value is
    // being set.
    if (!message.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    type(editor.get(), param, typed);
    // Nothing left over means that the expected message really appeared.
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.paramValue(config, param), stored);
    QCOMPARE(rowOf(editor.get(), param)->text(), shown);
    // The editor counts as modified exactly when the stored value moved: 150 stored as 50 differs
    // from 7, whereas the refused "4a" leaves 7 in place.
    QCOMPARE(editor->Modified(), stored != before);
}

// An enumeration row opens the value picker on its item; the chosen item's index is
// what is written.
void tst_ConfigBodyEdit::enumValue()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    auto editor = env.openBody(config);
    openSection(editor.get());
    InspectorRow *kind = rowOf(editor.get(), 160);
    QString openedOn;
    // The script is set up before the button is pressed, since the picker runs inside that call. A
    // dialog of another class is rejected, and the comparisons below then fail.
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TfmSelectItemVal *>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        // Read before the list is moved, so it tells which item the picker opened on.
        openedOn = picker->qList->value(QStringLiteral("ITEMNAME")).toString();
        if (!picker->qList->locate(QStringLiteral("ITEMNAME"), QStringLiteral("Ethernet")))
            return int(QDialog::Rejected);
        picker->OkBtn->click();
        return dialog->result();
    });
    editor->dxinspArea->pressButton(kind);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(openedOn, QStringLiteral("Модем"));
    // The row shows the item's name while the database holds its index, here 1 for Ethernet.
    QCOMPARE(kind->text(), QStringLiteral("Ethernet"));
    QCOMPARE(env.paramValue(config, 160), QStringLiteral("1"));
    QVERIFY(editor->Modified());
}

void tst_ConfigBodyEdit::keyFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // The same four keys meet three types. Signed 170 drops the letter and keeps the minus,
        // unsigned 174 drops both, and the text parameter 164 keeps everything.
        row("signed: digits and minus") << 170 << QStringLiteral("-4x2") << QStringLiteral("-42");
        row("unsigned: digits only") << 174 << QStringLiteral("-4x2") << QStringLiteral("42");
        row("text: anything") << 164 << QStringLiteral("-4x2") << QStringLiteral("-4x2");
    }
}

// A letter typed into a number row never arrives.
void tst_ConfigBodyEdit::keyFilter()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(QString, keys);
    QFETCH(QString, kept);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = env.openBody(env.create(500));
    openSection(editor.get());
    Inspector *inspector = editor->dxinspArea;
    QTreeWidgetItem *item = inspector->topLevelItem(inspector->indexOf(rowOf(editor.get(), param)));
    inspector->setCurrentItem(item, 1);
    // Opens the cell's inline editor, which is the plain text box looked up next.
    inspector->editItem(item, 1);
    auto *box = inspector->findChild<QPlainTextEdit *>();
    QVERIFY(box);
    // The box opens with the current value, which would otherwise stand among the typed keys.
    box->clear();
    // Sends the text as single key presses, which is what the filter works on; setting the text at
    // once would pass it by.
    QTest::keyClicks(box, keys);
    QCOMPARE(box->toPlainText(), kept);
}

void tst_ConfigBodyEdit::keysEndingTheValue_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("unsigned, Enter") << 162 << QStringLiteral("57600") << int(Qt::Key_Return) << QStringLiteral("57600");
        // The keypad's Enter has a key code of its own in Qt, so it needs its own row to show that
        // it ends the value as well.
        row("unsigned, keypad Enter") << 162 << QStringLiteral("57600") << int(Qt::Key_Enter) << QStringLiteral("57600");
        row("signed, Tab") << 170 << QStringLiteral("-4") << int(Qt::Key_Tab) << QStringLiteral("-4");
        row("text, Tab") << 164 << QStringLiteral("10.1.1.9") << int(Qt::Key_Tab) << QStringLiteral("10.1.1.9");
    }
}

// The operator opens a value with F2, types and ends with Enter or Tab: the key confirms
// the value and is no part of it; the configuration stores the number as typed. Tab
// moves on to the next row, Enter stays on the row.
void tst_ConfigBodyEdit::keysEndingTheValue()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, stored);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    auto editor = env.openBody(config);
    openSection(editor.get());
    Inspector *inspector = editor->dxinspArea;
    InspectorRow *row = rowOf(editor.get(), param);
    QVERIFY(row);
    // F2 is sent to the inspector as a key press, so the inspector needs the focus as it would
    // have under the operator's hands.
    focus(inspector);
    inspector->setCurrentItem(inspector->topLevelItem(inspector->indexOf(row)), 0);
    QTest::keyClick(inspector, Qt::Key_F2);
    auto *box = inspector->findChild<QPlainTextEdit *>();
    QVERIFY2(box && box->isVisible(), "F2 opens the value");
    // The old value is selected so that the typed one replaces it and is not added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key(key));
    // The inline editor may be hidden at once and deleted later by the event loop, so the test
    // waits until it is either gone or invisible.
    QTRY_VERIFY(!inspector->findChild<QPlainTextEdit *>() || !inspector->findChild<QPlainTextEdit *>()->isVisible());
    // Compared with the plain typed text, so a line break or tab that had slipped into the value
    // would fail here.
    QCOMPARE(env.paramValue(config, param), stored);
    QCOMPARE(row->text(), stored);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->Modified());
    // Tab has moved on to the next row, so the check of a second Enter below does not apply.
    if (key == Qt::Key_Tab) {
        QCOMPARE(inspector->indexOf(inspector->focusedRow()), inspector->indexOf(row) + 1);
        return;
    }
    // Enter leaves the operator on the row: a second Enter neither goes up a level nor
    // saves without the operator's OK.
    QCOMPARE(inspector->indexOf(inspector->focusedRow()), inspector->indexOf(row));
    const QString path = editor->lblPath->text();
    // The second press goes to whatever widget now has the focus, as a real key would. The path,
    // the row and the stored value must all stay as they were, with the edit still unsaved.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(editor->lblPath->text(), path);
    QCOMPARE(inspector->indexOf(inspector->focusedRow()), inspector->indexOf(row));
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->Saved);
    QVERIFY(editor->Modified());
    QCOMPARE(env.paramValue(config, param), stored);
}

// A group of three: one change reaches all three, the section's path turns light green,
// untouched parameters show their defaults and touched ones their value.
void tst_ConfigBodyEdit::groupEdit()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QList<qint32> group{env.create(500), env.create(500), env.create(500)};
    // All three configurations store 21 for parameter 170, which differs from its default 7. The
    // row showing 7 further down thus proves that a group displays the default of an untouched
    // parameter and not a stored value.
    for (int config : group)
        env.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = '21' WHERE PARAMID = 170 AND TERMINALCONFIGID = %1")
                     .arg(config));
    auto editor = env.openBody(group.first(), group);
    openSection(editor.get());
    QCOMPARE(rowOf(editor.get(), 170)->text(), QStringLiteral("7"));
    type(editor.get(), 164, QStringLiteral("10.9.9.9"));
    for (int config : group)
        QCOMPARE(env.paramValue(config, 164), QStringLiteral("10.9.9.9"));
    // Walks from the section up to the root: the section, its module and the application must all
    // carry the mark.
    for (QTreeWidgetItem *node = nodeOf(editor.get(), 150, tikSection); node; node = node->parent())
        QCOMPARE(TTreeNode::ItemOf(node)->Changed, quint8(1));
    // Leaving the section and coming back fills the rows anew, so the value and colour checked
    // next do not come from the typing itself.
    editor->SelectNode(nodeOf(editor.get(), 140, tikModule));
    openSection(editor.get());
    QCOMPARE(rowOf(editor.get(), 164)->text(), QStringLiteral("10.9.9.9"));
    QCOMPARE(colourOf(editor.get(), rowOf(editor.get(), 164)), s_edited);
    QCOMPARE(rowOf(editor.get(), 170)->text(), QStringLiteral("7"));
    QVERIFY(colourOf(editor.get(), rowOf(editor.get(), 170)) != s_edited);
    // In a group the command for showing the template's parameters is hidden.
    QVERIFY(!editor->acViewTemplParams->isVisible());
}

void tst_ConfigBodyEdit::groupMarksKeptInSession_data()
{
    addSwitchRows("group", "one configuration", "group");
}

// A group edit marks its parameter once in the session, where an editor opened later
// reads it: the value shows on light green. An edit of one configuration marks
// nothing. The later editor's Cancel keeps what the first wrote; the first's Cancel
// takes the mark back with the value.
void tst_ConfigBodyEdit::groupMarksKeptInSession()
{
    QFETCH(QString, engine);
    QFETCH(bool, group);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QList<qint32> configs{env.create(500), env.create(500)};
    // Cancel rolls the session back to the last commit, so the configurations themselves have to
    // be committed first.
    env.session->commit();
    const QList<qint32> ids = group ? configs : QList<qint32>{};
    auto first = env.openBody(configs.first(), ids);
    openSection(first.get());
    type(first.get(), 164, QStringLiteral("10.9.9.9"));
    // The second edit of the same parameter must reuse the mark of the first: in a group the count
    // is 1 and not 2.
    type(first.get(), 164, QStringLiteral("10.8.8.8"));
    QCOMPARE(env.marks(164), group ? 1 : 0);
    // The second editor works on the same session, so it sees the first one's uncommitted value
    // and marks.
    auto again = env.openBody(configs.first(), ids);
    openSection(again.get());
    InspectorRow *row = rowOf(again.get(), 164);
    QVERIFY(row);
    QCOMPARE(row->text(), QStringLiteral("10.8.8.8"));
    // Both cases show the new value; the light green comes from the mark and so appears just for
    // the group.
    QCOMPARE(colourOf(again.get(), row) == s_edited, group);
    // This editor wrote nothing, so its Cancel must leave the other's value and mark in place.
    again->reject();
    QCOMPARE(env.marks(164), group ? 1 : 0);
    QCOMPARE(env.paramValue(configs.first(), 164), QStringLiteral("10.8.8.8"));
    // The first editor made the edits, so its Cancel takes back the value together with the mark.
    first->reject();
    QCOMPARE(env.marks(164), 0);
    QVERIFY(env.paramValue(configs.first(), 164) != QStringLiteral("10.8.8.8"));
}

// A value still in the row's editor is written when another node is chosen, and in a
// group it marks the node it was typed on.
void tst_ConfigBodyEdit::pendingEditWrittenOnLeaving()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QList<qint32> group{env.create(500), env.create(500)};
    auto editor = env.openBody(group.first(), group);
    openSection(editor.get(), 151);
    Inspector *inspector = editor->dxinspArea;
    QTreeWidgetItem *item = inspector->topLevelItem(inspector->indexOf(rowOf(editor.get(), 173)));
    inspector->setCurrentItem(item, 1);
    inspector->editItem(item, 1);
    auto *box = inspector->findChild<QPlainTextEdit *>();
    QVERIFY(box);
    // Puts the text in the open box without confirming it; nothing has been written at this point.
    box->setPlainText(QStringLiteral("typed"));
    // Choosing another node has to write the open value before the rows it belongs to are
    // replaced.
    openSection(editor.get(), 150);
    for (int config : group)
        QCOMPARE(env.paramValue(config, 173), QStringLiteral("typed"));
    // The mark has to land on 151, where the value was typed, although 150 is the current node by
    // the time the write is over.
    QCOMPARE(TTreeNode::ItemOf(nodeOf(editor.get(), 151, tikSection))->Changed, quint8(1));
}

void tst_ConfigBodyEdit::changedOnlyView_data()
{
    addSwitchRows("changed", "nothing changed", "one value changed");
}

// Only changed parameters show; without any, the full tree comes back with a message.
void tst_ConfigBodyEdit::changedOnlyView()
{
    QFETCH(QString, engine);
    QFETCH(bool, changed);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    // The difference is written straight to the table before the editor opens, so it does not
    // depend on the editor's own edit marks.
    if (changed)
        env.exec(QStringLiteral("UPDATE &schema.CONFIGPARAM SET PARAMVALUE = '10.7.7.7' WHERE PARAMID = 164 "
                                "AND TERMINALCONFIGID = %1")
                     .arg(config));
    auto editor = env.openBody(config);
    // The message is scripted just for the case without changes; the check that none is left over
    // proves it came.
    if (!changed)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Изменения в параметрах отсутствуют"));
    editor->acViewUpdateParams->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Without changes the command releases itself, since the full tree is what is shown.
    QCOMPARE(editor->acViewUpdateParams->isChecked(), changed);
    // The sub-section holds no change, so only the changed view leaves it out.
    QCOMPARE(nodeOf(editor.get(), 151, tikSection) != nullptr, !changed);
    openSection(editor.get());
    // Parameter 164 is there either way, as the one change or as part of the full tree. Parameter
    // 170 tells the two views apart.
    QCOMPARE(rowOf(editor.get(), 164) != nullptr, true);
    QCOMPARE(rowOf(editor.get(), 170) != nullptr, !changed);
}

// Pressed while the inspector has the focus, the save button opens the focused level.
void tst_ConfigBodyEdit::saveButtonNavigates()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = env.openBody(env.create(500));
    Inspector *inspector = editor->dxinspArea;
    focus(inspector);
    // Row 1 is the module's first section; row 0 is the way back.
    inspector->setFocusedRow(inspector->row(1));
    // There is no edit to save here, so the button is enabled by hand to make the click count.
    editor->OkBtn->setEnabled(true);
    editor->OkBtn->click();
    // The click moved the tree to section 150 and saved nothing.
    QCOMPARE(TTreeNode::ItemOf(editor->tvTree->currentItem())->Id, 150);
    QVERIFY(!editor->Saved);
    QVERIFY(editor->isVisible());
}

// The save commits and keeps the editor open; Cancel undoes only what came after it,
// and the editor still reports the earlier save.
void tst_ConfigBodyEdit::saveAndCancel()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    // Without this commit the Cancel at the end would roll back the new configuration along with
    // the edits.
    env.session->commit();
    auto editor = env.openBody(config);
    openSection(editor.get());
    type(editor.get(), 164, QStringLiteral("first"));
    QVERIFY(editor->Modified());
    // The focus has to leave the inspector, or the save button would open the focused level and
    // not save.
    focus(editor->tvTree);
    editor->OkBtn->click();
    QVERIFY(editor->Saved);
    QVERIFY(!editor->Modified());
    QVERIFY(editor->isVisible());
    InspectorRow *check = rowOf(editor.get(), 172);
    // Ticking the box writes at once, as the next line shows; the value is in the session's
    // transaction and not yet committed.
    editor->dxinspArea->topLevelItem(editor->dxinspArea->indexOf(check))->setCheckState(1, Qt::Checked);
    QCOMPARE(env.paramValue(config, 172), QStringLiteral("1"));
    type(editor.get(), 164, QStringLiteral("second"));
    editor->reject();
    QVERIFY(editor->Saved);
    // Cancel returns to the state of the save: "second" gives way to "first", and the check box
    // value, ticked after the save, is 0 again.
    QCOMPARE(env.paramValue(config, 164), QStringLiteral("first"));
    QCOMPARE(env.paramValue(config, 172), QStringLiteral("0"));
}

// With the template's parameters shown, a grey read-only block under its header comes
// first; its rows write nothing.
void tst_ConfigBodyEdit::templateRows()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = env.create(500);
    auto editor = env.openBody(config);
    editor->acViewTemplParams->setChecked(true);
    QVERIFY(editor->pnLegend->isVisibleTo(editor.get()));
    openSection(editor.get());
    Inspector *inspector = editor->dxinspArea;
    // Row 0 is the way back, so the template block's header follows as row 1.
    QVERIFY(dynamic_cast<TConfGroup *>(inspector->row(1)));
    InspectorRow *templ = rowOf(editor.get(), 164, true);
    QVERIFY(templ);
    QVERIFY(templ->isReadOnly());
    // The parameter appears twice, and the template's row has to come before the configuration's
    // own.
    QVERIFY(inspector->indexOf(templ) < inspector->indexOf(rowOf(editor.get(), 164)));
    QCOMPARE(colourOf(editor.get(), templ), QColor(0x80, 0x80, 0x80));
    // The operator cannot edit a read-only row, so the test changes its text and reports the edit
    // by hand. Even then nothing may reach the configuration, which keeps 10.0.0.1.
    templ->setText(QStringLiteral("10.5.5.5"));
    inspector->onEdited(templ);
    QCOMPARE(env.paramValue(config, 164), QStringLiteral("10.0.0.1"));
    QVERIFY(!editor->Modified());
}

void tst_ConfigBodyEdit::flagClicks_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("nested");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("asks");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // These rows probe the edges of the flag area: 1 and 16 still belong to it, 0 and 17 do
        // not.
        row("top level at 16") << false << 16 << false << true;
        row("top level at 1") << false << 1 << false << true;
        row("top level at 17") << false << 17 << false << false;
        row("top level at 0") << false << 0 << false << false;
        // The position lies well inside the area, so it is the button alone that makes the press
        // pass by.
        row("right button") << false << 5 << true << false;
        // In a nested row the area is shifted by 6: 1 to 16 becomes 7 to 22, and 6 lies just
        // outside.
        row("nested at 7") << true << 7 << false << true;
        row("nested at 22") << true << 22 << false << true;
        row("nested at 6") << true << 6 << false << false;
    }
}

// Only a press inside a row's flag area asks about the pool; a cancelled dialog changes
// nothing.
void tst_ConfigBodyEdit::flagClicks()
{
    QFETCH(QString, engine);
    QFETCH(bool, nested);
    QFETCH(int, x);
    QFETCH(bool, right);
    QFETCH(bool, asks);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = env.openBody(100);
    editor->acViewTemplParams->setChecked(true);
    openSection(editor.get());
    // For the nested case the row is taken from the template block, which sits one level below its
    // header.
    InspectorRow *row = rowOf(editor.get(), 162, nested);
    QVERIFY(row);
    QVERIFY(editor->Controller->IsOn(162));
    // Scripted for each row, including those that must not ask. There the unused answer stays
    // behind, which is why one is expected to remain.
    env.dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); });
    // MouseDown tells whether the press was taken as a click on the flag.
    QCOMPARE(editor->Controller->MouseDown(row, x, right ? Qt::RightButton : Qt::LeftButton), asks);
    QCOMPARE(env.dialogs.remaining(), asks ? 0 : 1);
    // The dialog was rejected, so neither the flags nor the editor may count as changed.
    QVERIFY(!editor->Controller->Dirty());
    QVERIFY(!editor->Modified());
    QVERIFY(editor->Controller->IsOn(162));
}

void tst_ConfigBodyEdit::switchAllThenSaveOrCancel_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("counts"); // the pool counts the save tells
    QTest::addColumn<int>("stored");     // parameters stored as sent
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // The fourth stored flag is parameter 164's, which the test switches off beforehand.
        // Everything on gives 4, everything off gives 0, and a Cancel leaves the 3 that were on.
        row("all on, saved") << true << true << QStringLiteral("Всего пулов: 1\r\nБудет выгружено: 1") << 4;
        row("all off, saved") << false << true << QStringLiteral("Всего пулов: 1\r\nБудет выгружено: 0") << 0;
        row("all off, cancelled") << false << false << QString() << 3;
    }
}

// Switching every flag enables the save, which stores the flags and tells the pool
// counts; Cancel leaves the stored flags as they were (parameter 164 off, the rest on:
// two parameters and the terminal-group array).
void tst_ConfigBodyEdit::switchAllThenSaveOrCancel()
{
    QFETCH(QString, engine);
    QFETCH(bool, on);
    QFETCH(bool, save);
    QFETCH(QString, counts);
    QFETCH(int, stored);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.exec(QStringLiteral("UPDATE &schema.PARAM_LOAD_SETTINGS SET NEED_TO_LOAD = 0 WHERE TERMINAL_CONFIG_ID = 100 "
                            "AND PARAMETER_ID = 164"));
    // Cancel rolls the whole session back.
    env.session->commit();
    auto editor = env.openBody(100);
    openSection(editor.get());
    QVERIFY(!editor->Controller->IsOn(164));
    (on ? editor->acSwitchONAll : editor->acSwitchOFFAll)->trigger();
    // Flags count as an edit of their own although no parameter value was written, so the save is
    // on offer.
    QVERIFY(editor->Modified());
    QCOMPARE(editor->Controller->IsOn(164), on);
    QCOMPARE(editor->Controller->IsOn(162), on);
    if (save) {
        // The save reports the pool counts in a message, so its answer is scripted first; the
        // Cancel branch expects none.
        env.dialogs.answerMessage(win::DialogAnswer::Ok, counts);
        focus(editor->tvTree);
        editor->OkBtn->click();
    } else {
        editor->reject();
    }
    QCOMPARE(env.dialogs.remaining(), 0);
    // Saving and cancelling both leave the controller without pending flags.
    QVERIFY(!editor->Controller->Dirty());
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.PARAM_LOAD_SETTINGS WHERE TERMINAL_CONFIG_ID = 100 "
                                      "AND NEED_TO_LOAD = 1"))
                 .toInt(),
             stored);
}

// A parameter the section's flags do not list is drawn off, and its flag asks to switch
// its pool on.
void tst_ConfigBodyEdit::flagWithoutEntry()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The entry is removed altogether, unlike a stored 0, so the editor has to treat a missing
    // flag as off.
    env.exec(QStringLiteral("DELETE FROM &schema.PARAM_LOAD_SETTINGS WHERE TERMINAL_CONFIG_ID = 100 AND PARAMETER_ID = 164"));
    auto editor = env.openBody(100);
    openSection(editor.get());
    QVERIFY(!editor->Controller->IsOn(164));
    QString title;
    env.dialogs.runDialog([&title](QDialog *dialog) {
        title = dialog->windowTitle();
        return int(QDialog::Rejected);
    });
    // FlagLeft is the left edge of the flag area, where a press still counts.
    QVERIFY(editor->Controller->MouseDown(rowOf(editor.get(), 164), TdmParamLoadController::FlagLeft, Qt::LeftButton));
    // The title shows that the dialog offers to switch the parameters on; for a flag taken as on
    // it would have to offer the opposite.
    QCOMPARE(title, QStringLiteral("Включение параметров"));
}

void tst_ConfigBodyEdit::terminalGroupArray_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("valueFirst");
    QTest::addColumn<bool>("saveBetween");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("array alone") << false << false;
        row("after a value") << true << false;
        row("after a saved value") << true << true;
    }
}

// The terminal-group array's editor changes one terminal's values: that terminal is
// recorded; the edit counts as the only one unless a value was written before it since
// the last save (a save marks what its own edits outdated).
void tst_ConfigBodyEdit::terminalGroupArray()
{
    QFETCH(QString, engine);
    QFETCH(bool, valueFirst);
    QFETCH(bool, saveBetween);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Puts array 900 into section 150 as a parameter of its own, so that it gets a row that can be
    // opened.
    env.exec(QStringLiteral("INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, INARRAY, "
                            "PARAMORDER) VALUES (900, 140, 900, 'A', 150, 'Группы', 0, 9)"));
    env.exec(QStringLiteral("INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, TYPENAME, TEMPL, HIDE) "
                            "VALUES (900, 900, 'test-900', 7, 'ARRAY', 1, 0)"));
    env.exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (900, 111, 900)"));
    // This link makes 900 the version's terminal-group array; without it the row would be an
    // ordinary array, as in arrayAndTableRows.
    env.exec(QStringLiteral("UPDATE &schema.APPLICATIONVERSION SET CONVARRAYID = 900 WHERE APPLICATIONVERSIONID = 111"));
    const QString cell = QStringLiteral(
        "INSERT INTO &schema.CONFIGARRAYROW (TERMINALCONFIGID, ARRAYPARAMID, TERMINALID, ROWNUMBER, CELLSEQ, TYPIFICATIONCLASS, "
        "PARAMID, PARAMID_CONFIG, CELLVALUE) VALUES (100, 900, %1, 1, 1, 'PARAM', 901, 1, '%2')");
    // The common cell holds 866, while terminal 10002 has a value of its own, 1251, in the same
    // place.
    env.exec(cell.arg(QStringLiteral("NULL"), QStringLiteral("866")));
    env.exec(cell.arg(QStringLiteral("10002"), QStringLiteral("1251")));
    auto editor = env.openBody(100);
    openSection(editor.get());
    if (valueFirst)
        type(editor.get(), 164, QStringLiteral("10.2.2.2"));
    // Saving in between commits the first value, so the array edit that follows starts from a
    // clean state.
    if (saveBetween) {
        focus(editor->tvTree);
        editor->OkBtn->click();
        QVERIFY(!editor->Modified());
    }
    InspectorRow *array = rowOf(editor.get(), 900);
    QVERIFY(dynamic_cast<TConfArray *>(array));
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *arrayEditor = qobject_cast<TfmArray *>(dialog);
        if (!arrayEditor)
            return int(QDialog::Rejected);
        caption = arrayEditor->windowTitle();
        // Stands in for the operator's work. The change happens while the dialog is open, so a
        // comparison of the array before and after it finds terminal 10002.
        env.exec(QStringLiteral("UPDATE &schema.CONFIGARRAYROW SET CELLVALUE = '437' WHERE TERMINALID = 10002"));
        // Saved is set only if the editor was opened as expected: configuration mode, terminal
        // column 3, configuration 100. Otherwise the edit would not count and Modified would fail
        // below.
        arrayEditor->Saved = arrayEditor->ConfigMode && arrayEditor->TerminalColumn == 3 && arrayEditor->ConfigId == 100;
        return int(QDialog::Accepted);
    });
    editor->dxinspArea->pressButton(array);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Таблица\"Группы\""));
    QVERIFY(editor->Modified());
    // Alone, the array is the one change. After an unsaved value it is not, and after a saved
    // value it is again, since that save has dealt with the value.
    QCOMPARE(editor->OnlyArrayChanged, !valueFirst || saveBetween);
    // The common cell was left alone, so 10001 is not listed.
    QCOMPARE(editor->ChangedTerminals, QList<qint32>{10002});
    // A plain value concerns all the configuration's terminals, so it ends the array-only state.
    type(editor.get(), 164, QStringLiteral("10.3.3.3"));
    QVERIFY(!editor->OnlyArrayChanged);
}

void tst_ConfigBodyEdit::arrayAndTableRows_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("opens");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        // Of the five rows just the variable-length array in a group is refused. The fixed array,
        // with its three elements, and the table may be edited for a group.
        row("variable-length array") << 910 << false << true;
        row("variable-length array in a group") << 910 << true << false;
        row("fixed array in a group") << 911 << true << true;
        row("table") << 912 << false << true;
        row("table in a group") << 912 << true << true;
    }
}

// Array and table rows open their editors in configuration mode, except a
// variable-length array in a group; a saved edit changes every terminal's document (it
// is no terminal-group edit), and a group marks the row.
void tst_ConfigBodyEdit::arrayAndTableRows()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(bool, group);
    QFETCH(bool, opens);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString add = QStringLiteral(
        "INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, INARRAY, PARAMORDER) "
        "VALUES (%1, 140, %1, '%2', 150, 'A%1', 0, 9)");
    // The element count goes in unquoted, so the text NULL makes 910 an array of variable length,
    // while 911 has 3 elements. Kind 'T' makes 912 a table.
    for (const auto &[id, kind, count] : {std::tuple{910, "A", "NULL"}, std::tuple{911, "A", "3"}, std::tuple{912, "T", "NULL"}}) {
        env.exec(add.arg(id).arg(QLatin1String(kind)));
        env.exec(QStringLiteral("INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, TYPENAME, ELEMENTQNT, TEMPL, HIDE) "
                                "VALUES (%1, %1, 'test-%1', 7, 'ARRAY', %2, 1, 0)")
                     .arg(id)
                     .arg(QLatin1String(count)));
        env.exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (%1, 111, %1)").arg(id));
    }
    const int config = env.create(500);
    // The group consists of the opened configuration and a second one; an empty list edits the
    // first alone.
    auto editor = env.openBody(config, group ? QList<qint32>{config, env.create(500)} : QList<qint32>{});
    openSection(editor.get());
    InspectorRow *row = rowOf(editor.get(), param);
    QVERIFY(row);
    QCOMPARE(row->text(), QStringLiteral("<ТАБЛИЦА>"));
    if (opens) {
        env.dialogs.runDialog([&](QDialog *dialog) {
            auto *cells = qobject_cast<TCellEditorForm *>(dialog);
            // An editor opened for another parameter, outside configuration mode or read-only is
            // rejected without Saved, and the Modified check below fails.
            if (!cells || cells->ParamId != param || !cells->ConfigMode || cells->ReadOnly)
                return int(QDialog::Rejected);
            // Sets Saved only if the class fits: 912 must come as the table editor, 910 and 911
            // must not.
            cells->Saved = (qobject_cast<TfmTable *>(dialog) != nullptr) == (param == 912);
            return int(QDialog::Accepted);
        });
    } else {
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Групповое редактирование таблиц переменной длины запрещено!"));
    }
    editor->dxinspArea->activateRow(row);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(editor->Modified(), opens);
    // These arrays are not the version's terminal-group array, so the edit is never taken for one
    // that concerns single terminals.
    QVERIFY(!editor->OnlyArrayChanged);
    // The colour and the session's mark go together: both need an edit that was made and a group.
    QCOMPARE(colourOf(editor.get(), row) == s_edited, opens && group);
    QCOMPARE(env.marks(param), opens && group ? 1 : 0);
}

// A flag shows whether its parameter is sent: a filled disc in front of the caption.
void tst_ConfigBodyEdit::flagsDrawn()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Parameter 164 is switched off and 162 stays on, so one picture holds both kinds of flag.
    env.exec(QStringLiteral("UPDATE &schema.PARAM_LOAD_SETTINGS SET NEED_TO_LOAD = 0 WHERE TERMINAL_CONFIG_ID = 100 "
                            "AND PARAMETER_ID = 164"));
    auto editor = env.openBody(100);
    // A fixed size keeps the sampled rows inside the grabbed picture.
    editor->resize(800, 600);
    openSection(editor.get());
    Inspector *inspector = editor->dxinspArea;
    const QImage image = inspector->viewport()->grab().toImage();
    const auto centre = [&](int param) {
        // The item's rectangle is in viewport coordinates, and the picture is of the viewport, so
        // the two can be used together without conversion.
        const QRect rect = inspector->visualItemRect(inspector->topLevelItem(inspector->indexOf(rowOf(editor.get(), param))));
        // The sampled point is the middle of the flag: half its size in from its left edge, and
        // likewise down from one pixel below the row's top.
        return image.pixelColor(rect.left() + TdmParamLoadController::FlagLeft + TdmParamLoadController::FlagSize / 2,
                                rect.top() + 1 + TdmParamLoadController::FlagSize / 2);
    };
    QCOMPARE(centre(162), QColor(0, 192, 0));
    QVERIFY(centre(164) != QColor(0, 192, 0));
}

// The body command refuses marked configurations of two versions; a save in its editor
// marks the configuration's current cached documents stale and commits the marks with
// the edit.
void tst_ConfigBodyEdit::bodyCommand()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Both terminals start as current, so a mark left by the save shows as a step from 1 to 2.
    env.exec(QStringLiteral("UPDATE &schema.TERMINALGROUP SET CACHESTATE = 1 WHERE TERMINALCONFIGID = 100"));
    env.session->commit();
    TfmConfiguration *form = env.openList();
    // Configuration 100 belongs to version 111 and 500 to version 110, so together they must be
    // refused.
    for (int id : {100, 500}) {
        QVERIFY(form->LocateConfig(id));
        form->pdbgConfig->AddMark();
    }
    // The marks were set in code, so the commands' states are refreshed by hand.
    form->UpdateActionStates();
    // The command stays enabled for mixed versions; the refusal comes as a message when it is
    // triggered.
    QVERIFY(form->acEditBody->isEnabled());
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("должны принадлежать одной версии приложения"));
    form->acEditBody->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);

    // Without marks the command works on the current row, here 100, and opens the editor with an
    // empty group.
    form->pdbgConfig->ClearMark();
    QVERIFY(form->LocateConfig(100));
    form->UpdateActionStates();
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TfmConfigBodyEdit *>(dialog);
        if (!editor || editor->ConfigId != 100 || !editor->GroupIds.isEmpty())
            return int(QDialog::Rejected);
        caption = editor->windowTitle();
        editor->show();
        openSection(editor);
        type(editor, 164, QStringLiteral("edited"));
        // With the focus in the inspector the button would navigate, so the tree gets it before
        // the save.
        focus(editor->tvTree);
        editor->OkBtn->click();
        // What the operator does next in the editor is undone; the save stays.
        type(editor, 164, QStringLiteral("dropped"));
        // The editor ends with a rejection although it has saved. The window must go by what was
        // saved and not by the dialog's result.
        editor->reject();
        return int(QDialog::Rejected);
    });
    form->acEditBody->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Конфигурация № 100 (Шаблон \"Меридиан стандарт\")"));
    // A later Cancel elsewhere in the window rolls back nothing of the save: the marks went
    // with the edit, as another session (the load server's) sees.
    env.session->rollback();
    // A second connection sees committed data only, so the marks it finds cannot be pending in the
    // window's own session.
    auto other = env.server.connectAdmin();
    db::Query q(other.get());
    q.setSql(QStringLiteral("SELECT TERMINALID, CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                            "ORDER BY TERMINALID"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    q.open();
    QStringList states;
    for (q.first(); !q.isEof(); q.next())
        states << q.field(0)->value().toString() + QLatin1Char(':') + q.field(1)->value().toString();
    // Each entry is terminal and state: both went from 1 to 2, including 10002, because a plain
    // value concerns them all.
    QCOMPARE(states, (QStringList{QStringLiteral("10001:2"), QStringLiteral("10002:2")}));
    QCOMPARE(env.paramValue(100, 164), QStringLiteral("edited"));
}

// Any terminal may be looked for; its configurations stay listed while the button is
// down, and a terminal without any releases it with a message.
void tst_ConfigBodyEdit::terminalSearch()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Finds the smallest terminal that belongs to no configuration. If there were none, the query
    // would give null and so 0, and the check below would stop the test.
    const int lonely = env.value(QStringLiteral("SELECT MIN(TERMINALID) FROM &schema.V_TERMINAL WHERE TERMINALID NOT IN "
                                                "(SELECT TERMINALID FROM &schema.TERMINALGROUP)"))
                           .toInt();
    QVERIFY(lonely > 0);
    TfmConfiguration *form = env.openList();
    const int all = form->OraQuery1->recordCount();
    // Scripts the terminal picker for the next search. The number is captured by value, because
    // the inner function runs after choose has returned.
    const auto choose = [&env](int terminal) {
        env.dialogs.runDialog([terminal](QDialog *dialog) {
            auto *picker = qobject_cast<TfmSelectTerminal *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            picker->show();
            if (!picker->qList->locate(QStringLiteral("TERMINALID"), terminal))
                return int(QDialog::Rejected);
            picker->OkBtn->click();
            return picker->result();
        });
    };
    // Terminal 10001 belongs to configuration 100 alone, so the list shrinks to that one row.
    choose(10001);
    form->acSearch->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(form->acSearch->isChecked());
    QCOMPARE(form->OraQuery1->recordCount(), 1);
    QCOMPARE(form->CurrentConfigId(), 100);
    // The second trigger releases the button and brings back the full list. No answer is scripted
    // here, as releasing must not ask anything.
    form->acSearch->trigger();
    QVERIFY(!form->acSearch->isChecked());
    QCOMPARE(form->OraQuery1->recordCount(), all);

    choose(lonely);
    // Two dialogs are queued in the order they appear: the picker from choose, then the message
    // that nothing was found.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Конфигурации для терминала №%1 не найдено").arg(lonely));
    form->acSearch->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The search found nothing, so the button releases itself and the list is complete again.
    QVERIFY(!form->acSearch->isChecked());
    QCOMPARE(form->OraQuery1->recordCount(), all);
}

// These tests show widgets and so need a QApplication, which QTEST_MAIN creates when Qt Widgets is
// in use.
QTEST_MAIN(tst_ConfigBodyEdit)
#include "tst_configbodyedit.moc"

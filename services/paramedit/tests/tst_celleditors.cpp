// The array and table editor windows, driven offscreen on both engines over a small
// parameter model of their own, with scripted dialogs: which row commands an array
// offers, row operations and cell edits reaching the database, Cancel undoing exactly
// the editor's work, group edits written to every template and coloured, nested
// editors, and the table's write-on-OK.

#include "uArray.h"
#include "uTable.h"

#include "arrayrows.h"
#include "cellgrid.h"
#include "tablecells.h"

#include "formsenv.h"
#include "testserver.h"

#include "uOraQuery.h"
#include "uSelectItemVal.h"
#include "uSelectTerminal.h"
#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// The SQL in Env spells 601, 800, 840, 11 and 21 out as literals beside these constants. Changing
// a value here alone would leave the editors asking for ids the inserted rows do not have.
constexpr int Version = 601;
constexpr int List = 800;  // rubber, at most 5 rows: NAME (Str), COUNT (Int 0..100), FLAG (Bool), SUB (array)
constexpr int Sub = 804;   // rubber nested array: CODE (Str)
constexpr int Fixed = 810; // two rows of V (Int)
constexpr int Grid = 820;  // table: 2 rows of A (Str), B (Int 0..9) and C (nested table)
constexpr int Conv = 840;  // the version's conversion array: TERM (terminal list), MODE (enumeration)
constexpr int Config = 21; // a configuration of template 11
constexpr int Templ = 11;
constexpr int GroupTempl = 12;

// Each test builds its own Env, so its model starts fresh. The editors are created on the same
// session the helpers query through, which lets stored(), paramValue() and members() see changes
// that are not committed yet.
struct Env : FormsEnv
{
    // When the server is not ready the model is left out. Tests therefore run KIV_REQUIRE_SERVER
    // right after construction, before any helper touches a table.
    explicit Env(const QString &engine) : FormsEnv(engine)
    {
        if (!server.isReady())
            return;
        fillModel();
        for (int t : {Templ, GroupTempl}) {
            exec(QStringLiteral("INSERT INTO &schema.TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) "
                                "VALUES (%1, 'T%1', 601)").arg(t));
            // Odd ids get the text x and even ids get 1, which fits the grid: 821 and 823 are the
            // cells of column A, 822 and 824 those of column B. Both templates start with equal
            // values, so a write to just one of them shows up as a difference.
            for (int cell = 821; cell <= 824; ++cell)
                exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                                    "VALUES (%1, %2, '%3')").arg(t).arg(cell).arg(cell % 2 ? QStringLiteral("x") : QStringLiteral("1")));
            exec(QStringLiteral("INSERT INTO &schema.TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) "
                                "VALUES (%1, 831, 'deep')").arg(t));
        }
        // Committing here makes the model the state a later rollback returns to. Rows a test adds
        // afterwards need their own commit to survive one.
        session->commit();
    }

    // Replaces the schema macro and runs one statement. Callers paste values into the text with
    // arg(), so a value must not contain an apostrophe.
    void exec(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }

    // Adds a parameter with its type record and its entry in version 601. The type record's id is
    // the parameter id plus 1000, a rule head(), tableCells() and the MAXQNT update also use. A
    // typeId of 0 is written as NULL, as for arrays and tables. The extra text must hold exactly
    // four SQL values: for 802, "'0', 0, 100, NULL" gives record 1802 the default 0, the bounds 0
    // and 100 and no element count.
    void param(int id, const char *kind, const char *name, int typeId, const QString &extra = QStringLiteral("NULL, NULL, NULL, NULL"))
    {
        exec(QStringLiteral("INSERT INTO &schema.PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, PARAMNAME, PARAMDESC, INARRAY) "
                            "VALUES (%1, 510, %1, '%2', '%3', 'about %3', 0)").arg(id).arg(QLatin1String(kind), QLatin1String(name)));
        // TYPEIF: DEFVAL, MINVAL, MAXVAL, ELEMENTQNT (extra), MAXQNT follows from ELEMENTQNT's absence.
        exec(QStringLiteral("INSERT INTO &schema.TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL, MINVAL, MAXVAL, ELEMENTQNT, LENVAL) "
                            "VALUES (%1, %2, 's%2', %3, %4, 20)").arg(id + 1000).arg(id).arg(typeId ? QString::number(typeId) : QStringLiteral("NULL"), extra));
        exec(QStringLiteral("INSERT INTO &schema.PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (%1, 601, %2)").arg(id).arg(id + 1000));
    }
    // Makes child a column of array. The order is also the grid column, since grid column 0 holds
    // the row number, while Rows()->Cell() counts from 0 without that column: SUB has order 4,
    // grid column 4 and cell index 3.
    void head(int array, int child, int order)
    {
        exec(QStringLiteral("INSERT INTO &schema.ARRAYHEAD (TYPEIFID, CHILDID, HEADORDER, MODULEID) VALUES (%1, %2, %3, 510)")
                 .arg(array + 1000).arg(child).arg(order));
    }
    void tableCells(int table, const QStringList &heads, int rows, int firstCell, int nestedColumn = 0, int nested = 0)
    {
        // COLNO counts from 1, hence c + 1. The head name is used twice, as the caption and inside
        // the description, so head A has the description "col A" that the table editor shows.
        for (int c = 0; c < heads.size(); ++c)
            exec(QStringLiteral("INSERT INTO &schema.TABLEHEAD (TYPEIFID, COLNO, PARAMID, HEADNAME, HEADDESC) VALUES (%1, %2, %3, '%4', 'col %4')")
                     .arg(table + 1000).arg(c + 1).arg(table).arg(heads.at(c)));
        int cell = firstCell;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= heads.size(); ++c) {
                // Plain cells take consecutive ids row by row, and the nested column takes one
                // table per row without using up a cell id. For Grid, with firstCell 821,
                // nestedColumn 3 and nested 825, row 1 becomes 821, 822, 825 and row 2 becomes
                // 823, 824, 826. The default nestedColumn of 0 matches no column, because c starts
                // at 1.
                const int child = c == nestedColumn ? nested + r - 1 : cell++;
                exec(QStringLiteral("INSERT INTO &schema.TABLECELL (TYPEIFID, COLNO, STRNO, PARENTID, CHILDID) VALUES (%1, %2, %3, %4, %5)")
                         .arg(table + 1000).arg(c).arg(r).arg(table).arg(child));
            }
    }
    // Rows are inserted before the rows that refer to them: application type, application, version
    // and module first, then parameters, then the heads and cells that link parameters together.
    // Keep that order when extending the model.
    void fillModel()
    {
        exec(QStringLiteral("INSERT INTO &schema.APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'a', 500)"));
        exec(QStringLiteral("INSERT INTO &schema.APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER, DATECREATE) "
                            "VALUES (601, 501, '1.0', 'A', '2024-01-01 00:00:00')"));
        exec(QStringLiteral("INSERT INTO &schema.MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (510, 501, 1, 'M')"));
        param(List, "A", "LIST", 0);
        // param() does not write MAXQNT, so the limit is set afterwards. The case "rubber at its
        // maximum" depends on it: with five rows Insert must be disabled.
        exec(QStringLiteral("UPDATE &schema.TYPEIF SET MAXQNT = 5 WHERE TYPEIFID = %1").arg(List + 1000));
        param(801, "P", "NAME", 7, QStringLiteral("'none', NULL, NULL, NULL"));
        param(802, "P", "COUNT", 3, QStringLiteral("'0', 0, 100, NULL"));
        param(803, "P", "FLAG", 8, QStringLiteral("'0', NULL, NULL, NULL"));
        param(Sub, "A", "SUB", 0);
        param(805, "P", "CODE", 7, QStringLiteral("'c', NULL, NULL, NULL"));
        head(List, 801, 1);
        head(List, 802, 2);
        head(List, 803, 3);
        head(List, Sub, 4);
        head(Sub, 805, 1);
        // The fourth value is ELEMENTQNT. Its 2 gives the array a fixed length, and
        // arrayCommandsFollowItsShape expects all four row commands to be disabled for it.
        param(Fixed, "A", "FIXED", 0, QStringLiteral("NULL, NULL, NULL, 2"));
        param(811, "P", "V", 3, QStringLiteral("'1', NULL, NULL, NULL"));
        head(Fixed, 811, 1);
        param(Grid, "T", "GRID", 0);
        for (int cell : {821, 823})
            param(cell, "P", "A", 7, QStringLiteral("'', NULL, NULL, NULL"));
        // The upper bound 9 is what tableWritesOnOkOnly runs into when it enters 12 in cell 824.
        for (int cell : {822, 824})
            param(cell, "P", "B", 3, QStringLiteral("'0', 0, 9, NULL"));
        param(825, "T", "INNER", 0);
        // Exists so that the nested cell of the grid's second row has a parameter to point at. It
        // gets no heads or cells, and the tests open the nested table of the first row instead.
        param(826, "T", "INNER2", 0);
        param(831, "P", "D", 7, QStringLiteral("'', NULL, NULL, NULL"));
        tableCells(Grid, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 2, 821, 3, 825);
        tableCells(825, {QStringLiteral("D")}, 1, 831);
    }

    // Configuration 21 of template 11; the conversion array CONV of TERM (the terminal-list
    // type) and MODE (enumeration: 0 "Off", 1 "On"); terminals 1001 and 1002 of model 801.
    void fillConversion()
    {
        // Runs on top of the constructor's data: configuration 21 below refers to template 11, and
        // the parameters belong to module 510. Nothing is committed here, so the calling test does
        // that itself.
        exec(QStringLiteral("INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (530, 'TERMLIST', 500, 'ENUM', 3)"));
        exec(QStringLiteral("INSERT INTO &schema.PARAMTYPE_VER (TYPEID, APPLICATIONVERSIONID) VALUES (530, 601)"));
        exec(QStringLiteral("INSERT INTO &schema.PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (550, 'MODE', 500, 'ENUM', 2)"));
        // Item 551 becomes index 0, Off, and item 552 becomes index 1, On. ITEMVALUE repeats the
        // index, so choosing On leaves the cell with the value 1.
        for (int index : {0, 1}) {
            exec(QStringLiteral("INSERT INTO &schema.ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME, ITEMVALUE) VALUES (%1, 550, %2, '%3', '%2')")
                     .arg(551 + index).arg(index).arg(index ? QStringLiteral("On") : QStringLiteral("Off")));
            exec(QStringLiteral("INSERT INTO &schema.ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (%1, 601)").arg(551 + index));
        }
        param(Conv, "A", "CONV", 0);
        param(841, "P", "TERM", 530);
        // The default 0 makes a new conversion row show Off, which conversionRowsAreTerminalGroups
        // checks right after its first insert.
        param(842, "P", "MODE", 550, QStringLiteral("'0', NULL, NULL, NULL"));
        head(Conv, 841, 1);
        head(Conv, 842, 2);
        exec(QStringLiteral("UPDATE &schema.APPLICATIONVERSION SET CONVARRAYID = 840 WHERE APPLICATIONVERSIONID = 601"));
        exec(QStringLiteral("INSERT INTO &schema.TERMINALPLATFORM (TERMINALPLATFORMID, TERMINALPLATFORMNAME) VALUES (800, 'P')"));
        exec(QStringLiteral("INSERT INTO &schema.TERMINALTYPE (TERMINALTYPEID, TERMINALTYPENAME, TERMINALPLATFORMID, TTID) VALUES (801, 'M', 800, 801)"));
        exec(QStringLiteral("INSERT INTO &schema.VERSION_TERMINALTYPE (APPLICATIONVERSIONID, TERMINALTYPEID) VALUES (601, 801)"));
        exec(QStringLiteral("INSERT INTO &schema.LEGALENTITY (LEGALENTITYID, LEGALENTITYNAME) VALUES (1, 'Firm')"));
        exec(QStringLiteral("INSERT INTO &schema.POS (POSID, TRADEMARKNAME, LEGALENTITYID, LOCATION) VALUES (1, 'Shop', 1, 'Street 1')"));
        // Two terminals are the least the conversion test can work with: one goes into the new
        // row, and the other is left for the cell's button to offer.
        for (int terminal : {1001, 1002})
            exec(QStringLiteral("INSERT INTO &schema.LS_TERMINAL (TERMINALID, TPID, TTID, TERMINALTYPEID, POSID, SERIALNUMBER, ISACTIVE) "
                                "VALUES (%1, 800, 801, 801, 1, 'S%1', 1)").arg(terminal));
        exec(QStringLiteral("INSERT INTO &schema.TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID, LOADMODE) "
                            "VALUES (21, 11, 601, 0)"));
    }
    // The terminals now in configuration 21's group, in id order so that lists can be compared
    // directly. It reads through the editors' session and so reports membership changes before any
    // commit.
    QStringList members()
    {
        db::Query q(session.get());
        q.setSql(QStringLiteral("SELECT TERMINALID FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 21 ORDER BY TERMINALID"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        QStringList ids;
        for (q.open(); !q.isEof(); q.next())
            ids << q.field(0)->asString();
        return ids;
    }

    // Rows of an array of a template, each cell by the routine that creates rows.
    void addRows(int array, int templ, int count, int parLink = -1)
    {
        // Row numbers start at 0 on each call, matching nameRows() and the ROWNUMBER order in
        // stored(). The default parLink of -1 is the link stored() filters on to find top rows.
        for (int i = 0; i < count; ++i)
            db::StoredProc::call(*session, server.schema() + QStringLiteral(".PCK_TEMPLATE.p_CreateTemplRowArray"),
                                 {{QStringLiteral("APARENT"), array}, {QStringLiteral("APARLINK"), parLink},
                                  {QStringLiteral("ATEMPL"), templ}, {QStringLiteral("AROWN"), i}});
    }
    // Sets the NAME cells of the template's LIST rows to the given texts.
    void nameRows(int templ, const QStringList &names)
    {
        // Rows are matched by number from 0, so addRows() has to run first: an update for a row
        // that does not exist matches nothing and changes nothing.
        for (int r = 0; r < names.size(); ++r)
            exec(QStringLiteral("UPDATE &schema.TEMPLATEARRAYROW SET CELLVALUE = '%1' WHERE TEMPLATECONFIGID = %2 "
                                "AND ARRAYPARAMID = 800 AND PARAMID = 801 AND ROWNUMBER = %3").arg(names.at(r)).arg(templ).arg(r));
    }
    // The template's top rows of an array: the cells of each row joined by "/", as stored.
    QStringList stored(int templ, int array = List)
    {
        db::Query q(session.get());
        q.setSql(QStringLiteral("SELECT ROWNUMBER, CELLVALUE, TYPIFICATIONCLASS FROM &schema.TEMPLATEARRAYROW "
                                "WHERE TEMPLATECONFIGID = :T AND ARRAYPARAMID = :A AND PARENTLINKID = -1 ORDER BY ROWNUMBER, CELLSEQ"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.paramByName(QStringLiteral("T")).setValue(templ);
        q.paramByName(QStringLiteral("A")).setValue(array);
        QStringList rows;
        // Row numbers start at 0, so -1 makes the first cell open a new entry and rows.last() is
        // not reached on an empty list.
        int last = -1;
        for (q.open(); !q.isEof(); q.next()) {
            // Nested array cells are left out, so a LIST row reads as three parts,
            // NAME/COUNT/FLAG, for example a/42/0. A row made up of nested arrays alone would not
            // appear in the result.
            if (q.field(2)->asString() == QLatin1String("ARRAY"))
                continue;
            const QString value = q.field(1)->asString();
            // A cell is compared with the row number just before it, which works because the query
            // sorts by ROWNUMBER. Unsorted cells would split one row into several entries.
            if (q.field(0)->asInteger() != last)
                rows << value;
            else
                rows.last() += QLatin1Char('/') + value;
            last = int(q.field(0)->asInteger());
        }
        return rows;
    }
    // Expects the parameter to have a row for the template, because the first record is read
    // without an end check. The constructor provides 821 to 824 and 831 for both templates.
    QString paramValue(int templ, int param)
    {
        db::Query q(session.get());
        q.setSql(QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = :T AND PARAMID = :P"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.paramByName(QStringLiteral("T")).setValue(templ);
        q.paramByName(QStringLiteral("P")).setValue(param);
        q.open();
        return q.field(0)->asString();
    }

    // Returns the form hidden, so that openTerminalGroups() can set its further fields before
    // show(). An empty group means editing the one template Templ. The returned pointer owns the
    // form even when an owner window is passed, and the caller has to let the form go before that
    // window.
    template<typename Form>
    std::unique_ptr<Form> make(int param, const QList<int> &group = {}, bool readOnly = false, QWidget *owner = nullptr)
    {
        std::unique_ptr<Form> form(CreateForm<Form>(owner, session.get(), server.schema()));
        form->ParamId = param;
        form->VersionId = Version;
        form->TemplateId = Templ;
        form->GroupIds = group;
        form->ReadOnly = readOnly;
        return form;
    }
    // The form is shown without a modal loop, so the test keeps control, drives the grid and the
    // actions directly and ends the editor itself with accept() or reject().
    template<typename Form>
    std::unique_ptr<Form> open(int param, const QList<int> &group = {}, bool readOnly = false)
    {
        std::unique_ptr<Form> form = make<Form>(param, group, readOnly);
        form->show();
        return form;
    }
    // The configuration's terminal-group array: its rows are the terminals of the group.
    // Owner: the window it opens over, as the body editor.
    std::unique_ptr<TfmArray> openTerminalGroups(QWidget *owner = nullptr)
    {
        std::unique_ptr<TfmArray> form = make<TfmArray>(Conv, {}, false, owner);
        form->ConfigId = Config;
        form->ConfigMode = true;
        // TERM is the first head of CONV and appears in grid column 1; this marks it as the column
        // that holds the terminals.
        form->TerminalColumn = 1;
        form->show();
        return form;
    }
};

// Returns the states in the order given, so one comparison checks a whole set of commands and a
// failure shows which position differs.
QList<bool> enabled(const QList<QAction *> &actions)
{
    QList<bool> states;
    for (QAction *a : actions)
        states << a->isEnabled();
    return states;
}

// A window manager on the test's X display, for as long as it lives: the small Openbox
// when the display is a real one (a virtual X server) and the program is installed.
// Why not, in whyNot(), otherwise.
class WindowManager
{
public:
    // Each early return leaves a reason in m_whyNot. An empty reason therefore means that openbox
    // runs and has been seen framing a window.
    WindowManager()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            m_whyNot = QStringLiteral("needs an X display with a window manager (run under xvfb-run)");
            return;
        }
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            m_whyNot = QStringLiteral("no window manager: openbox is not installed");
            return;
        }
        // The option keeps openbox from connecting to a session manager, which a bare virtual
        // display need not have.
        m_process.start(program, {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted()) {
            m_whyNot = QStringLiteral("openbox did not start");
            return;
        }
        // Managing once it puts a frame around a window mapped after it took the display.
        for (int attempt = 0; attempt < 10; ++attempt) {
            // Each attempt maps a new window, since one shown before openbox took over the display
            // may stay without a frame. Waiting must run the event loop, because the frame's size
            // reaches Qt as an event. Ten attempts of up to 1000 ms bound the wait at about 10
            // seconds.
            QWidget probe;
            probe.resize(100, 50);
            probe.show();
            if (QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 1000))
                return;
        }
        m_whyNot = QStringLiteral("openbox framed no window");
    }
    // Also runs when openbox was not started: terminate() then does nothing and waitForFinished()
    // returns at once. A process still running after 5 seconds is killed when QProcess itself is
    // destroyed.
    ~WindowManager()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    QString whyNot() const { return m_whyNot; }

private:
    QProcess m_process;
    QString m_whyNot;
};

// Clicks the edit button of a cell.
void clickButton(CellGrid *grid, int row, int col)
{
    // The click goes to the viewport because that is the widget receiving a table view's mouse
    // events. It is delivered before mouseClick() returns, so a dialog the button opens must
    // already have its answer scripted.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ButtonRect(row, col).center());
}

} // namespace

// Most tests run once per engine: their _data function supplies the engine column, and the body
// fetches it and builds an Env from it. Forms are driven by their public grid and actions, and the
// outcome is read back through Env's queries rather than from the form alone.
class tst_CellEditors : public QObject
{
    Q_OBJECT
private slots:
    void arrayCommandsFollowItsShape_data();
    void arrayCommandsFollowItsShape();
    void deletingTheLastRowSelectsTheNewLast_data() { kivtest::addEngineRows(); }
    void deletingTheLastRowSelectsTheNewLast();
    void rowOperationsAndEditsReachTheDatabase_data() { kivtest::addEngineRows(); }
    void rowOperationsAndEditsReachTheDatabase();
    void cancelUndoesOnlyTheArrayEditorsWork_data() { kivtest::addEngineRows(); }
    void cancelUndoesOnlyTheArrayEditorsWork();
    void arrayGroupEditWritesEveryTemplate_data() { kivtest::addEngineRows(); }
    void arrayGroupEditWritesEveryTemplate();
    void nestedArrayEditsTheChosenRow_data() { kivtest::addEngineRows(); }
    void nestedArrayEditsTheChosenRow();
    void readOnlyArrayChangesNothing_data() { kivtest::addEngineRows(); }
    void readOnlyArrayChangesNothing();
    void conversionRowsAreTerminalGroups_data() { kivtest::addEngineRows(); }
    void conversionRowsAreTerminalGroups();
    void tableShowsItsGridWithoutRowCommands_data() { kivtest::addEngineRows(); }
    void tableShowsItsGridWithoutRowCommands();
    // Has no _data function, so it runs once, and its body uses sqlite.
    void terminalGroupArrayKeepsItsPlace();
    void tableWritesOnOkOnly_data();
    void tableWritesOnOkOnly();
    void nestedTableWritesOnItsOwnOk_data() { kivtest::addEngineRows(); }
    void nestedTableWritesOnItsOwnOk();
};

void tst_CellEditors::arrayCommandsFollowItsShape_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("array");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<bool>>("rowCommands"); // ins, del, up, down
    // The row moves are expected to be off with two rows or none, even where a neighbouring row
    // exists. In the cases with three and five rows they follow the current row: on the first of
    // three, first and prior are off while next and last are on.
    QTest::addColumn<QList<bool>>("moves");       // first, prior, next, last row
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":fixed length")))
            << engine << Fixed << 2 << 1 << QList<bool>{false, false, false, false} << QList<bool>{false, false, false, false};
        // Row 2 of five is in the middle, so all other commands are on and the disabled Insert can
        // come only from the maximum of 5.
        QTest::newRow(qPrintable(engine + QStringLiteral(":rubber at its maximum")))
            << engine << List << 5 << 2 << QList<bool>{false, true, true, true} << QList<bool>{true, true, true, true};
        QTest::newRow(qPrintable(engine + QStringLiteral(":rubber, first of three")))
            << engine << List << 3 << 0 << QList<bool>{true, true, false, true} << QList<bool>{false, false, true, true};
        QTest::newRow(qPrintable(engine + QStringLiteral(":rubber, last of two")))
            << engine << List << 2 << 1 << QList<bool>{true, true, true, false} << QList<bool>{false, false, false, false};
        QTest::newRow(qPrintable(engine + QStringLiteral(":rubber, empty")))
            << engine << List << 0 << -1 << QList<bool>{true, false, false, false} << QList<bool>{false, false, false, false};
    }
}

void tst_CellEditors::arrayCommandsFollowItsShape()
{
    QFETCH(QString, engine);
    QFETCH(int, array);
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(QList<bool>, rowCommands);
    QFETCH(QList<bool>, moves);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(array, Templ, rows);
    env.session->commit();
    auto form = env.open<TfmArray>(array);
    QCOMPARE(form->Grid->rowCount(), rows);
    // The empty case passes -1, as there is no cell to make current.
    if (current >= 0)
        form->Grid->setCurrentCell(current, 1);
    // Brings the action states up to date with the cell just chosen, so the comparison does not
    // depend on when the window would refresh them itself.
    form->UpdateActions();
    QCOMPARE(enabled({form->acIns, form->acDel, form->acUp, form->acDown}), rowCommands);
    QCOMPARE(enabled({form->acFirstRow, form->acPriorRow, form->acNextRow, form->acLastRow}), moves);
    form->reject();
}

void tst_CellEditors::deletingTheLastRowSelectsTheNewLast()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(List, Templ, 3);
    env.nameRows(Templ, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    env.session->commit();
    auto form = env.open<TfmArray>(List);
    form->Grid->setCurrentCell(2, 1);
    form->acDel->trigger();
    QCOMPARE(form->Grid->rowCount(), 2);
    // Deleting row 2 of rows 0 to 2 leaves no row at that index, so the selection has to fall back
    // to row 1. Deleting row 0 further down keeps index 0, which then shows b.
    QCOMPARE(form->Grid->currentRow(), 1);
    QVERIFY(form->Saved);
    form->Grid->setCurrentCell(0, 1);
    form->acDel->trigger();
    QCOMPARE(form->Grid->currentRow(), 0);
    QCOMPARE(form->Grid->item(0, 1)->text(), QStringLiteral("b"));
    form->accept();
    // The two zeros are the defaults of COUNT and FLAG, and the SUB cell is skipped by stored().
    QCOMPARE(env.stored(Templ), QStringList{QStringLiteral("b/0/0")});
}

void tst_CellEditors::rowOperationsAndEditsReachTheDatabase()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(List, Templ, 2);
    env.nameRows(Templ, {QStringLiteral("a"), QStringLiteral("b")});
    env.session->commit();
    auto form = env.open<TfmArray>(List);
    // Four heads plus the row number column at the front. NAME therefore sits in column 1, COUNT
    // in 2, FLAG in 3 and SUB in 4.
    QCOMPARE(form->Grid->columnCount(), 5);
    QCOMPARE(form->lbDesc->text(), QStringLiteral("about NAME"));

    // A pending edit is written before the row operation.
    form->Grid->EditCell(0, 2, QStringLiteral("42"));
    {
        // Text that is no number is refused through the window's error box; the cell keeps its value.
        win::ScriptedDialogs dialogs;
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("4x не является корректным числом!"));
        form->Grid->EditCell(0, 2, QStringLiteral("4x"));
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(form->Grid->item(0, 2)->text(), QStringLiteral("42"));
    }
    form->Grid->setCurrentCell(0, 1);
    // Insert puts the new row below the current one: with row 0 current it becomes row 1, filled
    // with the defaults, and b moves to row 2.
    form->acIns->trigger();
    QCOMPARE(form->Grid->rowCount(), 3);
    QCOMPARE(form->Grid->currentRow(), 1);
    QCOMPARE(form->Grid->item(1, 1)->text(), QStringLiteral("none"));
    QCOMPARE(form->Grid->OnCellColor(1, 1), TfmArray::NewRowColor());
    QVERIFY(!form->Grid->OnCellColor(0, 1).isValid());

    form->Grid->EditCell(1, 1, QStringLiteral("new"));
    form->Grid->ToggleCheck(1, 3);
    // Moves the new row from 1 to 2 and b back to 1, and the selection follows the moved row. The
    // stored rows below show all of it before OK: the 42 typed first, the new name, and the 1 from
    // ToggleCheck.
    form->acDown->trigger();
    QCOMPARE(form->Grid->currentRow(), 2);
    // Going to another row ends the new row's colour.
    QVERIFY(!form->Grid->OnCellColor(2, 1).isValid());
    QCOMPARE(env.stored(Templ), (QStringList{QStringLiteral("a/42/0"), QStringLiteral("b/0/0"), QStringLiteral("new/0/1")}));

    // Undo gives a cell its text back; a click on a cell shows its column's description.
    form->Grid->setCurrentCell(0, 1);
    form->Grid->EditCell(0, 1, QStringLiteral("zz"));
    // The undo action's state is refreshed by hand before it is checked, because trigger() on a
    // disabled action does nothing.
    form->UpdateActions();
    QVERIFY(form->acUnDo->isEnabled());
    form->acUnDo->trigger();
    QCOMPARE(form->Grid->item(0, 1)->text(), QStringLiteral("a"));
    QVERIFY(!form->acUnDo->isEnabled());
    QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, form->Grid->visualItemRect(form->Grid->item(2, 2)).center());
    QCOMPARE(form->lbDesc->text(), QStringLiteral("about COUNT"));
    form->Grid->EditCell(2, 2, QStringLiteral("7"));
    form->accept();
    QVERIFY(form->Saved);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // Returns to the commit made before the editor opened. Had accept() committed, the 42, the
    // inserted row and the 7 would still be there.
    env.session->rollback();
    // OK commits nothing: the caller decides.
    QCOMPARE(env.stored(Templ), (QStringList{QStringLiteral("a/0/0"), QStringLiteral("b/0/0")}));
}

void tst_CellEditors::cancelUndoesOnlyTheArrayEditorsWork()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(List, Templ, 1);
    env.nameRows(Templ, {QStringLiteral("a")});
    env.session->commit();
    // An edit of the body editor, not committed yet.
    env.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = 'body' WHERE TEMPLATECONFIGID = 11 AND PARAMID = 821"));

    auto form = env.open<TfmArray>(List);
    // The leading question mark is expected to disappear from the title when the window handles an
    // activation change. The event is sent by hand, so the check does not need the window to be
    // really activated.
    form->setWindowTitle(QStringLiteral("?Array"));
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(form.get(), &activation);
    QCOMPARE(form->windowTitle(), QStringLiteral("Array"));
    form->Grid->setCurrentCell(0, 1);
    form->acIns->trigger();
    // The second insert gives row 2, which is edited below. The Cancel thus has to undo inserts,
    // edits of both old and new rows, and a move.
    form->acIns->trigger();
    form->Grid->EditCell(0, 1, QStringLiteral("changed"));
    form->Grid->EditCell(2, 2, QStringLiteral("5"));
    form->acUp->trigger();
    QVERIFY(form->Saved);
    form->reject();
    QVERIFY(!form->Saved);
    QCOMPARE(env.stored(Templ), QStringList{QStringLiteral("a/0/0")});
    // The body edit was made in the same open transaction. If Cancel rolled the whole transaction
    // back, this would read x again, so the editor has to return to the point where it was opened.
    QCOMPARE(env.paramValue(Templ, 821), QStringLiteral("body"));
}

void tst_CellEditors::arrayGroupEditWritesEveryTemplate()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    for (int t : {Templ, GroupTempl}) {
        env.addRows(List, t, 2);
        // The names differ per template, a11 and b11 against a12 and b12. The defaults shown below
        // therefore cannot be taken for either template's own text, and a write to the wrong
        // template would be noticed.
        env.nameRows(t, {QStringLiteral("a%1").arg(t), QStringLiteral("b%1").arg(t)});
    }
    env.session->commit();
    auto form = env.open<TfmArray>(List, {Templ, GroupTempl});
    QVERIFY(form->pnLegend->isVisible());
    // Cells no group edit marked show the defaults.
    QCOMPARE(form->Grid->item(0, 1)->text(), QStringLiteral("none"));
    form->Grid->EditCell(1, 1, QStringLiteral("grp"));
    QCOMPARE(form->Grid->OnCellColor(1, 1), TCellEditorForm::EditedColor());
    QVERIFY(!form->Grid->OnCellColor(0, 1).isValid());
    form->accept();
    for (int t : {Templ, GroupTempl})
        QCOMPARE(env.stored(t).value(1), QStringLiteral("grp/0/0"));
    // Row 0 was not edited, so the second template must keep its own a12: a group edit writes the
    // changed cells, not the whole grid.
    QCOMPARE(env.stored(GroupTempl).value(0), QStringLiteral("a12/0/0"));

    // The mark makes the next group editor show the written value, coloured.
    auto again = env.open<TfmArray>(List, {Templ, GroupTempl});
    QCOMPARE(again->Grid->item(1, 1)->text(), QStringLiteral("grp"));
    QCOMPARE(again->Grid->OnCellColor(1, 1), TCellEditorForm::EditedColor());

    // A rubber nested array is not edited in a group.
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Групповое редактирование таблиц переменной длины запрещено!"));
    // Grid column 4 is SUB, which has no element count and so varies in length. The click has to
    // end in the scripted message instead of a nested editor.
    clickButton(again->Grid, 0, 4);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().value(0).caption, QStringLiteral("Группа терминалов"));
    again->reject();
}

void tst_CellEditors::nestedArrayEditsTheChosenRow()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(List, Templ, 2);
    env.session->commit();
    auto form = env.open<TfmArray>(List);
    // The link of row 1 ties the nested rows to their outer row. It is used twice: to check what
    // the nested editor was given, and to read the nested rows back independently.
    const qint64 link = form->Rows()->RowLink(1);
    QCOMPARE(form->Grid->item(1, 4)->text(), QStringLiteral("<ТАБЛИЦА>"));

    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *dialog) {
        // The cast guards against another dialog turning up. Rejecting it lets the click return,
        // and the checks after it then fail instead of the test hanging.
        auto *nested = qobject_cast<TfmArray *>(dialog);
        if (!nested)
            return int(QDialog::Rejected);
        // QCOMPARE leaves the enclosing function with a plain return on failure, which a lambda
        // returning int does not allow. The inner void lambda makes it compile; a failure there
        // ends just these checks, and the nested editor is still run and closed.
        [&] {
            QCOMPARE(nested->windowTitle(), QStringLiteral("Таблица\"SUB\""));
            QCOMPARE(nested->ParamId, Sub);
            QCOMPARE(nested->ParLink, int(link));
            QCOMPARE(nested->pos(), form->pos() + QPoint(30, 30));
        }();
        nested->show();
        nested->acIns->trigger();
        nested->Grid->EditCell(0, 1, QStringLiteral("inner"));
        nested->accept();
        return nested->result();
    });
    clickButton(form->Grid, 1, 4);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(form->Saved);
    // The nested editor's OK marks the outer SUB cell as edited. Cell index 3 is grid column 4,
    // because Rows() does not count the row number column.
    QVERIFY(form->Rows()->Cell(1, 3).Edited);

    // A second row model, separate from the forms, reads the nested rows through the same session.
    // It shows that the nested text reached the database and not just the grid.
    TArrayRows inner(env.server.schema(), env.session.get());
    inner.ParamId = Sub;
    inner.TemplateId = Templ;
    inner.ParLink = link;
    inner.Open();
    QCOMPARE(inner.RowCount(), 1);
    QCOMPARE(inner.Cell(0, 0).Text, QStringLiteral("inner"));

    // Cancel of the outer editor undoes what the nested one wrote.
    form->reject();
    inner.Reload();
    QCOMPARE(inner.RowCount(), 0);
}

void tst_CellEditors::readOnlyArrayChangesNothing()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.addRows(List, Templ, 3);
    env.session->commit();
    auto form = env.open<TfmArray>(List, {}, true);
    // The middle of three rows is chosen so that acNextRow has somewhere to go: moving about must
    // still work while every changing command is off.
    form->Grid->setCurrentCell(1, 1);
    form->UpdateActions();
    QVERIFY(!form->OkBtn->isEnabled());
    QCOMPARE(enabled({form->acIns, form->acDel, form->acUp, form->acDown}), (QList<bool>{false, false, false, false}));
    QVERIFY(form->acNextRow->isEnabled());
    form->Grid->EditCell(1, 1, QStringLiteral("x"));
    form->Grid->ToggleCheck(1, 3);
    // Cell indexes 0 and 2 are NAME and FLAG, the cells tried in grid columns 1 and 3 just above.
    // Both the typed edit and the check box toggle must have been ignored.
    QVERIFY(!form->Rows()->IsChanged(1, 0));
    QVERIFY(!form->Rows()->IsChanged(1, 2));
    QVERIFY(!form->acUnDo->isEnabled());
    form->reject();
}

// Picks the terminal the picker lists first; returns how the picker closed.
int pickFirst(QDialog *dialog, QString &picked)
{
    // For any other dialog, picked stays empty, and the callers' isEmpty() checks then fail the
    // test.
    auto *picker = qobject_cast<TfmSelectTerminal *>(dialog);
    if (!picker)
        return QDialog::Rejected;
    picker->show();
    picker->accept();
    picked = picker->Result().value(0).toString();
    return picker->result();
}

void tst_CellEditors::conversionRowsAreTerminalGroups()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.fillConversion();
    env.session->commit();
    std::unique_ptr<TfmArray> form = env.openTerminalGroups();
    QVERIFY(form->acIns->isEnabled());

    // No terminal chosen: nothing is created.
    win::ScriptedDialogs dialogs;
    // The script is used in order: first the terminal picker is cancelled, then the resulting
    // message is answered. Both must be queued before trigger(), which returns after the dialogs
    // have closed.
    dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); })
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Терминал не выбран"));
    form->acIns->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().value(0).caption, QStringLiteral("Группа терминалов"));
    QCOMPARE(form->Grid->rowCount(), 0);
    QVERIFY(!form->Saved);
    QCOMPARE(env.members(), QStringList());

    // A chosen terminal becomes the row's terminal and a member of the configuration.
    QString first;
    dialogs.runDialog([&first](QDialog *d) { return pickFirst(d, first); });
    form->acIns->trigger();
    QVERIFY(!first.isEmpty());
    QCOMPARE(form->Grid->rowCount(), 1);
    QCOMPARE(form->Grid->item(0, 1)->text(), first);
    QCOMPARE(form->Grid->item(0, 2)->text(), QStringLiteral("Off"));
    QCOMPARE(env.members(), QStringList{first});

    // The terminal cell's button offers only the terminals no row holds.
    QString second;
    dialogs.runDialog([&second](QDialog *d) { return pickFirst(d, second); });
    clickButton(form->Grid, 0, 1);
    // With two terminals in the model and one held by the row, the picker's first entry must be
    // the other. Getting the same terminal again would mean that used ones are still offered.
    QVERIFY(!second.isEmpty() && second != first);
    QCOMPARE(form->Grid->item(0, 1)->text(), second);
    // The enumeration's button: the value picker's choice shows its name and stores its index.
    dialogs.runDialog([](QDialog *d) {
        auto *picker = qobject_cast<TfmSelectItemVal *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        // Moves the picker's list to the item by name, so the test does not rely on the order of
        // the items.
        picker->qList->locate(QStringLiteral("ITEMNAME"), QStringLiteral("On"));
        picker->accept();
        return picker->result();
    });
    clickButton(form->Grid, 0, 2);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(form->Grid->item(0, 2)->text(), QStringLiteral("On"));
    QCOMPARE(form->Rows()->Cell(0, 1).Value, QStringLiteral("1"));

    // Deleting the row ends the membership of the terminal it holds.
    form->acDel->trigger();
    QCOMPARE(form->Grid->rowCount(), 0);
    // Also covers the earlier swap: had replacing first with second left first in the group, it
    // would still be listed here, because the row holds second when it is deleted.
    QCOMPARE(env.members(), QStringList());
    form->reject();
    QCOMPARE(env.members(), QStringList());
}

void tst_CellEditors::tableShowsItsGridWithoutRowCommands()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Cell 823 is column A in the second row, and its 60 wide letters push the column to the 175
    // pixel cap. The update is not committed; the editor sees it through the shared session.
    env.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = '%1' WHERE PARAMID = 823").arg(QString(60, QLatin1Char('w'))));
    auto form = env.open<TfmTable>(Grid);
    QCOMPARE(form->Grid->rowCount(), 2);
    // Columns widen to their longest text up to 175 pixels, and are never narrower than
    // their caption.
    QCOMPARE(form->Grid->columnWidth(1), 175);
    // The lower bound is the width of the caption B plus one letter W and 2 pixels. The cells of
    // column B hold a single digit, so the caption rather than the content decides its width.
    const int captionB = form->Grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("BW")) + 2;
    QVERIFY(form->Grid->columnWidth(2) >= captionB);
    QVERIFY(form->Grid->columnWidth(2) < 175);
    QCOMPARE(form->Grid->columnCount(), 4);
    QCOMPARE(form->Grid->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(form->Grid->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(form->Grid->horizontalHeaderItem(2)->text(), QStringLiteral("B"));
    QCOMPARE(form->Grid->item(0, 1)->text(), QStringLiteral("x"));
    QCOMPARE(form->Grid->item(1, 3)->text(), QStringLiteral("<ТАБЛИЦА>"));
    QCOMPARE(form->lbDesc->text(), QStringLiteral("col A"));
    QVERIFY(!form->acIns->isVisible());
    QVERIFY(!form->acDel->isVisible());
    // The table editor still has acIns and acDel but hides them, while acUp and acDown must not
    // exist in it at all. That is why these two are looked up by object name.
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("acUp")));
    QVERIFY(!form->findChild<QAction *>(QStringLiteral("acDown")));
    // Two rows are too few for the row moves.
    QCOMPARE(enabled({form->acFirstRow, form->acPriorRow, form->acNextRow, form->acLastRow}),
             (QList<bool>{false, false, false, false}));
    form->reject();
}

void tst_CellEditors::tableWritesOnOkOnly_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("group");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":cancel"))) << engine << false << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":ok"))) << engine << true << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":ok, group"))) << engine << true << true;
    }
}

void tst_CellEditors::tableWritesOnOkOnly()
{
    QFETCH(QString, engine);
    QFETCH(bool, ok);
    QFETCH(bool, group);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto form = env.open<TfmTable>(Grid, group ? QList<int>{Templ, GroupTempl} : QList<int>{});
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("больше максимального"));
    form->Grid->EditCell(0, 1, QStringLiteral("y"));
    form->Grid->EditCell(1, 2, QStringLiteral("12"), true); // clamped to 9 with a message
    QCOMPARE(form->Grid->item(1, 2)->text(), QStringLiteral("9"));
    QCOMPARE(dialogs.remaining(), 0);
    // Cells are coloured as edited in a group edit and left plain when a single template is
    // edited.
    QCOMPARE(form->Grid->OnCellColor(0, 1).isValid(), group);
    // Unlike the array editor, which writes as it goes, the table must leave the database alone
    // until OK: the grid already shows y while the parameter still holds x.
    QCOMPARE(env.paramValue(Templ, 821), QStringLiteral("x"));
    if (ok)
        form->accept();
    else
        form->reject();
    QCOMPARE(form->Saved, ok);
    const QStringList expected = ok ? QStringList{QStringLiteral("y"), QStringLiteral("9")}
                                    : QStringList{QStringLiteral("x"), QStringLiteral("1")};
    QCOMPARE((QStringList{env.paramValue(Templ, 821), env.paramValue(Templ, 824)}), expected);
    // The second template changes in the group case alone. In the other cases it must keep x and
    // 1, even after OK.
    const QStringList other = group ? expected : QStringList{QStringLiteral("x"), QStringLiteral("1")};
    QCOMPARE((QStringList{env.paramValue(GroupTempl, 821), env.paramValue(GroupTempl, 824)}), other);
    if (group) {
        // The group-edit mark shows the written value, coloured, in the next group editor.
        auto again = env.open<TfmTable>(Grid, {Templ, GroupTempl});
        QCOMPARE(again->Grid->item(0, 1)->text(), QStringLiteral("y"));
        QCOMPARE(again->Grid->OnCellColor(0, 1), TCellEditorForm::EditedColor());
        QVERIFY(!again->Grid->OnCellColor(0, 2).isValid());
        again->reject();
    }
}

void tst_CellEditors::nestedTableWritesOnItsOwnOk()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto form = env.open<TfmTable>(Grid);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *nested = qobject_cast<TfmTable *>(dialog);
        // A dialog of another type is rejected, so the click can return and the later comparison
        // with "deeper" fails.
        if (!nested)
            return int(QDialog::Rejected);
        nested->show();
        [&] {
            QCOMPARE(nested->windowTitle(), QStringLiteral("Таблица\"C\""));
            QCOMPARE(nested->ParamId, 825);
            QCOMPARE(nested->Grid->item(0, 1)->text(), QStringLiteral("deep"));
        }();
        nested->Grid->EditCell(0, 1, QStringLiteral("deeper"));
        nested->accept();
        return nested->result();
    });
    clickButton(form->Grid, 0, 3);
    QCOMPARE(dialogs.remaining(), 0);
    // The outer table has had no edit of its own; the nested table's OK is enough to mark it as
    // saved.
    QVERIFY(form->Saved);
    QCOMPARE(env.paramValue(Templ, 831), QStringLiteral("deeper"));
    form->reject();
    // Contrast with nested arrays, where the outer Cancel takes the inner work back: a nested
    // table's values stay written once its own OK was pressed.
    QCOMPARE(env.paramValue(Templ, 831), QStringLiteral("deeper"));
}

// Under a window manager, the terminal-group array's editor opens where the operator
// last left it, however often it is opened: its saved place is that of its frame.
void tst_CellEditors::terminalGroupArrayKeepsItsPlace()
{
    // Declared first so that it is destroyed last: the windows below close while openbox is still
    // running. Without a real X display and openbox the test is skipped.
    WindowManager manager;
    if (!manager.whyNot().isEmpty())
        QSKIP(qPrintable(manager.whyNot()));
    Env env(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(env.server);
    env.fillConversion();
    env.session->commit();
    // The body editor the array editor opens over.
    QDialog body;
    body.resize(600, 400);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    const QPoint placed(120, 140);
    // The first opening moves the window, and the other three must find it there by themselves. If
    // the place were taken from the area inside the frame, the window would shift by the frame's
    // thickness at each opening, and repeating makes such a drift show.
    for (int opening = 0; opening < 4; ++opening) {
        std::unique_ptr<TfmArray> form = env.openTerminalGroups(&body);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window manager frames the window in its own time; on a busy machine that takes a while.
        QTRY_VERIFY_WITH_TIMEOUT(form->frameGeometry() != form->geometry(), 30000);
        if (opening == 0)
            form->move(placed);
        // The window manager carries out moves in its own time, so the position is polled. In the
        // first round this also makes sure the move has arrived before reject() closes the window.
        QTRY_COMPARE_WITH_TIMEOUT(form->pos(), placed, 30000);
        form->reject();
    }
}

// Creates the QApplication that widgets need before the tests run. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_CellEditors)
#include "tst_celleditors.moc"

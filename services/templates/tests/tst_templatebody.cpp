// The template body editor over a small parameter model: array and table rows, the
// changed-parameters view, the array and table editors it opens, the view switches and
// the keys of its inspector.

#include "uTemplateBodyEdit.h"

#include "inspector.h"
#include "inspectorstylebox.h"
#include "uOverloadInspClass.h"
#include "uTable.h"
#include "uTreeItems.h"

#include "formsenv.h"
#include "testserver.h"

#include "uTranslationModule.h"

#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

namespace {

// The session language of an English-speaking operator.
constexpr int EnglishLanguage = 9;

// Application "Beta" 1.0A (version 1601) with module "Core" and an empty module:
//   "Main": Limit (1520, INT32, default "0"), Label (1521, STRING, LenVal 6),
//           Key (1522, BINARY, LenVal 2), variable-length array Arr (1530; element
//           1531, default "1"), array Fix of two rows (1534), and below it "Inner":
//           On (1523, BOOL);
//   "Second": table Tab (1532; one cell 1533, default "c").
// Template 1700 has Limit "7" and an array cell "2" (both changed), the rest at their
// defaults; 1701 is all defaults; 1702 stands on version 1602, which has no modules.
const char *const Rows[] = {
    "APPTYPE (APPTYPEID, APPTYPENAME) VALUES (1500, 'POS')",
    "APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (1501, 'Beta', 'about', 1500)",
    "APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (1601, 1501, '1.0', 'A')",
    "APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (1602, 1501, '2.0', 'A')",
    "MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (1510, 1501, 1, 'Core')",
    "MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (1511, 1501, 2, 'Empty')",
    "MODULE_VER (MODULEID, APPLICATIONVERSIONID) VALUES (1510, 1601)",
    "MODULE_VER (MODULEID, APPLICATIONVERSIONID) VALUES (1511, 1601)",
    "PARAMSECTION (SECTIONID, MODULEID, SECTIONNAME, SECTIONORDER) VALUES (1540, 1510, 'Main', 1)",
    "PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, SECTIONORDER) VALUES (1541, 1510, 1540, 'Inner', 1)",
    "PARAMSECTION (SECTIONID, MODULEID, SECTIONNAME, SECTIONORDER) VALUES (1542, 1510, 'Second', 2)",
    "SECTION_VER (SECTIONID, APPLICATIONVERSIONID) VALUES (1540, 1601)",
    "SECTION_VER (SECTIONID, APPLICATIONVERSIONID) VALUES (1541, 1601)",
    "SECTION_VER (SECTIONID, APPLICATIONVERSIONID) VALUES (1542, 1601)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1520, 1510, 1, 'P', 1540, 'Limit', 1)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1521, 1510, 2, 'P', 1540, 'Label', 2)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1522, 1510, 3, 'P', 1540, 'Key', 3)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1523, 1510, 4, 'P', 1541, 'On', 1)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1530, 1510, 5, 'A', 1540, 'Arr', 5)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, INARRAY, PARAMNAME) VALUES (1531, 1510, 6, 1530, 'P', 1, 'Elem')",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1532, 1510, 7, 'T', 1542, 'Tab', 1)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (1534, 1510, 9, 'A', 1540, 'Fix', 6)",
    "PARAM (PARAMID, MODULEID, CONFIGID, PARENTID, PARAMKIND, PARAMNAME) VALUES (1533, 1510, 8, 1532, 'P', 'Cell')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (1550, 1520, 'a', 3, '0')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL, LENVAL) VALUES (1551, 1521, 'b', 7, 'x', 6)",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL, LENVAL) VALUES (1552, 1522, 'c', 9, 'AB', 2)",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (1553, 1523, 'd', 8, '0')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (1560, 1530, 'e')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (1561, 1531, 'f', 5, '1')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE) VALUES (1562, 1532, 'g')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (1563, 1533, 'h', 7, 'c')",
    "TYPEIF (TYPEIFID, PARAMID, SIGNATURE, ELEMENTQNT) VALUES (1564, 1534, 'i', 2)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1520, 1601, 1550)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1521, 1601, 1551)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1522, 1601, 1552)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1523, 1601, 1553)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1530, 1601, 1560)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1531, 1601, 1561)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1532, 1601, 1562)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1533, 1601, 1563)",
    "PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (1534, 1601, 1564)",
    "TABLECELL (TYPEIFID, COLNO, STRNO, PARENTID, CHILDID) VALUES (1562, 1, 1, 1532, 1533)",
    "TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (1700, 'T1', 1601)",
    "TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (1701, 'T2', 1601)",
    "TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (1702, 'T3', 1602)",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1700, 1520, '7')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1700, 1521, 'x')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1700, 1522, 'AB')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1700, 1523, '0')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1700, 1533, 'c')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1701, 1520, '0')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1701, 1521, 'x')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1701, 1522, 'AB')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1701, 1523, '0')",
    "TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (1701, 1533, 'c')",
    "TEMPLATEARRAYROW (ARRAYROWID, TEMPLATECONFIGID, ARRAYPARAMID, PARENTLINKID, ROWNUMBER, CELLSEQ, "
    "TYPIFICATIONCLASS, PARAMID, ARRRLINKID, CELLVALUE) VALUES (1, 1700, 1530, -1, 1, 1, 'PARAM', 1531, 1, '2')",
};

// Ties together what one test needs: the seeded database from FormsEnv, the message box script and
// the editor under test. Members are destroyed in reverse order of declaration and before the
// base, so the editor goes first, while the script and the session it was created with still
// exist.
struct Env : FormsEnv
{
    // Without a ready server the constructor returns early and leaves no rows behind, which is why
    // each test checks the server right after building its Env and before it opens an editor. The
    // language reaches the session through FormsEnv and is Russian unless a test passes another.
    explicit Env(const QString &engine, int language = RussianLanguage)
        : FormsEnv(engine, {.setup = kivtest::TestServer::Install, .language = language, .ownProgramFolder = true})
    {
        if (!server.isReady())
            return;
        // Each string is the tail of an INSERT, with the schema name filled in by macro. The order
        // of the array matters: a row comes after the rows it refers to, for example array element
        // 1531 after its array 1530, and PARAM_VER after both PARAM and TYPEIF. Keep that order
        // when adding rows.
        for (const char *row : Rows) {
            db::Query q(session.get());
            q.setSql(QStringLiteral("INSERT INTO &schema.") + QLatin1String(row));
            q.setMacro(QStringLiteral("schema"), server.schema());
            q.execSql();
        }
        // The commit makes the model the state that a later rollback on this session returns to,
        // and lets a second connection see it.
        session->commit();
    }

    // Shows a fresh editor for the template; an empty group means a plain edit of one template.
    // The new form is created before reset() deletes the previous one, so a pointer from an
    // earlier call dangles once this returns.
    TfmTemplateBodyEdit *open(qint32 templateId, const QList<qint32> &group = {})
    {
        editor.reset(CreateForm<TfmTemplateBodyEdit>(nullptr, server.schema(), session.get()));
        // The template, version and group are set before show(), so the form has its inputs by the
        // time it appears. The version is worked out here, not read from TEMPLATECONFIG: 1702
        // gives 1602 and any other id 1601, so a template added to Rows on another version needs a
        // case here.
        editor->TemplateId = templateId;
        editor->VersionId = templateId == 1702 ? 1602 : 1601;
        editor->GroupIds = group;
        editor->show();
        return editor.get();
    }
    // Template 1700 with the section Name chosen.
    TfmTemplateBodyEdit *openAt(const QString &name)
    {
        TfmTemplateBodyEdit *opened = open(1700);
        opened->SelectNode(opened->tvTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        return opened;
    }

    win::ScriptedDialogs dialogs;
    // Owns the editor that open() returns; tests hold plain pointers to it and must not delete
    // them.
    std::unique_ptr<TfmTemplateBodyEdit> editor;
};

// Lists the nodes in depth-first order, each as its full path, so one comparison checks names,
// nesting and order together. Collapsed and hidden nodes are listed too, because the iterator is
// given no filter.
QStringList treePaths(const QTreeWidget *tree)
{
    QStringList paths;
    // The iterator takes a non-const tree, hence the cast; nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        QStringList names;
        // Climbing from the node to the root and prepending gives the path from the top: for Inner
        // the names arrive as Inner, Main, Core, Beta 1.0A and join to "Beta
        // 1.0A\Core\Main\Inner".
        for (const QTreeWidgetItem *n = *it; n; n = n->parent())
            names.prepend(n->text(0));
        paths << names.join(QLatin1Char('\\'));
    }
    return paths;
}

// Each row as its class and caption; value rows with their shown text.
QStringList rowsOf(const Inspector *inspector)
{
    QStringList rows;
    for (int i = 0; i < inspector->rowCount(); ++i) {
        const InspectorRow *row = inspector->row(i);
        // The first cast that succeeds names the row, and a row of none of these classes counts as
        // "text". A new row class therefore shows up as "text" until it gets a branch here.
        const char *kind = dynamic_cast<const TConfBack *>(row)      ? "back"
                           : dynamic_cast<const TConfSection *>(row) ? "section"
                           : dynamic_cast<const TConfArray *>(row)   ? "array"
                           : dynamic_cast<const TConfTable *>(row)   ? "table"
                           : dynamic_cast<const TConfCheck *>(row)   ? "check"
                                                                     : "text";
        // A category row has no value part, so a section gives "section:Inner" while the parameter
        // Limit gives "text:Limit=7". An empty value still leaves the equals sign, which keeps the
        // two apart.
        rows << QLatin1String(kind) + QLatin1Char(':') + row->caption() + (row->isCategory() ? QString() : QLatin1Char('=') + row->text());
    }
    return rows;
}

// Finds a node at any depth by its exact text, or null when the tree has none. Node texts in this
// model are unique, so taking the first match is enough. Tests look a node up again after a step
// that rebuilds the tree instead of keeping the old pointer.
QTreeWidgetItem *nodeNamed(TfmTemplateBodyEdit *editor, const QString &name)
{
    return editor->tvTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
}

// Searches the rows the inspector shows at the moment, so the node holding the parameter has to be
// selected first. The result is null when no row has exactly this caption.
InspectorRow *rowNamed(const Inspector *inspector, const QString &caption)
{
    for (int i = 0; i < inspector->rowCount(); ++i)
        if (inspector->row(i)->caption() == caption)
            return inspector->row(i);
    return nullptr;
}

// Reads the value of template 1700 through the same session the editor was given, so it also sees
// what has been written but not yet committed. To prove a commit, use a second connection as
// groupApply() does.
QString storedValue(Env &env, int param)
{
    db::Query q(env.session.get());
    q.setSql(QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = 1700 AND PARAMID = :P"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    q.setParamValue(QStringLiteral("P"), param);
    q.open();
    return q.value(QStringLiteral("PARAMVALUE")).toString();
}

// The open in-place editor of the inspector, or none.
QPlainTextEdit *openBox(const Inspector *inspector)
{
    // Visibility decides, not mere existence: a closed in-place editor can stay a child of the
    // view until its deferred deletion runs, and would otherwise be taken for an open one.
    for (QPlainTextEdit *box : inspector->findChildren<QPlainTextEdit *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row
// of that table, here at least once per database engine. Each run builds its own Env, so tests
// share no editor and may run in any order.
class tst_TemplateBody : public QObject
{
    Q_OBJECT
private slots:
    void treeAndRows_data() { kivtest::addEngineRows(); }
    void treeAndRows();
    void emptyVersion_data() { kivtest::addEngineRows(); }
    void emptyVersion();
    void changedView_data() { kivtest::addEngineRows(); }
    void changedView();
    void arrayAndTableEditors_data();
    void arrayAndTableEditors();
    void realEditorInputs_data() { kivtest::addEngineRows(); }
    void realEditorInputs();
    void pendingEditPosted_data() { kivtest::addEngineRows(); }
    void pendingEditPosted();
    void groupApply_data() { kivtest::addEngineRows(); }
    void groupApply();
    void viewSwitches_data() { kivtest::addEngineRows(); }
    void viewSwitches();
    void layoutKept_data() { kivtest::addEngineRows(); }
    void layoutKept();
    void maximumLengths_data() { kivtest::addEngineRows(); }
    void maximumLengths();
    void keys_data() { kivtest::addEngineRows(); }
    void keys();
    void numberRowKeys_data() { kivtest::addEngineRows(); }
    void numberRowKeys();
    void numberWithLineBreakRefused_data();
    void numberWithLineBreakRefused();
};

// Array and table parameters have rows of their own after the plain ones; a module
// without parameters is left out.
void tst_TemplateBody::treeAndRows()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1700);
    QCOMPARE(treePaths(editor->tvTree),
             QStringList({QStringLiteral("Beta 1.0A"), QStringLiteral("Beta 1.0A\\Core"), QStringLiteral("Beta 1.0A\\Core\\Main"),
                          QStringLiteral("Beta 1.0A\\Core\\Main\\Inner"), QStringLiteral("Beta 1.0A\\Core\\Second")}));
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Main")));
    // Selecting Main lists a way back to the parent node, then its parameters, then its child
    // section. The parameters follow their PARAMORDER of 1, 2, 3, 5 and 6. The array element Elem
    // gets no row here, as it belongs to Arr; the same holds for Cell under Tab below.
    QCOMPARE(rowsOf(editor->dxinspParams),
             QStringList({QStringLiteral("back:Core"), QStringLiteral("text:Limit=7"), QStringLiteral("text:Label=x"),
                          QStringLiteral("text:Key=AB"), QStringLiteral("array:Arr=<ТАБЛИЦА>"), QStringLiteral("array:Fix=<ТАБЛИЦА>"),
                          QStringLiteral("section:Inner")}));
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Second")));
    QCOMPARE(rowsOf(editor->dxinspParams), QStringList({QStringLiteral("back:Core"), QStringLiteral("table:Tab=<ТАБЛИЦА>")}));
    // Row 0 is the way back, so row 1 is Tab. Its text is a placeholder, not a value, and must not
    // be open to typing; the table is edited through the row's button.
    QVERIFY(editor->dxinspParams->row(1)->isReadOnly());
}

void tst_TemplateBody::emptyVersion()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1702);
    // Version 1602 has no MODULE_VER rows, and then even the application node is absent. This
    // differs from the changed-parameters view, which keeps that node when nothing is left under
    // it.
    QCOMPARE(editor->tvTree->topLevelItemCount(), 0);
    QCOMPARE(editor->dxinspParams->rowCount(), 0);
}

// Only parameters whose value differs from the default are listed, with the sections
// leading to them (a template without changes keeps only its application node); the
// view starts released every time the editor is shown.
void tst_TemplateBody::changedView()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1700);
    editor->acViewChangeParam->setChecked(true);
    // Main stays because Limit holds "7" against a default of "0" and the cell of Arr holds "2"
    // against "1". Inner and Second drop out: On is "0" and Cell is "c", both equal to their
    // defaults.
    QCOMPARE(treePaths(editor->tvTree), QStringList({QStringLiteral("Beta 1.0A"), QStringLiteral("Beta 1.0A\\Core"),
                                                     QStringLiteral("Beta 1.0A\\Core\\Main")}));
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Main")));
    // Label "x" and Key "AB" equal their defaults, Fix has no stored cells, and the row for Inner
    // goes together with its node.
    QCOMPARE(rowsOf(editor->dxinspParams), QStringList({QStringLiteral("back:Core"), QStringLiteral("text:Limit=7"),
                                                        QStringLiteral("array:Arr=<ТАБЛИЦА>")}));
    editor->acViewChangeParam->setChecked(false);
    QCOMPARE(treePaths(editor->tvTree).size(), 5);

    // This replaces the first editor, so the pointer used above is no longer valid from here on.
    TfmTemplateBodyEdit *defaults = env.open(1701);
    QVERIFY(!defaults->acViewChangeParam->isChecked());
    defaults->acViewChangeParam->setChecked(true);
    QCOMPARE(treePaths(defaults->tvTree), QStringList{QStringLiteral("Beta 1.0A")});
}

void tst_TemplateBody::arrayAndTableEditors_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("opened"); // what the opener was asked for; empty: refused
    for (const QString &engine : kivtest::engines()) {
        // The engine name goes in front of the tag, so that the same case has a distinct row name
        // for each engine.
        const auto row = [&](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag)));
        };
        row("array saved") << engine << "Main" << "Arr" << false << true << "array Таблица\"Arr\"";
        row("table cancelled") << engine << "Second" << "Tab" << false << false << "table Таблица\"Tab\"";
        row("table saved in a group") << engine << "Second" << "Tab" << true << true << "table Таблица\"Tab\"";
        row("fixed array saved in a group") << engine << "Main" << "Fix" << true << true << "array Таблица\"Fix\"";
        // The opener is set to answer "saved" here as well. The refusal therefore has to come from
        // the editor itself, before the opener is asked, and not from a cancelled dialog.
        row("variable-length array refused in a group") << engine << "Main" << "Arr" << true << true << "";
    }
}

// The editor of an array or table row opens with its caption; a save enables Apply
// and, in a group, marks the way to the parameter.
void tst_TemplateBody::arrayAndTableEditors()
{
    QFETCH(QString, engine);
    QFETCH(QString, section);
    QFETCH(QString, row);
    QFETCH(bool, group);
    QFETCH(bool, saved);
    QFETCH(QString, opened);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1700, group ? QList<qint32>{1700, 1701} : QList<qint32>{});
    QStringList asked;
    // Stands in for the real array and table editors. It records each request as kind plus
    // caption, and reports a save only for the expected row, so a request for the wrong row cannot
    // pass as a success.
    editor->OpenEditor = [&](InspectorRow *target, bool table, const QString &caption) {
        asked << (table ? QStringLiteral("table ") : QStringLiteral("array ")) + caption;
        return target->caption() == row && saved;
    };
    QTreeWidgetItem *node = nodeNamed(editor, section);
    editor->SelectNode(node);
    // The answer has to be queued before the button is pressed, because the message box comes up
    // inside that call. The check of remaining() afterwards proves that the box did appear.
    if (opened.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Групповое редактирование таблиц переменной длины запрещено!"));
    editor->dxinspParams->pressButton(rowNamed(editor->dxinspParams, row));
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(asked, opened.isEmpty() ? QStringList() : QStringList{opened});
    // A refused row counts as not written even though its "saved" column is true, so Apply has to
    // stay disabled and the nodes unmarked.
    const bool written = saved && !opened.isEmpty();
    QCOMPARE(editor->OkBtn->isEnabled(), written);
    // Walks from the section up to the application node. For Tab saved in a group that is Second,
    // Core and Beta 1.0A, each expected to be marked 1; for a single template the same nodes stay
    // 0 although the save was written.
    for (QTreeWidgetItem *n = node; n; n = n->parent())
        QCOMPARE(TTreeNode::ItemOf(n)->Changed, quint8(group && written ? 1 : 0));
}

// Without a replaced opener the real editors open, on the template, version, parameter
// and group of the body editor.
void tst_TemplateBody::realEditorInputs()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1700, {1700, 1701});
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Second")));
    QString seen;
    // The function runs in place of the operator once the dialog opens, so it is queued before the
    // button is pressed. If another kind of dialog opens, "seen" stays empty and the comparison
    // below fails. Rejected leaves nothing saved, hence the disabled Apply at the end.
    env.dialogs.runDialog([&](QDialog *dialog) {
        if (auto *table = qobject_cast<TfmTable *>(dialog))
            seen = QStringLiteral("%1 %2 %3 %4 %5").arg(table->windowTitle()).arg(table->TemplateId).arg(table->VersionId)
                       .arg(table->ParamId).arg(table->GroupIds.size());
        return int(QDialog::Rejected);
    });
    editor->dxinspParams->pressButton(rowNamed(editor->dxinspParams, QStringLiteral("Tab")));
    QCOMPARE(env.dialogs.remaining(), 0);
    // The numbers are template 1700, version 1601, table parameter 1532 and a group of 2
    // templates. Tab is parameter 1532; its cell 1533 must not be passed instead.
    QCOMPARE(seen, QStringLiteral("Таблица\"Tab\" 1700 1601 1532 2"));
    QVERIFY(!editor->OkBtn->isEnabled());
}

// Choosing another node first writes what was typed in the node left.
void tst_TemplateBody::pendingEditPosted()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.openAt(QStringLiteral("Main"));
    Inspector *inspector = editor->dxinspParams;
    // Inspector rows are top-level items of a tree widget, so the row's index leads to its item.
    // Column 0 holds the name and column 1 the value.
    QTreeWidgetItem *item = inspector->topLevelItem(inspector->indexOf(rowNamed(inspector, QStringLiteral("Label"))));
    inspector->setCurrentItem(item, 1);
    inspector->editItem(item, 1);
    auto *box = inspector->findChild<QPlainTextEdit *>();
    QVERIFY(box);
    // The text is put in without Enter or Tab, so the in-place editor is still open when the other
    // node is chosen, and only that choice can write the value. "typed" has 5 characters, exactly
    // the maximum for Label, whose LENVAL is 6.
    box->setPlainText(QStringLiteral("typed"));
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Second")));
    db::Query q(env.session.get());
    q.setSql(QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = 1700 AND PARAMID = 1521"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    q.open();
    QCOMPARE(q.value(QStringLiteral("PARAMVALUE")).toString(), QStringLiteral("typed"));
}

// Apply in a group commits every template's value and rebuilds the tree, which starts
// uncoloured again while the edited parameter keeps showing its own value.
void tst_TemplateBody::groupApply()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.open(1700, {1700, 1701});
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Main")));
    // Template 1700 holds "7" and 1701 holds "0", and the group edit shows "0". That is the
    // default and also the second template's value, so this check does not tell which of the two
    // the row took.
    QCOMPARE(rowNamed(editor->dxinspParams, QStringLiteral("Limit"))->text(), QStringLiteral("0"));
    InspectorRow *limit = rowNamed(editor->dxinspParams, QStringLiteral("Limit"));
    editor->dxinspParams->topLevelItem(editor->dxinspParams->indexOf(limit))->setText(1, QStringLiteral("12"));
    // Limit sits in Main, so a mark on its parent Core shows that the change is passed up the tree
    // and does not stop at the section.
    QCOMPARE(TTreeNode::ItemOf(nodeNamed(editor, QStringLiteral("Core")))->Changed, quint8(1));
    // The focus has to leave the inspector first, because Apply navigates instead of saving while
    // the inspector has it.
    editor->tvTree->setFocus();
    editor->OkBtn->click();
    QVERIFY(editor->Saved);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->OkBtn->isEnabled());
    QCOMPARE(TTreeNode::ItemOf(nodeNamed(editor, QStringLiteral("Core")))->Changed, quint8(0));
    // A second connection sees committed data only, so these values prove the commit; the editor's
    // own session would show them without one.
    auto other = env.server.connectAdmin();
    db::Query q(other.get());
    q.setSql(QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE PARAMID = 1520 ORDER BY TEMPLATECONFIGID"));
    q.setMacro(QStringLiteral("schema"), env.server.schema());
    q.open();
    QStringList committed;
    for (q.first(); !q.isEof(); q.next())
        committed << q.value(QStringLiteral("PARAMVALUE")).toString();
    // Only 1700 and 1701 have a row for parameter 1520, one value each in order of template id.
    // The edit has replaced both the "7" and the "0".
    QCOMPARE(committed, QStringList({QStringLiteral("12"), QStringLiteral("12")}));
    editor->SelectNode(nodeNamed(editor, QStringLiteral("Main")));
    QCOMPARE(rowNamed(editor->dxinspParams, QStringLiteral("Limit"))->text(), QStringLiteral("12"));
}

// The legend belongs to group edits; the tree, description and legend switches show
// and hide their panels; the style list sets the inspector's paint style.
void tst_TemplateBody::viewSwitches()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *single = env.open(1700);
    QVERIFY(!single->acViewLegend->isVisible());
    QVERIFY(!single->paLegend->isVisible());

    // The group is what brings the legend up: the template is the same as in the single edit
    // above.
    TfmTemplateBodyEdit *editor = env.open(1700, {1700, 1701});
    QVERIFY(editor->acViewLegend->isVisible());
    QVERIFY(editor->paLegend->isVisible());
    QCOMPARE(editor->paLegend->findChild<QLabel *>(QStringLiteral("laLegend"))->text(), QStringLiteral("Измененный параметр"));
    editor->acViewLegend->setChecked(false);
    QVERIFY(!editor->paLegend->isVisible());
    editor->acViewDesc->setChecked(false);
    QVERIFY(!editor->lblDesc->isVisible());
    // The button in the tree panel has to go through the action, so the switch shows released as
    // well. The panel can then be brought back by the action alone, though its own button is
    // hidden with it.
    editor->btnHideTree->click();
    QVERIFY(!editor->acViewTree->isChecked());
    QVERIFY(!editor->paTree->isVisible());
    editor->acViewTree->setChecked(true);
    QVERIFY(editor->paTree->isVisible());
    // The position in the list stands for a paint style: index 4 is Categorized here, and index 2
    // is Extended in layoutKept(). Reordering the list breaks both tests.
    editor->dxbarInspStyle->combo()->setCurrentIndex(4);
    QCOMPARE(editor->dxinspParams->paintStyle(), InspectorPaintStyle::Categorized);
    QVERIFY(editor->findChild<QToolButton *>(QStringLiteral("dxbtnShowUpdParam")));
    QVERIFY(editor->findChild<QToolButton *>(QStringLiteral("dxbtnCloseOnSave")));
}

// The operator's paint style and switches come back the next time; the
// changed-parameters view always starts released.
void tst_TemplateBody::layoutKept()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *first = env.open(1700);
    first->dxbarInspStyle->combo()->setCurrentIndex(2);
    first->acViewDesc->setChecked(false);
    first->acViewChangeParam->setChecked(true);
    // The first editor is hidden before open() is called again, since open() creates the new form
    // while the old one still exists.
    first->hide();
    TfmTemplateBodyEdit *again = env.open(1700);
    QCOMPARE(again->dxbarInspStyle->combo()->currentIndex(), 2);
    QCOMPARE(again->dxinspParams->paintStyle(), InspectorPaintStyle::Extended);
    QVERIFY(!again->acViewDesc->isChecked());
    QVERIFY(!again->lblDesc->isVisible());
    QVERIFY(!again->acViewChangeParam->isChecked());
    // Second holds nothing but defaults in template 1700, so it would be missing if the
    // changed-parameters view had come back with the other switches.
    QCOMPARE(again->tvTree->findItems(QStringLiteral("Second"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

// A text takes LenVal - 1 characters, a number 18, a binary value two digits a byte.
void tst_TemplateBody::maximumLengths()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.openAt(QStringLiteral("Main"));
    // Label has LENVAL 6, which leaves 5 characters. Key has LENVAL 2, so two bytes take 4 digits.
    // Limit has no LENVAL, and its 18 does not depend on the model.
    QCOMPARE(rowNamed(editor->dxinspParams, QStringLiteral("Label"))->maxLength(), 5);
    QCOMPARE(rowNamed(editor->dxinspParams, QStringLiteral("Limit"))->maxLength(), 18);
    QCOMPARE(rowNamed(editor->dxinspParams, QStringLiteral("Key"))->maxLength(), 4);
}

// Enter on a section row descends, Alt+Up comes back to the row it left from, Esc on
// a check row cancels the dialog.
void tst_TemplateBody::keys()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.openAt(QStringLiteral("Main"));
    Inspector *inspector = editor->dxinspParams;
    // Apply navigates only while the inspector has the focus of the active window.
    QApplication::setActiveWindow(editor);
    QVERIFY(QTest::qWaitForWindowActive(editor));
    inspector->setFocus();
    InspectorRow *inner = rowNamed(inspector, QStringLiteral("Inner"));
    inspector->setFocusedRow(inner);
    // In a dialog Enter could also press the default button, so the check that the editor is still
    // visible matters as much as the move to Inner.
    QTest::keyClick(inspector, Qt::Key_Return);
    QCOMPARE(editor->tvTree->currentItem()->text(0), QStringLiteral("Inner"));
    QVERIFY(editor->isVisible());
    QTest::keyClick(inspector, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(editor->tvTree->currentItem()->text(0), QStringLiteral("Main"));
    // Coming back restores the focus to the row for Inner, not to the top of the list, so the
    // operator can go on from the same place.
    QCOMPARE(inspector->focusedRow()->caption(), QStringLiteral("Inner"));

    editor->SelectNode(nodeNamed(editor, QStringLiteral("Inner")));
    inspector->setFocusedRow(rowNamed(inspector, QStringLiteral("On")));
    QTest::keyClick(inspector, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->result(), int(QDialog::Rejected));
}

// The operator edits the signed number Limit by keys alone: F2 on its name opens its
// value, Enter confirms what was typed, Tab confirms and moves to the next row; the name
// stays, no line break or tab reaches the value, and Cancel then leaves the template as
// it was at the last Apply.
void tst_TemplateBody::numberRowKeys()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.openAt(QStringLiteral("Main"));
    Inspector *inspector = editor->dxinspParams;
    QApplication::setActiveWindow(editor);
    QVERIFY(QTest::qWaitForWindowActive(editor));
    inspector->setFocus();
    InspectorRow *limit = rowNamed(inspector, QStringLiteral("Limit"));
    // Column 0 makes the name the current cell, so F2 has to lead to the value cell and not open
    // the name for editing.
    inspector->setCurrentItem(inspector->topLevelItem(inspector->indexOf(limit)), 0);

    QTest::keyClick(inspector, Qt::Key_F2);
    QPlainTextEdit *box = openBox(inspector);
    QVERIFY2(box, "F2 opens the value");
    QCOMPARE(box->toPlainText(), QStringLiteral("7"));
    // With everything selected, typing replaces the old "7"; otherwise the new digits would be
    // added to it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("9600"));
    QTest::keyClick(box, Qt::Key_Return);
    // The in-place editor may close only once events are processed, so the test waits for it
    // instead of checking at once.
    QTRY_VERIFY(!openBox(inspector));
    // Enter writes to the session straight away, before any Apply. That is why Apply becomes
    // enabled and why Cancel has something to undo at the end.
    QCOMPARE(storedValue(env, 1520), QStringLiteral("9600"));
    QCOMPARE(limit->text(), QStringLiteral("9600"));
    QCOMPARE(limit->caption(), QStringLiteral("Limit"));
    QCOMPARE(inspector->topLevelItem(inspector->indexOf(limit))->text(0), QStringLiteral("Limit"));
    QVERIFY(editor->OkBtn->isEnabled());
    QVERIFY(editor->isVisible());

    QTest::keyClick(inspector, Qt::Key_F2);
    box = openBox(inspector);
    QVERIFY(box);
    box->selectAll();
    // The minus sign has to pass the number check, since the parameter is signed.
    QTest::keyClicks(box, QStringLiteral("-12"));
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(!openBox(inspector));
    QCOMPARE(storedValue(env, 1520), QStringLiteral("-12"));
    QCOMPARE(inspector->focusedRow()->caption(), QStringLiteral("Label"));

    editor->CancelBtn->click();
    QVERIFY(!editor->isVisible());
    // Apply was not pressed in this test, so Cancel has to drop both "9600" and "-12" and return
    // to the "7" that Env committed.
    QCOMPARE(storedValue(env, 1520), QStringLiteral("7"));
}

void tst_TemplateBody::numberWithLineBreakRefused_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    for (const QString &engine : kivtest::engines()) {
        // The message repeats the refused text with its line break and then adds the sentence in
        // the session's language, so the expected string itself spans two lines.
        QTest::newRow(qPrintable(engine + QStringLiteral(":Russian")))
            << engine << RussianLanguage << QStringLiteral("9600\n9600 не является корректным числом!");
        QTest::newRow(qPrintable(engine + QStringLiteral(":English")))
            << engine << EnglishLanguage << QStringLiteral("9600\n9600 is not a valid number!");
    }
}

// A value pasted with a line break into a number row is refused with the system's
// message in the session's language; nothing is written.
void tst_TemplateBody::numberWithLineBreakRefused()
{
    QFETCH(QString, engine);
    QFETCH(int, language);
    QFETCH(QString, message);
    Env env(engine, language);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplateBodyEdit *editor = env.openAt(QStringLiteral("Main"));
    Inspector *inspector = editor->dxinspParams;
    QApplication::setActiveWindow(editor);
    QVERIFY(QTest::qWaitForWindowActive(editor));
    inspector->setFocus();
    InspectorRow *limit = rowNamed(inspector, QStringLiteral("Limit"));
    inspector->setCurrentItem(inspector->topLevelItem(inspector->indexOf(limit)), 1);
    QTest::keyClick(inspector, Qt::Key_F2);
    QPlainTextEdit *box = openBox(inspector);
    QVERIFY(box);
    // The text is set directly, as a paste would do it. Typed as keys, the line break would be an
    // Enter and confirm the value after the first "9600".
    box->setPlainText(QStringLiteral("9600\n9600"));
    env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(env.dialogs.remaining(), 0);
    // The refusal has to be reported once: a second box, for instance from another attempt to
    // write the same text, would count as unexpected.
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(storedValue(env, 1520), QStringLiteral("7"));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the test class with its Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(tst_TemplateBody)
#include "tst_templatebody.moc"

// What the template and configuration body editors share: value forms and checks,
// the key filter, row kinds and the navigation rows of each level, moving through the
// levels from the inspector, and the module and section tree.

#include "bodylayout.h"
#include "bodynavigator.h"
#include "bodypanels.h"
#include "bodyrows.h"
#include "bodytree.h"
#include "inspector.h"
#include "paramsource.h"
#include "paramvalue.h"
#include "uBaseForm.h"
#include "uOverloadInspClass.h"
#include "uTreeItems.h"

#include "testserver.h"

#include "query.h"
#include "session.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

// Lets a test column carry the rule list inside a QVariant. It has to stand at global scope, ahead
// of the first addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(TParamConfArr)

namespace {

// 0 is shown as "zero", 1 as "one"; values 0 to 50 allowed, 13 refused.
TParamConfArr notations()
{
    // The four texts are the rule group, its kind and two operands. A RANGE has its lower and
    // upper bound there, a VALUE only the first, and a NOTAT the stored form followed by the shown
    // one.
    return {{QStringLiteral("ACCEPT"), QStringLiteral("RANGE"), QStringLiteral("0"), QStringLiteral("50")},
            {QStringLiteral("EXCEPT"), QStringLiteral("VALUE"), QStringLiteral("13"), QString()},
            {QStringLiteral("NOTAT"), QStringLiteral("NOTAT"), QStringLiteral("0"), QStringLiteral("zero")},
            {QStringLiteral("NOTAT"), QStringLiteral("NOTAT"), QStringLiteral("1"), QStringLiteral("one")}};
}

TTreeNode *node(QTreeWidgetItem *parent, qint32 id, const QString &name, quint8 kind)
{
    // The description is made from the name, so "M" gets "M desc". The new node belongs to its
    // parent in the tree.
    return new TTreeNode(parent, std::make_unique<TTreeItem>(id, name, name + QStringLiteral(" desc"), kind, 0, 0));
}

// Application "App" > module 10 "M" > sections 20 "S1" (> 21 "S1a", 22 "S1b") and 23 "S2".
struct SmallTree
{
    // The tests find nodes by name, so the names must stay unique in the tree. S1 has two
    // sub-sections and S2 has none, which covers both kinds of section.
    SmallTree()
    {
        root = new TTreeNode(&tree, std::make_unique<TTreeItem>(1, QStringLiteral("App"), QString(), tikApplication, 0, 0));
        module = node(root, 10, QStringLiteral("M"), tikModule);
        s1 = node(module, 20, QStringLiteral("S1"), tikSection);
        node(s1, 21, QStringLiteral("S1a"), tikSection);
        node(s1, 22, QStringLiteral("S1b"), tikSection);
        node(module, 23, QStringLiteral("S2"), tikSection);
    }
    // The tree owns the nodes behind the raw pointers below, so they are valid only as long as it
    // lives and is not cleared.
    QTreeWidget tree;
    Inspector inspector;
    QTreeWidgetItem *root;
    QTreeWidgetItem *module;
    QTreeWidgetItem *s1;
};

// Turns the rows into text such as "back:App" or "section:S1", so that one comparison checks kind,
// caption and order.
QStringList rowsOf(const Inspector &inspector)
{
    QStringList rows;
    for (int i = 0; i < inspector.rowCount(); ++i) {
        const InspectorRow *row = inspector.row(i);
        // A row of none of the three navigation classes counts as a value, so a new navigation
        // class would appear here as "value" until it is added.
        const char *kind = dynamic_cast<const TConfBack *>(row)      ? "back"
                           : dynamic_cast<const TConfApp *>(row)     ? "module"
                           : dynamic_cast<const TConfSection *>(row) ? "section"
                                                                     : "value";
        rows << QLatin1String(kind) + QLatin1Char(':') + row->caption();
    }
    return rows;
}

} // namespace

// Only the tree test needs a database server; the others work on plain functions and widgets.
class tst_BodyCommon : public QObject
{
    Q_OBJECT
private slots:
    void valueForms_data();
    void valueForms();
    void binaryCheck_data();
    void binaryCheck();
    void keyFilter_data();
    void keyFilter();
    void maxLength_data();
    void maxLength();
    void rulesText();
    void specFromRecord();
    void rowKinds_data();
    void rowKinds();
    void levelRows_data();
    void levelRows();
    void navigation();
    void keys_data();
    void keys();
    void layoutKeepsPanelsAndHeader();
    void panels();
    void treeShowsWhatPasses_data() { kivtest::addEngineRows(); }
    void treeShowsWhatPasses();
};

void tst_BodyCommon::valueForms_data()
{
    QTest::addColumn<TParamConfArr>("defs");
    QTest::addColumn<int>("baseType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no rules keep the text") << TParamConfArr() << int(pbtStr) << QStringLiteral("a zero") << QStringLiteral("a zero")
                                            << QStringLiteral("a zero");
    // For a number the typed text as a whole is looked up: "zero" is stored as 0 and shown as
    // "zero" again.
    QTest::newRow("number by its whole notation") << notations() << int(pbtUInt) << QStringLiteral("zero") << QStringLiteral("0")
                                                  << QStringLiteral("zero");
    // There is no notation for 7, so the stored and the shown form are both the typed text.
    QTest::newRow("number without a notation") << notations() << int(pbtUInt) << QStringLiteral("7") << QStringLiteral("7")
                                               << QStringLiteral("7");
    // In a text the notations are replaced wherever they occur: "one zero" becomes "1 0" in
    // storage and reads "one zero" again when shown.
    QTest::newRow("text maps every notation inside") << notations() << int(pbtStr) << QStringLiteral("one zero")
                                                     << QStringLiteral("1 0") << QStringLiteral("one zero");
}

void tst_BodyCommon::valueForms()
{
    QFETCH(TParamConfArr, defs);
    QFETCH(int, baseType);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const TypedValue value = ParamValue::fromTyped(defs, baseType, typed);
    QCOMPARE(value.stored, stored);
    QCOMPARE(value.shown, shown);
    // Goes the other way, from the stored form alone, as when a saved value is loaded. It has to
    // give the same text as typing did.
    QCOMPARE(ParamValue::shownForm(defs, baseType, stored), shown);
}

void tst_BodyCommon::binaryCheck_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("even length") << QStringLiteral("AB01") << QString();
    // A length of zero counts as even, so an empty value is accepted.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("odd length") << QStringLiteral("ABC")
                                << QStringLiteral("Длина бинарного значения \"ABC\" не кратна 2!\n"
                                                  "Будет сохранено последнее корректное значение");
    // This value has four characters, so the check for an even length would let it pass. The line
    // break has to be caught on its own and has its own message.
    QTest::newRow("line break") << QStringLiteral("A\nBC")
                                << QStringLiteral("Значение \"A\nBC\" задано не правильно!\n"
                                                  "Будет сохранено последнее корректное значение");
}

void tst_BodyCommon::binaryCheck()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Stays empty when nothing is thrown, which is what the accepted cases expect. An exception of
    // another type is not caught here and fails the test.
    QString raised;
    try {
        ParamValue::checkBinary(value);
    } catch (const EMyException &e) {
        raised = e.message();
    }
    QCOMPARE(raised, message);
}

void tst_BodyCommon::keyFilter_data()
{
    QTest::addColumn<bool>("rules");
    QTest::addColumn<int>("baseType");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("passes");
    QTest::newRow("unsigned digit") << false << int(pbtUInt) << QStringLiteral("7") << true;
    QTest::newRow("unsigned minus") << false << int(pbtUInt) << QStringLiteral("-") << false;
    QTest::newRow("unsigned letter") << false << int(pbtUInt) << QStringLiteral("a") << false;
    // The sign is what separates the two number types: a minus passes for a signed value and is
    // refused for an unsigned one.
    QTest::newRow("signed minus") << false << int(pbtInt) << QStringLiteral("-") << true;
    QTest::newRow("signed letter") << false << int(pbtInt) << QStringLiteral("x") << false;
    QTest::newRow("text letter") << false << int(pbtStr) << QStringLiteral("x") << true;
    QTest::newRow("binary letter") << false << int(pbtBin) << QStringLiteral("F") << true;
    // 0 is the stored form of "zero" in the rules, so the operator has to use the notation and the
    // digit itself is refused.
    QTest::newRow("stored notation form swallowed") << true << int(pbtUInt) << QStringLiteral("0") << false;
    // 5 has no notation, so it passes as it would without rules.
    QTest::newRow("other digit under rules") << true << int(pbtUInt) << QStringLiteral("5") << true;
    // The rules add to the filter of the base type and do not replace it.
    QTest::newRow("letter under rules still filtered") << true << int(pbtUInt) << QStringLiteral("q") << false;
}

void tst_BodyCommon::keyFilter()
{
    QFETCH(bool, rules);
    QFETCH(int, baseType);
    QFETCH(QString, key);
    QFETCH(bool, passes);
    // The filter works on one character at a time, so only the first one of the column counts.
    QCOMPARE(ParamValue::acceptsKey(rules ? notations() : TParamConfArr(), baseType, key.at(0)), passes);
}

void tst_BodyCommon::maxLength_data()
{
    QTest::addColumn<int>("baseType");
    QTest::addColumn<int>("lenVal");
    QTest::addColumn<int>("expected");
    // A stored length of 21 includes the terminator, which leaves 20 characters to type.
    QTest::newRow("text leaves room for the terminator") << int(pbtStr) << 21 << 20;
    // An unknown length of 0 must stay 0; taking one off for the terminator would give -1.
    QTest::newRow("text of unknown length") << int(pbtStr) << 0 << 0;
    // Numbers get 18 characters whatever their stored length is, here 4 and in the next row 2.
    QTest::newRow("signed") << int(pbtInt) << 4 << 18;
    QTest::newRow("unsigned") << int(pbtUInt) << 2 << 18;
    // Eight bytes are typed as 16 digits.
    QTest::newRow("binary: two digits a byte") << int(pbtBin) << 8 << 16;
    QTest::newRow("undefined") << int(pbtUnDef) << 8 << 0;
}

void tst_BodyCommon::maxLength()
{
    QFETCH(int, baseType);
    QFETCH(int, lenVal);
    QFETCH(int, expected);
    QCOMPARE(ParamValue::maxLength(baseType, lenVal), expected);
}

void tst_BodyCommon::rulesText()
{
    // Fixes the order of the three parts: allowed values, refused values, then notations. A range
    // is written as "0 - 50" and a notation as its stored form followed by its shown one.
    QCOMPARE(ParamValue::rulesText(notations()),
             QStringLiteral("-- Допустимые значения --\n0 - 50\n-- Недопустимые значения --\n13\n"
                            "-- Представления значений --\n0 в виде zero\n1 в виде one"));
    // Without rules there must be no headings either.
    QVERIFY(ParamValue::rulesText({}).isEmpty());
}

void tst_BodyCommon::specFromRecord()
{
    // The lower limit comes as text and the upper one as a number; both have to end up as 64-bit
    // integers.
    const ParamRowSpec limited = ParamRowSpec::fromRecord(
        {{QStringLiteral("PARAMID"), 5}, {QStringLiteral("MINVAL"), QStringLiteral("-3")}, {QStringLiteral("MAXVAL"), 9}});
    QCOMPARE(limited.limits.Min, qint64(-3));
    QCOMPARE(limited.limits.Max, qint64(9));
    // A null and an empty string both mean that there is no limit. Reading them as 0 would wrongly
    // close the range.
    const ParamRowSpec open = ParamRowSpec::fromRecord({{QStringLiteral("PARAMID"), 5},
                                                        {QStringLiteral("MINVAL"), QVariant()},
                                                        {QStringLiteral("MAXVAL"), QStringLiteral("")}});
    QCOMPARE(open.limits.Min, NoLowerLimit);
    QCOMPARE(open.limits.Max, NoUpperLimit);
}

void tst_BodyCommon::rowKinds_data()
{
    QTest::addColumn<bool>("isEnum");
    QTest::addColumn<int>("baseType");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("rowClass");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("height");
    // The enumeration flag wins over the base type: this would be a number, yet it gets the
    // read-only button row.
    QTest::newRow("enumeration") << true << int(pbtUInt) << QStringLiteral("On") << "TConfBtn" << true << 0 << 0;
    QTest::newRow("Boolean") << false << int(pbtBool) << QStringLiteral("1") << "TConfCheck" << false << 0 << 0;
    // One line of text makes a row 17 high, and a number may have 18 characters.
    QTest::newRow("number") << false << int(pbtInt) << QStringLiteral("42") << "TConfText" << false << 18 << 17;
    // The carriage return and line feed together count as one break, so two lines give 2 * 17 =
    // 34. The length of 10 set below leaves 9 characters after the terminator.
    QTest::newRow("text of two lines") << false << int(pbtStr) << QStringLiteral("a\r\nb") << "TConfText" << false << 9 << 34;
}

void tst_BodyCommon::rowKinds()
{
    QFETCH(bool, isEnum);
    QFETCH(int, baseType);
    QFETCH(QString, shown);
    QFETCH(QString, rowClass);
    QFETCH(bool, readOnly);
    QFETCH(int, maxLength);
    QFETCH(int, height);
    Inspector inspector;
    BodyRows rows(&inspector);
    ParamRowSpec spec;
    spec.paramId = 77;
    spec.name = QStringLiteral("P");
    spec.isEnum = isEnum;
    spec.baseType = baseType;
    spec.paramTypeId = 5;
    spec.lenVal = 10;
    InspectorRow *row = rows.addParam(spec, shown);
    // Gives an empty string for any other class, so the comparison fails with a readable message.
    const QString actual = dynamic_cast<TConfBtn *>(row)     ? QStringLiteral("TConfBtn")
                           : dynamic_cast<TConfCheck *>(row) ? QStringLiteral("TConfCheck")
                           : dynamic_cast<TConfText *>(row)  ? QStringLiteral("TConfText")
                                                             : QString();
    QCOMPARE(actual, rowClass);
    QCOMPARE(row->text(), shown);
    // The tag carries the parameter id from the row description.
    QCOMPARE(row->tag(), 77);
    QCOMPARE(row->isReadOnly(), readOnly);
    QCOMPARE(row->maxLength(), maxLength);
    QCOMPARE(row->height(), height);
    // The value details sit in a second base class, reached by a cast across the hierarchy. Each
    // of the three row classes must have it, or the cast gives null here.
    QCOMPARE(dynamic_cast<TConfValueInfo *>(row)->BaseType.Code, baseType);
    QCOMPARE(dynamic_cast<TConfValueInfo *>(row)->ParamTypeID, 5);
    // The description can be found again from the row, which is how code holding only a row gets
    // at its parameter.
    QCOMPARE(rows.specOf(row)->paramId, 77);
    // Empties the inspector too, so the row pointer must not be used from here on.
    rows.clear();
    QCOMPARE(inspector.rowCount(), 0);
}

void tst_BodyCommon::levelRows_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("application lists its modules") << QStringLiteral("App") << QStringList{QStringLiteral("module:M")};
    // M has the sections S1 and S2, but only S1 appears among its rows.
    QTest::newRow("module offers its first section only")
        << QStringLiteral("M") << QStringList{QStringLiteral("back:App"), QStringLiteral("section:S1")};
    // The rows stand in the order in which the three calls of the test add them: leading,
    // parameters, trailing.
    QTest::newRow("section: parameters between back and sub-sections")
        << QStringLiteral("S1")
        << QStringList{QStringLiteral("back:M"), QStringLiteral("value:P"), QStringLiteral("section:S1a"),
                       QStringLiteral("section:S1b")};
    QTest::newRow("section without sub-sections") << QStringLiteral("S2")
                                                  << QStringList{QStringLiteral("back:M"), QStringLiteral("value:P")};
}

void tst_BodyCommon::levelRows()
{
    QFETCH(QString, level);
    QFETCH(QStringList, expected);
    SmallTree t;
    BodyRows rows(&t.inspector);
    // Searches all levels for the exact name, so "S1" does not also match "S1a". No match gives
    // null, which the next check catches.
    QTreeWidgetItem *at = t.tree.findItems(level, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(at);
    rows.addLeadingRows(at);
    // Parameters belong to sections only, so the application and module levels get navigation rows
    // alone.
    if (TTreeNode::ItemOf(at)->Kind == tikSection) {
        ParamRowSpec spec;
        spec.name = QStringLiteral("P");
        rows.addParam(spec, QString());
    }
    rows.addTrailingRows(at);
    QCOMPARE(rowsOf(t.inspector), expected);
    // The application has no level above it and starts with a module row, so the cast gives null
    // there and these checks are skipped.
    if (auto *back = dynamic_cast<TConfBack *>(t.inspector.row(0))) {
        QCOMPARE(back->BackNode, at->parent());
        QCOMPARE(back->hint(), QStringLiteral("Перейти на уровень выше"));
    }
}

// Opening a row descends and remembers where the operator was; the back row and Alt+Up
// return there.
void tst_BodyCommon::navigation()
{
    SmallTree t;
    BodyRows rows(&t.inspector);
    BodyNavigator navigator(&t.tree, &t.inspector);
    // Plays the editor's part: whenever the current node changes, the rows are built anew. It is
    // connected before the first node is selected, so that selection fills the inspector as well.
    QObject::connect(&t.tree, &QTreeWidget::currentItemChanged, &t.tree, [&](QTreeWidgetItem *current) {
        rows.clear();
        rows.addLeadingRows(current);
        rows.addTrailingRows(current);
    });
    // No parameters are added here, so the rows of S1 are back to M, S1a and S1b, with the indexes
    // 0 to 2.
    t.tree.setCurrentItem(t.s1);
    QCOMPARE(rowsOf(t.inspector).last(), QStringLiteral("section:S1b"));
    // The handler clears the inspector while open() is still running, so the row passed in is no
    // longer in the inspector once the current node has changed.
    QVERIFY(navigator.open(t.inspector.row(2)));
    QCOMPARE(t.tree.currentItem()->text(0), QStringLiteral("S1b"));
    QVERIFY(navigator.goUp());
    QCOMPARE(t.tree.currentItem(), t.s1);
    // The rows were rebuilt on the way down and again on the way up, so the focus has to land on
    // the new row 2 and not on the old object.
    QCOMPARE(t.inspector.focusedRow(), t.inspector.row(2));
    // Without a row there is nothing to open, and the call reports that instead of failing.
    QVERIFY(!navigator.open(nullptr));

    t.tree.setCurrentItem(t.root);
    t.inspector.setFocusedRow(t.inspector.row(0));
    // The application is the top level, so there is nowhere to go, even with a row focused.
    QVERIFY(!navigator.goUp());
    // The first row of the application is module M itself, not a back row.
    QVERIFY(navigator.open(t.inspector.row(0)));
    QCOMPARE(t.tree.currentItem(), t.module);
}

void tst_BodyCommon::keys_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed"); // "apply", "cancel", "up" or empty
    QTest::newRow("Enter on a section row applies") << "section" << int(Qt::Key_Return) << 0 << "apply";
    // On a value row Enter does not reach the apply callback, unlike on a section row.
    QTest::newRow("Enter on a value row does not") << "text" << int(Qt::Key_Return) << 0 << "";
    QTest::newRow("Esc on a check row cancels") << "check" << int(Qt::Key_Escape) << 0 << "cancel";
    QTest::newRow("Esc on a text row does not") << "text" << int(Qt::Key_Escape) << 0 << "";
    QTest::newRow("Alt+Up goes a level up") << "text" << int(Qt::Key_Up) << int(Qt::AltModifier) << "up";
}

void tst_BodyCommon::keys()
{
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    SmallTree t;
    BodyRows rows(&t.inspector);
    t.tree.setCurrentItem(t.s1);
    // Puts a back row to M first, so the row under test is the second one.
    rows.addBack(t.s1);
    ParamRowSpec spec;
    // A Boolean type gives the check row and a string type the text row. For "section" this
    // description stays unused.
    spec.baseType = row == QLatin1String("check") ? int(pbtBool) : int(pbtStr);
    InspectorRow *focused = row == QLatin1String("section") ? t.inspector.add<TConfSection>() : rows.addParam(spec, QString());
    BodyNavigator navigator(&t.tree, &t.inspector);
    QString seen;
    navigator.installKeys([&] { seen = QStringLiteral("apply"); }, [&] { seen = QStringLiteral("cancel"); });
    // Alt+Up has no callback, so it is recognised by the tree moving from S1 to M. The connection
    // is made after S1 was selected, or that selection would count as "up" already.
    QObject::connect(&t.tree, &QTreeWidget::currentItemChanged, &t.tree, [&] { seen = QStringLiteral("up"); });
    t.inspector.setFocusedRow(focused);
    // The key goes to the inspector with the chosen row focused, since the kind of that row
    // decides what the key does.
    QTest::keyClick(&t.inspector, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(seen, pressed);
}

// Splitters never squeeze a panel below 31 pixels; the value header keeps 21 pixels
// right of the divider as it moves.
void tst_BodyCommon::layoutKeepsPanelsAndHeader()
{
    QSplitter splitter;
    // Widgets created with the splitter as parent become its panes in that order, so these are
    // panes 0 and 1. Both must exist before keepPanels() is called.
    auto *left = new QWidget(&splitter);
    new QWidget(&splitter);
    BodyLayout::keepPanels(&splitter);
    QCOMPARE(left->minimumWidth(), 31);
    QVERIFY(!splitter.isCollapsible(0));
    QVERIFY(!splitter.isCollapsible(1));

    QWidget header;
    Inspector inspector;
    // Declared after its parent, so it is destroyed first and takes itself out of the parent. The
    // other way round the parent would try to delete an object on the stack.
    QLabel value(&header);
    value.move(0, 2);
    BodyLayout::followDivider(&inspector, &value);
    // The label is placed as soon as it is connected, before the divider has moved.
    QCOMPARE(value.x(), inspector.header()->sectionSize(0) + 21);
    inspector.header()->resizeSection(0, 150);
    // 150 for the first column and 21 more give 171. Only x follows the divider; the 2 set by
    // move() above stays.
    QCOMPARE(value.pos(), QPoint(171, 2));
}

// The panels come with the names the editors' layouts and tests look for, the rules
// panel hidden and the value header over the values.
void tst_BodyCommon::panels()
{
    QWidget form;
    // The inspector, the description and the rules panel take their object names from the caller,
    // while the tree has a fixed one.
    const BodyPanels p = BodyPanels::create(&form, QStringLiteral("dxinspArea"), QStringLiteral("reDesc"),
                                            QStringLiteral("reRules"));
    QCOMPARE(p.tree->objectName(), QStringLiteral("tvTree"));
    QCOMPARE(p.hideTree->text(), QStringLiteral("X"));
    QCOMPARE(p.inspector->objectName(), QStringLiteral("dxinspArea"));
    QCOMPARE(p.desc->objectName(), QStringLiteral("reDesc"));
    QCOMPARE(p.rules->objectName(), QStringLiteral("reRules"));
    QCOMPARE(p.rules->font().family(), QStringLiteral("Courier New"));
    // The form is not shown, so isVisible() would be false for all its panels. isHidden() tells
    // that this one was hidden explicitly.
    QVERIFY(p.rules->isHidden());
    QCOMPARE(p.treePanel->minimumWidth(), 31);
    QCOMPARE(p.desc->minimumHeight(), 31);
    p.inspector->header()->resizeSection(0, 90);
    // The header follows the divider without further set-up by the caller: 90 + 21 = 111.
    QCOMPARE(p.valueHeader->x(), 111);
    QCOMPARE(p.valueHeader->text(), QStringLiteral("Значение параметра"));
}

// The tree holds the modules and sections the editor's tests pass; a refused section
// takes its sub-sections with it, and a version without modules leaves the tree empty.
void tst_BodyCommon::treeShowsWhatPasses()
{
    QFETCH(QString, engine);
    kivtest::TestServer server(engine, kivtest::TestServer::Install);
    KIV_REQUIRE_SERVER(server);
    auto session = server.connectAdmin();
    // The section ids run against SECTIONORDER: 920 is "Second" and 921 "First". Below M1 this
    // gives First with Inner, and Second with Hidden and, under that, Below. Parents are inserted
    // before their children.
    const QStringList inserts{
        QStringLiteral("APPTYPE (APPTYPEID, APPTYPENAME) VALUES (900, 'POS')"),
        QStringLiteral("APPLICATION (APPID, APPNAME, APPTYPEID) VALUES (902, 'A', 900)"),
        QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (903, 902, '1', 'A')"),
        QStringLiteral("MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (910, 902, 1, 'M1')"),
        QStringLiteral("MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (911, 902, 2, 'M2')"),
        QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, SECTIONNAME, SECTIONORDER) VALUES (920, 910, 'Second', 2)"),
        QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, SECTIONNAME, SECTIONORDER) VALUES (921, 910, 'First', 1)"),
        QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, SECTIONORDER) VALUES (922, 910, 921, 'Inner', 1)"),
        QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, SECTIONORDER) VALUES (923, 910, 920, 'Hidden', 1)"),
        QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, PARENTID, SECTIONNAME, SECTIONORDER) VALUES (924, 910, 923, 'Below', 1)"),
    };
    for (const QString &row : inserts) {
        db::Query q(session.get());
        q.setSql(QStringLiteral("INSERT INTO &schema.") + row);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }
    // Links each section to version 903, the one the tree is built for.
    for (int section : {920, 921, 922, 923, 924}) {
        db::Query q(session.get());
        q.setSql(QStringLiteral("INSERT INTO &schema.SECTION_VER (SECTIONID, APPLICATIONVERSIONID) VALUES (:S, 903)"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.setParamValue(QStringLiteral("S"), section);
        q.execSql();
    }
    const ParamSource source(session.get(), server.schema());
    BodyTree builder(source, 903);
    // Module 911 is handed to build() below but refused here, so it must not appear.
    builder.moduleShown = [](qint32 id) { return id != 911; };
    // Only 923 is refused. Section 924 passes this test and still has to disappear, because its
    // parent is not in the tree.
    builder.sectionShown = [](qint32 id) { return id != 923; };
    QTreeWidget tree;
    QTreeWidgetItem *root = builder.build(
        &tree, std::make_unique<TTreeItem>(2, QStringLiteral("A 1A"), QString(), tikApplication, 0, 0),
        {{910, QStringLiteral("M1"), QString()}, {911, QStringLiteral("M2"), QString()}});
    QVERIFY(root);
    QVERIFY(root->isExpanded());
    QStringList paths;
    // The iterator visits a node before its children and siblings in order, so the list checks
    // nesting and order at once.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        paths << BodyTree::pathOf(*it);
    // First comes before Second although its id is higher, so SECTIONORDER decides. The names
    // along a path are joined with a backslash.
    QCOMPARE(paths, QStringList({QStringLiteral("A 1A"), QStringLiteral("A 1A\\M1"), QStringLiteral("A 1A\\M1\\First"),
                                 QStringLiteral("A 1A\\M1\\First\\Inner"), QStringLiteral("A 1A\\M1\\Second")}));
    // The starting point is the first module and not the application node above it.
    QCOMPARE(BodyTree::startNode(root)->text(0), QStringLiteral("M1"));
    QCOMPARE(BodyTree::findNode(&tree, 922, tikSection)->text(0), QStringLiteral("Inner"));
    // The id alone is not enough: 922 is a section, so looking for a module with that number finds
    // nothing.
    QVERIFY(!BodyTree::findNode(&tree, 922, tikModule));

    // Builds into the same tree again, so the nodes from the first call must go and root is no
    // longer valid. A null result tells the caller that there is nothing to show.
    QVERIFY(!builder.build(&tree, std::make_unique<TTreeItem>(2, QStringLiteral("A"), QString(), tikApplication, 0, 0), {}));
    QCOMPARE(tree.topLevelItemCount(), 0);
}

// The tests create widgets, so they need a full application object and not just a core one.
QTEST_MAIN(tst_BodyCommon)
#include "tst_bodycommon.moc"

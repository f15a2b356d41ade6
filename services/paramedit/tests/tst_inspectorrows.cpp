// The inspector rows and tree items: what the parameter editors rely on when they tell
// rows apart by class, size text rows by their line count, and mark changed nodes.

#include "inspector.h"
#include "inspectorstylebox.h"
#include "uOverloadInspClass.h"
#include "uTreeItems.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

class tst_InspectorRows : public QObject
{
    Q_OBJECT
private slots:
    void lineCountSetsHeight_data();
    void lineCountSetsHeight();
    void classDecidesBehaviour();
    void navigationRowsAreReadOnly_data();
    void navigationRowsAreReadOnly();
    void checkRowShowsOneOrZero();
    void editsReachRowAndHandler();
    void buttonOnlyOnButtonRows();
    void treeNodeCarriesItem();
    void markChangedReachesAncestors();
    void changedColourSparesFirstNode_data();
    void changedColourSparesFirstNode();
    void selectedNodeIsBold();
    void paintStylesLookDistinct();
    void paintStyleShowsOnScreen_data();
    void paintStyleShowsOnScreen();
    void styleBoxChoosesByPosition();
    void maxLengthCutsTyping_data();
    void maxLengthCutsTyping();
    void ctrlArrowsMoveFocus_data();
    void ctrlArrowsMoveFocus();
};

// A line is 17 pixels high, so three lines give 51 and two give 34. A userHeight of 0 means that
// the row is not resized between the two calls.
void tst_InspectorRows::lineCountSetsHeight_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("userHeight");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("expected");
    QTest::newRow("three lines") << 3 << 0 << 3 << 51;
    // Setting the count that is already there must not touch the height, or a row stretched or
    // shrunk by hand would jump back on every refresh.
    QTest::newRow("same count keeps the operator's height") << 3 << 40 << 3 << 40;
    // A changed count overrides the manual height: from 40 the row goes to 2 * 17 = 34.
    QTest::newRow("new count resizes again") << 3 << 40 << 2 << 34;
    QTest::newRow("one line") << 1 << 0 << 1 << 17;
}

void tst_InspectorRows::lineCountSetsHeight()
{
    QFETCH(int, first);
    QFETCH(int, userHeight);
    QFETCH(int, second);
    QFETCH(int, expected);
    Inspector inspector;
    auto *row = inspector.add<TConfText>();
    row->SetLineCount(first);
    if (userHeight > 0)
        row->setHeight(userHeight);
    row->SetLineCount(second);
    QCOMPARE(row->LineCount(), second);
    QCOMPARE(row->height(), expected);
    // The tree lays out by the item's size hint, so the hint has to follow the height kept in the
    // row.
    QCOMPARE(inspector.topLevelItem(0)->sizeHint(0).height(), expected);
}

// Two navigation rows with the same tag and caption: the editors tell them apart by class.
void tst_InspectorRows::classDecidesBehaviour()
{
    Inspector inspector;
    auto *section = inspector.add<TConfSection>();
    auto *group = inspector.add<TConfGroup>();
    // The casts give both pointers one common type, without which the braced list would not
    // compile.
    for (InspectorRow *row : {static_cast<InspectorRow *>(section), static_cast<InspectorRow *>(group)}) {
        row->setTag(7);
        row->setCaption(QStringLiteral("Связь"));
    }
    QStringList opened;
    inspector.onRowActivated = [&](InspectorRow *row) {
        // Tag and caption are the same for both rows, so the dynamic type is all that separates
        // them. If one of the two classes came to derive from the other, the order of these
        // branches would start to matter.
        if (dynamic_cast<TConfSection *>(row))
            opened << QStringLiteral("section %1").arg(row->tag());
        else if (dynamic_cast<TConfGroup *>(row))
            opened << QStringLiteral("group %1").arg(row->tag());
    };
    inspector.activateRow(group);
    inspector.activateRow(section);
    QCOMPARE(opened, QStringList({QStringLiteral("group 7"), QStringLiteral("section 7")}));
}

void tst_InspectorRows::navigationRowsAreReadOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("back") << 0;
    QTest::newRow("app") << 1;
    QTest::newRow("section") << 2;
    QTest::newRow("group") << 3;
    QTest::newRow("build") << 4;
}

void tst_InspectorRows::navigationRowsAreReadOnly()
{
    QFETCH(int, kind);
    Inspector inspector;
    InspectorRow *row = nullptr;
    // The row class is a template argument and cannot come from the data table, so the table
    // carries a number that is mapped to a class here.
    switch (kind) {
    case 0: row = inspector.add<TConfBack>(); break;
    case 1: row = inspector.add<TConfApp>(); break;
    case 2: row = inspector.add<TConfSection>(); break;
    case 3: row = inspector.add<TConfGroup>(); break;
    default: row = inspector.add<TConfBuild>(); break;
    }
    // The request to make the row writable has to be ignored. The checks below look at both the
    // row and its tree item, since the item's flags decide whether the view opens an editor.
    row->setReadOnly(false);
    QVERIFY(row->isCategory());
    QVERIFY(row->isReadOnly());
    QVERIFY(!(inspector.topLevelItem(0)->flags() & Qt::ItemIsEditable));
}

void tst_InspectorRows::checkRowShowsOneOrZero()
{
    Inspector inspector;
    auto *row = inspector.add<TConfCheck>();
    // A new check row already reads "0" and not an empty text.
    QCOMPARE(row->text(), QStringLiteral("0"));
    row->setChecked(true);
    QCOMPARE(row->text(), QStringLiteral("1"));
    QCOMPARE(inspector.topLevelItem(0)->text(1), QStringLiteral("1"));
    QCOMPARE(inspector.topLevelItem(0)->checkState(1), Qt::Checked);
    // The link works in both directions: setChecked changes the text, and setting the text changes
    // the check, in the row as well as in column 1 of the tree item.
    row->setText(QStringLiteral("0"));
    QVERIFY(!row->isChecked());
    QCOMPARE(inspector.topLevelItem(0)->checkState(1), Qt::Unchecked);
}

// What the operator types or toggles reaches the row and the editor's handler; a
// read-only row refuses the change.
void tst_InspectorRows::editsReachRowAndHandler()
{
    Inspector inspector;
    auto *text = inspector.add<TConfText>();
    auto *check = inspector.add<TConfCheck>();
    auto *locked = inspector.add<TConfText>();
    locked->setText(QStringLiteral("fixed"));
    locked->setReadOnly(true);
    QList<InspectorRow *> edited;
    inspector.onEdited = [&](InspectorRow *row) { edited << row; };
    // Writing to the tree item stands in for the operator, because an item view's editor also
    // delivers its result through the item's data. Column 1 holds the value.
    inspector.topLevelItem(0)->setText(1, QStringLiteral("abc"));
    inspector.topLevelItem(1)->setCheckState(1, Qt::Checked);
    inspector.topLevelItem(2)->setText(1, QStringLiteral("typed"));
    QCOMPARE(text->text(), QStringLiteral("abc"));
    QVERIFY(check->isChecked());
    // The refused text must not stay in the row, and the handler must not hear of it: the list
    // below has two entries for three attempts.
    QCOMPARE(locked->text(), QStringLiteral("fixed"));
    QCOMPARE(edited, QList<InspectorRow *>({text, check}));
    // Setting a value in code is no edit of the operator's.
    text->setText(QStringLiteral("code"));
    QCOMPARE(edited.size(), 2);
}

void tst_InspectorRows::buttonOnlyOnButtonRows()
{
    Inspector inspector;
    auto *array = inspector.add<TConfArray>();
    auto *table = inspector.add<TConfTable>();
    auto *value = inspector.add<TConfBtn>();
    auto *text = inspector.add<TConfText>();
    QList<InspectorRow *> pressed;
    inspector.onButtonClick = [&](InspectorRow *row) { pressed << row; };
    // The text row is pressed too, to show that a row without a button ignores the call.
    for (InspectorRow *row : {static_cast<InspectorRow *>(array), static_cast<InspectorRow *>(table),
                              static_cast<InspectorRow *>(value), static_cast<InspectorRow *>(text)})
        inspector.pressButton(row);
    QCOMPARE(pressed, QList<InspectorRow *>({array, table, value}));
    QVERIFY(inspector.itemWidget(inspector.topLevelItem(0), 2));
    QVERIFY(!inspector.itemWidget(inspector.topLevelItem(3), 2));
    // Pressing a button also moves the focus to its row. The last press was on the text row, and
    // since it was ignored, the focus stays on the row before.
    QCOMPARE(inspector.focusedRow(), value);
}

// A group node keeps its synchronisation value, and the item dies with its node.
void tst_InspectorRows::treeNodeCarriesItem()
{
    QTreeWidget tree;
    // A node takes over its item through the unique_ptr and belongs to the tree or to its parent
    // node, so nothing here is deleted by hand.
    auto *build = new TTreeNode(&tree, std::make_unique<TTreeItem>(10, QStringLiteral("B1"), QString(), tikBuild, 0, 0));
    auto *groups = new TTreeNode(build, std::make_unique<TTreeItem>(2, QStringLiteral("Groups"), QString(), tikBuildGroups, 0, 0));
    // The last constructor argument is the one read back as Synch. It is 1 here and 0 in the nodes
    // above, so a value taken from a parent would be noticed.
    auto *group = new TTreeNode(groups, std::make_unique<TTreeItem>(55, QStringLiteral("Fonts"), QStringLiteral("d"), tikFileGroup, 0, 1));
    QTreeWidgetItem *plain = new QTreeWidgetItem(&tree);
    // The editors get the current node from the tree as a plain QTreeWidgetItem, and ItemOf has to
    // find the item from that pointer.
    tree.setCurrentItem(group);
    const TTreeItem *item = TTreeNode::ItemOf(tree.currentItem());
    QVERIFY(item);
    QCOMPARE(item->Id, 55);
    QCOMPARE(item->Kind, quint8(tikFileGroup));
    QCOMPARE(item->Synch, quint8(1));
    QCOMPARE(item->Desc, QStringLiteral("d"));
    QCOMPARE(group->text(0), QStringLiteral("Fonts"));
    // An ordinary tree item that is no TTreeNode gives null, so callers have to check the result.
    QCOMPARE(TTreeNode::ItemOf(plain), nullptr);
}

void tst_InspectorRows::markChangedReachesAncestors()
{
    QTreeWidget tree;
    auto *app = new TTreeNode(&tree, std::make_unique<TTreeItem>(1, QStringLiteral("App"), QString(), tikApplication, 0, 0));
    auto *module = new TTreeNode(app, std::make_unique<TTreeItem>(2, QStringLiteral("M"), QString(), tikModule, 0, 0));
    auto *section = new TTreeNode(module, std::make_unique<TTreeItem>(3, QStringLiteral("S"), QString(), tikSection, 0, 0));
    auto *sibling = new TTreeNode(module, std::make_unique<TTreeItem>(4, QStringLiteral("S2"), QString(), tikSection, 0, 0));
    // The mark climbs from the section through the module to the application. It does not go down
    // again into other branches, so the sibling under the same module stays at 0.
    section->MarkChanged();
    QCOMPARE(section->Item()->Changed, quint8(1));
    QCOMPARE(module->Item()->Changed, quint8(1));
    QCOMPARE(app->Item()->Changed, quint8(1));
    QCOMPARE(sibling->Item()->Changed, quint8(0));
}

void tst_InspectorRows::changedColourSparesFirstNode_data()
{
    QTest::addColumn<bool>("markChanged");
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("green");
    // Node 0 is marked as changed just like node 1 but must not be coloured.
    QTest::newRow("first node") << true << 0 << false;
    QTest::newRow("changed node") << true << 1 << true;
    QTest::newRow("unchanged node") << true << 2 << false;
    // Node 1 is changed here as well. The colour stays off because the tree was set up without
    // marking.
    QTest::newRow("tree without marking") << false << 1 << false;
}

void tst_InspectorRows::changedColourSparesFirstNode()
{
    QFETCH(bool, markChanged);
    QFETCH(int, node);
    QFETCH(bool, green);
    QTreeWidget tree;
    SetupItemTree(&tree, markChanged);
    QList<TTreeNode *> nodes;
    for (int i = 0; i < 3; ++i)
        nodes << new TTreeNode(&tree, std::make_unique<TTreeItem>(i, QString::number(i), QString(), tikModule, 0, 0));
    nodes[0]->MarkChanged();
    nodes[1]->MarkChanged();
    // The colour is asked from the node by role, the way the view asks for it, so one worked out
    // on demand is seen too.
    const QVariant background = nodes[node]->data(0, Qt::BackgroundRole);
    // A node without a background gives an invalid variant, which counts as not green. The single
    // comparison thus covers the coloured and the uncoloured rows.
    QCOMPARE(background.isValid() && background.value<QBrush>().color() == QColor(QRgb(ChangedNodeColor)), green);
}

void tst_InspectorRows::selectedNodeIsBold()
{
    QTreeWidget tree;
    SetupItemTree(&tree, false);
    auto *a = new TTreeNode(&tree, std::make_unique<TTreeItem>(1, QStringLiteral("a"), QString(), tikModule, 0, 0));
    auto *b = new TTreeNode(&tree, std::make_unique<TTreeItem>(2, QStringLiteral("b"), QString(), tikModule, 0, 0));
    tree.setCurrentItem(b);
    // The font comes from the node's data, so bold has to follow the current node: b has it and a
    // does not.
    QVERIFY(b->data(0, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!a->data(0, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(tree.palette().color(QPalette::Active, QPalette::Highlight), QColor(Qt::red));
    QCOMPARE(tree.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
}

namespace {

// Both style tests run over this list, so a style added to the enumeration is tested once it is
// entered here as well.
constexpr InspectorPaintStyle AllStyles[] = {InspectorPaintStyle::Standard, InspectorPaintStyle::Simple,
                                             InspectorPaintStyle::Extended, InspectorPaintStyle::Net,
                                             InspectorPaintStyle::Categorized};

} // namespace

// The list offers five styles: each must look different from every other.
void tst_InspectorRows::paintStylesLookDistinct()
{
    for (InspectorPaintStyle a : AllStyles)
        for (InspectorPaintStyle b : AllStyles)
            if (a != b)
                QVERIFY2(!(InspectorLook::of(a) == InspectorLook::of(b)),
                         qPrintable(QStringLiteral("styles %1 and %2 look alike").arg(int(a)).arg(int(b))));
}

void tst_InspectorRows::paintStyleShowsOnScreen_data()
{
    QTest::addColumn<int>("style");
    // The row names count from 1 like the captions in the style box, while the value passed on
    // counts from 0.
    for (InspectorPaintStyle style : AllStyles)
        QTest::newRow(qPrintable(QString::number(int(style) + 1))) << int(style);
}

// What a style promises is what is painted: the category band behind a heading, the
// caption band, and the line under a value row.
void tst_InspectorRows::paintStyleShowsOnScreen()
{
    QFETCH(int, style);
    Inspector inspector;
    inspector.resize(300, 120);
    inspector.setPaintStyle(InspectorPaintStyle(style));
    inspector.add<TConfSection>();
    auto *value = inspector.add<TConfText>();
    // A blank leaves no ink in the value column that could get under a sampled point.
    value->setText(QStringLiteral(" "));
    inspector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&inspector));
    // No selection or focus frame over the rows looked at.
    inspector.setCurrentItem(nullptr);
    inspector.clearSelection();
    // Taken from the viewport and not from the whole widget, because visualItemRect gives viewport
    // coordinates and a header or frame would shift the points.
    const QImage shot = inspector.viewport()->grab().toImage();
    const InspectorLook &look = inspector.look();
    const QRect heading = inspector.visualItemRect(inspector.topLevelItem(0));
    const QRect row = inspector.visualItemRect(inspector.topLevelItem(1));
    const QColor base = inspector.palette().color(QPalette::Base);
    // Close to the right end, away from the place where a heading's text and markers are drawn.
    const QPoint inHeading(heading.right() - 20, heading.center().y());
    QCOMPARE(shot.pixelColor(inHeading), look.categoryBand.isValid() ? look.categoryBand : base);
    const QPoint inCaption(look.gutter + 150, row.center().y());
    // A caption band goes before alternating colours, and those before the base colour. The value
    // row is the second one, index 1, so with alternating rows it gets the alternate colour.
    const QColor captionBack = look.captionBand.isValid() ? look.captionBand
                               : look.alternateRows   ? inspector.palette().color(QPalette::AlternateBase)
                                                      : base;
    QCOMPARE(shot.pixelColor(inCaption), captionBack);
    // The line lies on the last pixel row of the item. A style without horizontal lines has to
    // show the same background there as in the middle of the caption.
    const QColor under = shot.pixelColor(QPoint(150, row.bottom()));
    QCOMPARE(under, (look.gridLines & Qt::Horizontal) ? look.lineColor : captionBack);
    QCOMPARE(inspector.alternatingRowColors(), look.alternateRows);
}

void tst_InspectorRows::styleBoxChoosesByPosition()
{
    Inspector inspector;
    InspectorStyleBox box(&inspector);
    QComboBox *combo = box.combo();
    QCOMPARE(combo->objectName(), QStringLiteral("dxbarInspStyle"));
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->itemText(0), QStringLiteral("1 - Стандартный"));
    QCOMPARE(combo->itemText(4), QStringLiteral("5 - Категории"));
    QCOMPARE(combo->currentIndex(), 0);
    // The position in the list is the number of the style: index 3 is Net and index 1 is Simple.
    // Reordering the captions without the enumeration would choose the wrong style.
    combo->setCurrentIndex(3);
    QCOMPARE(inspector.paintStyle(), InspectorPaintStyle::Net);
    combo->setCurrentIndex(1);
    QCOMPARE(inspector.look(), InspectorLook::of(InspectorPaintStyle::Simple));
}

void tst_InspectorRows::maxLengthCutsTyping_data()
{
    QTest::addColumn<bool>("memo");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("kept");
    QTest::newRow("memo row") << true << 4 << QStringLiteral("abcd");
    QTest::newRow("one-line row") << false << 4 << QStringLiteral("abcd");
    // A limit of 0 means unlimited, so all seven letters stay.
    QTest::newRow("no limit") << true << 0 << QStringLiteral("abcdefg");
}

void tst_InspectorRows::maxLengthCutsTyping()
{
    QFETCH(bool, memo);
    QFETCH(int, maxLength);
    QFETCH(QString, kept);
    Inspector inspector;
    // The two kinds of row open different editors: TConfText a QPlainTextEdit, the plain text row
    // a QLineEdit. QPlainTextEdit has no maximum length of its own, so the limit has to be
    // enforced separately there.
    InspectorRow *row = memo ? static_cast<InspectorRow *>(inspector.add<TConfText>())
                             : inspector.addRow(std::make_unique<InspectorRow>(InspectorRow::Style::Text));
    row->setMaxLength(maxLength);
    inspector.show();
    QTreeWidgetItem *item = inspector.topLevelItem(0);
    inspector.setCurrentItem(item, 1);
    inspector.editItem(item, 1);
    // The editor exists once editItem has opened it, and it is searched for by the type that
    // belongs to the row. A wrong editor type gives null and fails the check below.
    QWidget *editor = memo ? static_cast<QWidget *>(inspector.findChild<QPlainTextEdit *>())
                           : inspector.findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("abcdefg"));
    const QString typed = memo ? static_cast<QPlainTextEdit *>(editor)->toPlainText() : static_cast<QLineEdit *>(editor)->text();
    QCOMPARE(typed, kept);
}

void tst_InspectorRows::ctrlArrowsMoveFocus_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("to");
    QTest::newRow("down") << 0 << int(Qt::Key_Down) << false << 1;
    QTest::newRow("up") << 1 << int(Qt::Key_Up) << false << 0;
    // The focus does not wrap round: Ctrl+Up on row 0 stays on 0, and Ctrl+Down on the last row,
    // 2, stays on 2.
    QTest::newRow("up from the first row stays") << 0 << int(Qt::Key_Up) << false << 0;
    QTest::newRow("down from the last row stays") << 2 << int(Qt::Key_Down) << false << 2;
    QTest::newRow("down while editing keeps the text") << 0 << int(Qt::Key_Down) << true << 1;
}

void tst_InspectorRows::ctrlArrowsMoveFocus()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(bool, editing);
    QFETCH(int, to);
    Inspector inspector;
    for (int i = 0; i < 3; ++i)
        inspector.add<TConfText>();
    QList<InspectorRow *> edited;
    inspector.onEdited = [&](InspectorRow *row) { edited << row; };
    inspector.show();
    QTreeWidgetItem *item = inspector.topLevelItem(from);
    inspector.setCurrentItem(item, 1);
    QWidget *target = &inspector;
    if (editing) {
        inspector.editItem(item, 1);
        auto *box = inspector.findChild<QPlainTextEdit *>();
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("new"));
        // During editing the keys go to the text box, which would use the arrows for its own
        // cursor, so the shortcut has to work from there too.
        target = box;
    }
    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(inspector.indexOf(inspector.focusedRow()), to);
    // No editor may be left on the value cell of the starting row, whether one was opened or not.
    QVERIFY(!inspector.indexWidget(inspector.model()->index(from, 1)));
    if (editing) {
        QCOMPARE(inspector.row(from)->text(), QStringLiteral("new"));
        // Moving away commits the text and does not discard it, and the handler is told exactly
        // once.
        QCOMPARE(edited, QList<InspectorRow *>{inspector.row(from)});
    }
}

// Creates the QApplication and runs the slots. The generated moc code has to follow in this source
// file, since the test class is declared here.
QTEST_MAIN(tst_InspectorRows)
#include "tst_inspectorrows.moc"

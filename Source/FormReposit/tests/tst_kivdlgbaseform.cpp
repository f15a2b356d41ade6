/*
 * Checks how a dialog derived from TKivDlgBaseForm saves its layout when hidden and restores it
 * when created and shown again. LayoutDialog supplies one of each kind of control whose state is
 * kept, and the tests change it, inspect the ini files, then open a second dialog. The files live
 * in a temporary program folder that is made anew for each test, so no layout leaks from one test
 * to another. Further tests cover the opening size, the view-only look and finding the current
 * record again after a refresh.
 */
#include "support/formfixture.h"
#include "support/programfolder.h"

#include "uKivDlgBaseForm.h"
#include "uKivLoadSavesIni.h"
#include "uOraQuery.h"

#include "datasource.h"
#include "field.h"
#include "inifile.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"

#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

namespace {

// Must differ from 10 and -1, which are ignored as stored widths, and from the widths 55 and 77
// that the tests apply.
constexpr int DesignedWidth = 40;

// A dialog of a service: one grid over a query, a tool bar with a toggle and a combo
// box, and a tree in a side panel.
class LayoutDialog : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    LayoutDialog(const QString &schema, db::Session *session)
        : TKivDlgBaseForm(nullptr, 0, false, schema, session)
    {
        query = new TOraQuery(this, QStringLiteral("qList"));
        // The &shema macro is not filled here. Tests open the query right after creation, so the
        // form base must have set it by then.
        query->setSql(QStringLiteral("SELECT ID, NAME, CODE FROM &shema.T_ITEM ORDER BY ID"));
        source = new db::DataSource(query);
        grid = new TPlusDBGrid(this);
        // Object names are part of the stored layout: this one ends the grid's ini section, and
        // tvItems and barTools appear in the files too. Renaming one breaks the checks below.
        grid->setObjectName(QStringLiteral("grdList"));
        grid->setDataSource(source);
        grid->Mark()->setPrimaryField(QStringLiteral("ID"));
        for (const char *name : {"ID", "NAME", "CODE"})
            grid->addColumn(QString::fromLatin1(name))->setWidth(DesignedWidth);
        bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("barTools"));
        toggle = bar->addAction(QStringLiteral("Filter"));
        toggle->setObjectName(QStringLiteral("btnFilter"));
        toggle->setCheckable(true);
        // Counts triggered, not toggled: setChecked() alone does not emit it, so the counter moves
        // only when the command itself is run.
        connect(toggle, &QAction::triggered, this, [this] { ++toggled; });
        combo = new QComboBox(bar);
        combo->setObjectName(QStringLiteral("cmbMode"));
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        bar->addWidget(combo);
        treePanel = new QWidget(this);
        treePanel->setObjectName(QStringLiteral("pnlTree"));
        treePanel->resize(100, 100);
        tree = new QTreeWidget(treePanel);
        tree->setObjectName(QStringLiteral("tvItems"));
    }
    // The source was created without a parent, so it is deleted here, and the grid is detached
    // first because it outlives this body and would keep a dangling pointer.
    ~LayoutDialog() override
    {
        grid->setDataSource(nullptr);
        delete source;
    }

    TOraQuery *query = nullptr;
    db::DataSource *source = nullptr;
    TPlusDBGrid *grid = nullptr;
    QToolBar *bar = nullptr;
    QAction *toggle = nullptr;
    QComboBox *combo = nullptr;
    QWidget *treePanel = nullptr;
    QTreeWidget *tree = nullptr;
    int toggled = 0;
};

// Lists field names in the current display order, which changes when a column is moved.
QStringList columnFields(const TPlusDBGrid *grid)
{
    QStringList out;
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        out << grid->Columns(i)->FieldName();
    return out;
}

} // namespace

class tst_KivDlgBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstStartKeepsDesign();
    void firstStartShowsContents_data();
    void firstStartShowsContents();
    void layoutRoundTrip();
    void storedWidth_data();
    void storedWidth();
    void viewOnlyShowsCloseButton();
    void refreshFindsRecordAgain_data();
    void refreshFindsRecordAgain();

private:
    std::unique_ptr<LayoutDialog> create()
    {
        return std::unique_ptr<LayoutDialog>(
            CreateForm<LayoutDialog>(m_fixture->schema(), &m_fixture->session()));
    }
    // User name and class name form the section; a grid adds its own name, as in
    // <user>.LayoutDialog.grdList.
    QString section() const
    {
        return m_fixture->session().userName() + QStringLiteral(".LayoutDialog");
    }

    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TemporaryProgramFolder> m_dir;
};

void tst_KivDlgBaseForm::init()
{
    m_dir = std::make_unique<TemporaryProgramFolder>();
    m_fixture = std::make_unique<FormFixture>();
    db::Session &s = m_fixture->session();
    s.execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20), CODE VARCHAR(5))"));
    // The single arg(id) replaces all three %1 marks: id 3 inserts (3, 'n3', 'c3').
    for (int id = 1; id <= 4; ++id)
        s.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (%1, 'n%1', 'c%1')").arg(id));
}

void tst_KivDlgBaseForm::cleanup()
{
    // The fixture with its session goes before the folder, the reverse of init().
    m_fixture.reset();
    m_dir.reset();
}

void tst_KivDlgBaseForm::firstStartKeepsDesign()
{
    auto dlg = create();
    dlg->resize(300, 200);
    dlg->show();
    QCOMPARE(columnFields(dlg->grid), (QStringList{"ID", "NAME", "CODE"}));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(dlg->grid->Columns(i)->Visible());
        QCOMPARE(dlg->grid->Columns(i)->Width(), DesignedWidth);
    }
    QCOMPARE(dlg->toggle->isChecked(), false);
    // With nothing stored for the button, opening the dialog must not run its command.
    QCOMPARE(dlg->toggled, 0);
    QCOMPARE(dlg->combo->currentIndex(), 0);
    QCOMPARE(dlg->treePanel->width(), 100);
    QVERIFY(!dlg->bar->isHidden());
    // The designed size is the least the dialog opens at (it grows to show its grid).
    QVERIFY(dlg->width() >= 300 && dlg->height() >= 200);
    dlg->hide();
}

// A dialog whose design is too small for its columns and bar opens large enough to show
// them and a dozen rows; one the operator sized opens as it was left.
void tst_KivDlgBaseForm::firstStartShowsContents_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("first start") << false;
    QTest::newRow("operator's size") << true;
}

void tst_KivDlgBaseForm::firstStartShowsContents()
{
    QFETCH(bool, saved);
    const QSize operatorSize(260, 180);
    // A first dialog leaves a saved size behind. It is resized after show() so that restoring
    // cannot overwrite the new size, and hide() is what stores it.
    if (saved) {
        auto dlg = create();
        dlg->show();
        dlg->resize(operatorSize);
        dlg->hide();
    }
    auto dlg = create();
    // Relies on the base form's layout being a QBoxLayout; the cast is not checked.
    auto *box = static_cast<QBoxLayout *>(dlg->layout());
    box->insertWidget(0, dlg->bar);
    box->insertWidget(1, dlg->grid, 1);
    // Deliberately too small for the long caption, the extra commands and twelve rows, so that
    // growth is needed on a first start.
    dlg->resize(200, 150);
    dlg->grid->Columns(1)->setCaption(QStringLiteral("A title far wider than the dialog was drawn for"));
    for (int i = 0; i < 3; ++i)
        dlg->bar->addAction(QStringLiteral("Command %1").arg(i));
    dlg->query->open();
    dlg->show();
    if (saved) {
        // The stored 260 x 180 wins over both the 200 x 150 set above and the size the contents
        // would ask for.
        QCOMPARE(dlg->size(), operatorSize);
        return;
    }
    int columns = 0;
    for (int i = 0; i < dlg->grid->ColumnsCount(); ++i)
        columns += dlg->grid->Columns(i)->Width();
    // The columns have to fit into the viewport together, so that none is cut off on the right.
    QVERIFY2(columns <= dlg->grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(dlg->grid->viewport()->width())));
    QVERIFY(dlg->grid->viewport()->height() >= 12 * dlg->grid->verticalHeader()->defaultSectionSize());
    QVERIFY(dlg->bar->width() >= dlg->bar->sizeHint().width());
    dlg->hide();
}

void tst_KivDlgBaseForm::layoutRoundTrip()
{
    {
        auto dlg = create();
        dlg->show();
        dlg->grid->moveColumn(2, 0);               // CODE, ID, NAME
        dlg->grid->Columns(2)->setVisible(false);  // NAME hidden
        dlg->grid->Columns(0)->setWidth(77);       // CODE
        dlg->toggle->setChecked(true);
        dlg->combo->setCurrentIndex(2);
        dlg->treePanel->resize(150, 100);
        dlg->bar->hide();
        dlg->hide();
    }
    const rtl::IniFile ini(UserSavesFileName());
    const QString gridSection = section() + QStringLiteral(".grdList");
    // Columns are identified by their designed index. CODE was designed third, so position 0
    // stores 2, and NAME keeps index 1 in VISIBLE_1 although it now stands last.
    QCOMPARE(ini.readString(gridSection, QStringLiteral("ORDER_0"), {}), QStringLiteral("2"));
    QCOMPARE(ini.readString(gridSection, QStringLiteral("VISIBLE_1"), {}), QStringLiteral("0"));
    QVERIFY(!ini.valueExists(gridSection, QStringLiteral("WIDTH_1"))); // hidden columns keep no width
    // The section is the tree's bare name, without user or class, and the value is the width of
    // the panel around the tree.
    QCOMPARE(ini.readString(QStringLiteral("tvItems"), QStringLiteral("TREEWIDTH"), {}), QStringLiteral("150"));

    auto again = create();
    again->show();
    QCOMPARE(columnFields(again->grid), (QStringList{"CODE", "ID", "NAME"}));
    QCOMPARE(again->grid->Columns(0)->Width(), 77);
    QVERIFY(!again->grid->Columns(2)->Visible());
    QVERIFY(again->toggle->isChecked());
    QCOMPARE(again->toggled, 1); // the restored toggle ran its command
    QCOMPARE(again->combo->currentIndex(), 2);
    QCOMPARE(again->treePanel->width(), 150);
    QVERIFY(again->bar->isHidden()); // the tool bar's state came back at creation
    // Tool bar visibility goes to a file of its own, under the class name, as bar name and flag: 0
    // means hidden.
    QCOMPARE(rtl::IniFile(TKivFormLayout::UserBarsFileName())
                 .readString(QStringLiteral("UserBars"), QStringLiteral("LayoutDialog"), {}),
             QStringLiteral("barTools:0"));
    again->hide();
}

void tst_KivDlgBaseForm::storedWidth_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    // 10 is also what ReadColumnWidth returns for a missing entry, so a stored 10 cannot be told
    // from no entry and the design stays.
    QTest::newRow("10 keeps the design") << 10 << DesignedWidth;
    QTest::newRow("-1 keeps the design") << -1 << DesignedWidth;
    QTest::newRow("other width applied") << 55 << 55;
}

void tst_KivDlgBaseForm::storedWidth()
{
    QFETCH(int, stored);
    QFETCH(int, expected);
    // "1" is the designed index of NAME. The ID column has no entry and must keep its width, as
    // checked at the end.
    WriteColumnWidth(section(), QStringLiteral("grdList"), QStringLiteral("1"), stored);
    auto dlg = create();
    dlg->show();
    QCOMPARE(dlg->grid->Columns(1)->Width(), expected);
    QCOMPARE(dlg->grid->Columns(0)->Width(), DesignedWidth);
    dlg->hide();
}

void tst_KivDlgBaseForm::viewOnlyShowsCloseButton()
{
    auto dlg = create();
    // Set between creation and show(), so the switch to a lone close button must happen while the
    // dialog is being shown.
    dlg->ViewOnly = true;
    dlg->show();
    QVERIFY(dlg->OkBtn->isHidden());
    QVERIFY(!dlg->CancelBtn->isHidden());
    QCOMPARE(dlg->CancelBtn->text(), QStringLiteral("Закрыть"));
    // With OK hidden, the button moves to the right edge of the panel, leaving a margin of 4
    // pixels.
    QCOMPARE(dlg->CancelBtn->x(), dlg->Panel1->width() - dlg->CancelBtn->width() - 4);
    dlg->hide();

    // A dialog created afterwards shows OK again, so view-only belongs to one dialog and is not
    // stored.
    auto normal = create();
    normal->show();
    QVERIFY(!normal->OkBtn->isHidden());
    normal->hide();
}

void tst_KivDlgBaseForm::refreshFindsRecordAgain_data()
{
    QTest::addColumn<bool>("deleteCurrent");
    QTest::newRow("record kept") << false;
    QTest::newRow("record deleted") << true;
}

void tst_KivDlgBaseForm::refreshFindsRecordAgain()
{
    QFETCH(bool, deleteCurrent);
    auto dlg = create();
    int previousBefore = 0;
    int previousAfter = 0;
    // Handlers set after creation are the form's; set before, they are kept and run.
    dlg->query->open();
    // Record numbers start at 1, so record 3 is ID 3.
    dlg->query->setRecNo(3);
    QCOMPARE(dlg->query->fieldByName(QStringLiteral("ID"))->value().toInt(), 3);
    // ID 0 sorts first and shifts the others down. Staying on record number 3 would land on ID 2,
    // so finding ID 3 again proves a search by key.
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (0, 'z', 'z')"));
    if (deleteCurrent)
        m_fixture->session().execute(QStringLiteral("DELETE FROM KIVT.T_ITEM WHERE ID = 3"));
    dlg->query->refresh();
    // The remembered key stays 3 even when that row is gone; the query then rests on some other
    // record.
    QCOMPARE(dlg->Layout().RememberedKey(), QVariant(qint64(3)));
    if (!deleteCurrent)
        QCOMPARE(dlg->query->fieldByName(QStringLiteral("ID"))->value().toInt(), 3);
    else
        QVERIFY(dlg->query->fieldByName(QStringLiteral("ID"))->value().toInt() != 3);
    Q_UNUSED(previousBefore);
    Q_UNUSED(previousAfter);
}

QTEST_MAIN(tst_KivDlgBaseForm)
#include "tst_kivdlgbaseform.moc"

#include "support/formfixture.h"
#include "support/navigatorlook.h"
#include "support/toolbarpictures.h"

#include "uItemID.h"
#include "uOraQuery.h"
#include "uSelectBaseFrm.h"
#include "dbnavigator.h"

#include "datasource.h"
#include "field.h"
#include "uPlusDBGrid.h"

#include "FrmQSearch.h"
#include "systemfolders.h"
#include "uComFunctions.h"

#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

namespace {

// A picker of the items table.
class ItemPicker : public TSelectBaseFrm
{
    Q_OBJECT
public:
    ItemPicker(bool multi, const QString &schema, db::Session *session)
        : TSelectBaseFrm(nullptr, multi, schema, session)
    {
        query = new TOraQuery(this, QStringLiteral("qItems"));
        query->setSql(QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM ORDER BY ID"));
        query->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
        source = new db::DataSource(query);
        grid = new TPlusDBGrid(this);
        grid->setDataSource(source);
    }

protected:
    void InitForm() override { SetCurrentQuery(query); }

public:
    ~ItemPicker() override
    {
        grid->setDataSource(nullptr);
        delete source;
    }
    void markRecord(int recNo)
    {
        query->setRecNo(recNo);
        SetRCheck(query);
    }
    TOraQuery *query = nullptr;
    db::DataSource *source = nullptr;
    TPlusDBGrid *grid = nullptr;
};

// A picker that marks through callbacks of its own, as services with their own marking do.
class CallbackPicker : public ItemPicker
{
    Q_OBJECT
public:
    using ItemPicker::ItemPicker;
    QList<int> markModes;

protected:
    void GetMarkProc(db::DataSet *, int Mode, TNotifyEvent &Proc) override
    {
        Proc = [this, Mode](QObject *) { markModes << Mode; };
    }
};

// A picker whose scan of the marked records is broken off by the operator.
class BrokenScanPicker : public ItemPicker
{
    Q_OBJECT
public:
    using ItemPicker::ItemPicker;

protected:
    void ScanRecord() override { fThrowUserBreak(); }
};

QList<int> markedIds(TOraQuery *query)
{
    QList<int> ids;
    const int recNo = query->recNo();
    for (query->first(); !query->isEof(); query->next()) {
        if (query->fieldByName(QStringLiteral("RCHECK"))->asString() == QLatin1String("+"))
            ids << query->fieldByName(QStringLiteral("ID"))->asInteger();
    }
    query->setRecNo(recNo);
    return ids;
}

QList<double> idsOf(const TDBItemList &list)
{
    QList<double> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItems(i)->GetID();
    return out;
}

} // namespace

class tst_SelectBaseFrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup()
    {
        m_fixture.reset();
        win::setProgramFolder(QString());
    }
    void choice_data();
    void choice();
    void nothingMarkedKeepsDialogOpen();
    void emptyListClosesAtOnce();
    void directShowRefused();
    void listRemarked();
    void navigatorMoves_data();
    void navigatorMoves();
    void navigatorEnabling();
    void navigatorShowsPictures();
    void markCommandsShowPictures();
    void markCommands_data();
    void markCommands();
    void markCommandsUseTheFormsCallbacks();
    void userBreakIsReported();
    void quickSearchOnTheGrid();

private:
    std::unique_ptr<ItemPicker> create(bool multi)
    {
        return std::unique_ptr<ItemPicker>(CreateForm<ItemPicker>(multi, m_fixture->schema(), &m_fixture->session()));
    }
    std::unique_ptr<FormFixture> m_fixture;
};

// The pickers mark records through the shared forms library, which is looked for in the
// program folder.
void tst_SelectBaseFrm::init()
{
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    m_fixture = std::make_unique<FormFixture>();
    m_fixture->session().execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    for (int id = 1; id <= 4; ++id)
        m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (%1, 'n%1')").arg(id * 10));
}

void tst_SelectBaseFrm::choice_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<int>>("marked");   // record numbers marked (multi) or current (single)
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<bool>("all");
    QTest::newRow("single choice") << false << QList<int>{3} << QList<double>{30} << false;
    QTest::newRow("two marked") << true << QList<int>{1, 3} << QList<double>{10, 30} << false;
    QTest::newRow("every record marked") << true << QList<int>{1, 2, 3, 4} << QList<double>{10, 20, 30, 40} << true;
}

void tst_SelectBaseFrm::choice()
{
    QFETCH(bool, multi);
    QFETCH(QList<int>, marked);
    QFETCH(QList<double>, expected);
    QFETCH(bool, all);
    auto picker = create(multi);
    QCOMPARE(picker->actSelectAll->isVisible(), multi);
    QCOMPARE(picker->btnSeparator->isVisible(), multi);
    m_fixture->dialogs->runDialog([&](QDialog *) {
        for (int recNo : marked) {
            if (multi)
                picker->markRecord(recNo);
            else
                picker->query->setRecNo(recNo);
        }
        picker->done(QDialog::Accepted);
        return picker->result();
    });
    TDBItemList list;
    QVERIFY(picker->GetList(&list));
    QCOMPARE(idsOf(list), expected);
    QCOMPARE(list.isAll(), all);
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::nothingMarkedKeepsDialogOpen()
{
    auto picker = create(true);
    m_fixture->dialogs->runDialog([&](QDialog *) {
        picker->done(QDialog::Accepted);
        return picker->result();
    });
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Не отмечены записи"));
    TDBItemList list;
    QVERIFY(!picker->GetList(&list));
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::emptyListClosesAtOnce()
{
    m_fixture->session().execute(QStringLiteral("DELETE FROM KIVT.T_ITEM"));
    auto picker = create(false);
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Нет записей"));
    TDBItemList list;
    QVERIFY(!picker->GetList(&list));
    QCOMPARE(m_fixture->dialogs->messages().constFirst().icon, win::MessageIcon::Information);
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::directShowRefused()
{
    auto picker = create(false);
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Вызывается в GetList"));
    QCOMPARE(picker->exec(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->dialogs->messages().constFirst().caption, QStringLiteral("TSelectBaseFrm.ShowModal"));
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::listRemarked()
{
    auto picker = create(true);
    TDBItemList list;
    list.Add(new TDBItem(20, QStringLiteral("n20")));
    list.Add(new TDBItem(40, QStringLiteral("n40")));
    m_fixture->dialogs->runDialog([&](QDialog *) {
        picker->show(); // the marks are made when the picker shows
        picker->done(QDialog::Accepted);
        return picker->result();
    });
    QVERIFY(picker->GetList(&list));
    QCOMPARE(idsOf(list), (QList<double>{20, 40}));
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::navigatorMoves_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("first") << int(TDBNavigator::nbFirst) << 3 << 1;
    QTest::newRow("prior") << int(TDBNavigator::nbPrior) << 3 << 2;
    QTest::newRow("next") << int(TDBNavigator::nbNext) << 2 << 3;
    QTest::newRow("last") << int(TDBNavigator::nbLast) << 1 << 4;
}

void tst_SelectBaseFrm::navigatorMoves()
{
    QFETCH(int, button);
    QFETCH(int, from);
    QFETCH(int, to);
    auto picker = create(false);
    // The navigator follows the query the descendant made current.
    QCOMPARE(picker->DataSource1()->dataSet(), picker->query);
    picker->query->open();
    picker->query->setRecNo(from);
    QCoreApplication::processEvents();
    picker->DBNavigator3->button(TDBNavigator::Button(button))->click();
    QCOMPARE(picker->query->recNo(), to);
}

void tst_SelectBaseFrm::navigatorEnabling()
{
    auto picker = create(false);
    TDBNavigator *nav = picker->DBNavigator3;
    const auto enabled = [nav] {
        QList<bool> states;
        for (auto which : {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast,
                           TDBNavigator::nbRefresh})
            states << nav->button(which)->isEnabled();
        return states;
    };
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    picker->query->open();
    picker->query->first();
    QCoreApplication::processEvents();
    QCOMPARE(enabled(), (QList<bool>{false, false, true, true, true}));
    picker->query->last();
    picker->query->next();
    QCoreApplication::processEvents();
    QCOMPARE(enabled(), (QList<bool>{true, true, false, false, true}));
    picker->query->close();
    QCoreApplication::processEvents();
    QCOMPARE(enabled(), (QList<bool>{false, false, false, false, false}));
    QCOMPARE(nav->button(TDBNavigator::nbFirst)->toolTip(), QStringLiteral("На первую запись"));
    QCOMPARE(nav->button(TDBNavigator::nbRefresh)->toolTip(), QStringLiteral("Обновить данные"));
    QVERIFY(!nav->button(TDBNavigator::nbInsert));
}

// The navigator shows the program folder's pictures, one per button, none of them the
// style's, each with its disabled look.
void tst_SelectBaseFrm::navigatorShowsPictures()
{
    auto picker = create(false);
    picker->query->open();
    picker->query->first();
    QCoreApplication::processEvents();
    QList<QImage> pictures;
    for (QToolButton *button : picker->DBNavigator3->findChildren<QToolButton *>()) {
        const QString fault = kivtest::navigatorButtonFault(button);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QImage picture = kivtest::iconImage(button->icon(), button->iconSize());
        QVERIFY2(!pictures.contains(picture), qPrintable(button->objectName()));
        pictures << picture;
    }
    QCOMPARE(pictures.size(), 5);
}

// Every picker's mark commands show pictures of their own, their captions as hints.
void tst_SelectBaseFrm::markCommandsShowPictures()
{
    auto picker = create(true);
    QCOMPARE(pictureButtonHints(picker->ToolBar3),
             (QStringList{"Отметить все", "Снять все отметки", "Инвертировать отметки"}));
    QCOMPARE(distinctPictures(picker->ToolBar3), 3);
}

void tst_SelectBaseFrm::markCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("before"); // record numbers marked first
    QTest::addColumn<bool>("checkVisible");
    QTest::addColumn<QList<int>>("after");  // ids marked afterwards
    QTest::newRow("select all") << "actSelectAll" << QList<int>{2} << true << QList<int>{10, 20, 30, 40};
    QTest::newRow("remove all") << "actRemSelection" << QList<int>{1, 3} << true << QList<int>{};
    QTest::newRow("invert") << "actInvertSelection" << QList<int>{1, 3} << true << QList<int>{20, 40};
    // The grid does not show its marks: the command only beeps.
    QTest::newRow("check column hidden") << "actSelectAll" << QList<int>{2} << false << QList<int>{20};
}

// The mark commands go through the form base to the shared forms library's record picker.
void tst_SelectBaseFrm::markCommands()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, before);
    QFETCH(bool, checkVisible);
    QFETCH(QList<int>, after);
    auto picker = create(true);
    picker->query->open();
    for (int recNo : before)
        picker->markRecord(recNo);
    picker->query->fieldByName(QStringLiteral("RCHECK"))->setVisible(checkVisible);
    picker->findChild<QAction *>(command)->trigger();
    QCOMPARE(markedIds(picker->query), after);
    QVERIFY(picker->isEnabled());
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

void tst_SelectBaseFrm::markCommandsUseTheFormsCallbacks()
{
    std::unique_ptr<CallbackPicker> picker(CreateForm<CallbackPicker>(true, m_fixture->schema(), &m_fixture->session()));
    picker->query->open();
    picker->actSelectAll->trigger();
    picker->actInvertSelection->trigger();
    picker->actRemSelection->trigger();
    QCOMPARE(picker->markModes, (QList<int>{0, 3, 1}));
    QCOMPARE(markedIds(picker->query), QList<int>{});
}

void tst_SelectBaseFrm::userBreakIsReported()
{
    std::unique_ptr<BrokenScanPicker> picker(CreateForm<BrokenScanPicker>(true, m_fixture->schema(), &m_fixture->session()));
    m_fixture->dialogs->runDialog([&](QDialog *) {
        picker->markRecord(1);
        picker->done(QDialog::Accepted);
        return picker->result();
    });
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Прервано пользователем"));
    TDBItemList list;
    QVERIFY(!picker->GetList(&list));
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    QCOMPARE(m_fixture->dialogs->messages().constLast().caption, QStringLiteral("Загрузка данных"));
    QCOMPARE(m_fixture->dialogs->messages().constLast().icon, win::MessageIcon::Warning);
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

// Every form of the framework searches its grids as the operator types with Alt held.
void tst_SelectBaseFrm::quickSearchOnTheGrid()
{
    auto picker = create(false);
    picker->query->open();
    picker->show();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->FrmQSearch1->Items().size(), qsizetype(1));
    TQSearch *search = picker->FrmQSearch1->Items().constFirst();
    QCOMPARE(search->Grid(), picker->grid);
    for (int i = 0; picker->grid->SelectedFieldName() != QLatin1String("NAME") && i < 5; ++i)
        picker->grid->setSelectedIndex(i);
    QCOMPARE(picker->grid->SelectedFieldName(), QStringLiteral("NAME"));
    picker->grid->setFocus();
    QTest::sendKeyEvent(QTest::Click, picker->grid, Qt::Key_unknown, QStringLiteral("n"), Qt::AltModifier);
    QVERIFY(search->Edit()->isVisible());
    QTest::keyClicks(search->Edit(), QStringLiteral("3"));
    QCOMPARE(picker->query->fieldByName(QStringLiteral("ID"))->asInteger(), qint64(30));
    QTest::keyClick(search->Edit(), Qt::Key_Return);
    QVERIFY(!search->Edit()->isVisible());
    QCOMPARE(m_fixture->dialogs->unexpected(), 0);
}

QTEST_MAIN(tst_SelectBaseFrm)
#include "tst_selectbasefrm.moc"

#include "DBGridInterface.h"
#include "testing/scripteddialogs.h"
#include "uComExceptions.h"

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

// A wrapper that answers IDBGrid for one widget; only GetGrid matters here.
class FakeGridInterface : public TGridInterfaced, public IDBGrid
{
    Q_OBJECT
    Q_INTERFACES(IDBGrid)
public:
    explicit FakeGridInterface(QWidget *grid) : TGridInterfaced(grid), m_grid(grid) {}
    QWidget *GetGrid() override { return m_grid; }
    int GetColumnCount() override { return 0; }
    QString GetColumnTitle(int) override { return {}; }
    int GetColumnWidth(int) override { return 0; }
    db::Field *GetColumnField(int) override { return nullptr; }
    TDBGridOptionBits GetOptions() override { return 0; }
    void SetOptions(TDBGridOptionBits) override {}
    TDrawCheckEvent GetOnDrawCheck() override { return {}; }
    void SetOnDrawCheck(TDrawCheckEvent) override {}
    QFont *GetFont() override { return nullptr; }
    TCellClickEvent GetOnCellClick() override { return {}; }
    void SetOnCellClick(TCellClickEvent) override {}
    TKeyEvent GetOnKeyDown() override { return {}; }
    void SetOnKeyDown(TKeyEvent) override {}
    db::DataSet *GetDataSet() override { return nullptr; }
    QString GetCheckFieldName() override { return {}; }
    void SetCheckFieldName(const QString &) override {}
    bool IsCheckFieldVisible() override { return false; }
    bool GetCheckValue() override { return false; }
    bool GetColumnVisible(int) override { return false; }
    void SetCheckValue(bool) override {}
    void SelectAll() override {}
    void UnselectAll() override {}
    void InvertSelection() override {}
    void SelectAllEx(TNotifyEvent, TNotifyEvent) override {}
    void UnselectAllEx(TNotifyEvent, TNotifyEvent) override {}
    void InvertSelectionEx(TNotifyEvent, TNotifyEvent) override {}
    db::DataSource *GetDataSource() override { return nullptr; }
    void SetDataSource(db::DataSource *) override {}
    void SetDataSet(db::DataSet *) override {}
    TWndMethod GetWindowProc() override { return {}; }
    void SetWindowProc(TWndMethod) override {}
    TChangeDataSetEvent GetOnChangeDataSet() override { return {}; }
    void SetOnChangeDataSet(TChangeDataSetEvent) override {}
    TChangeDataSourceEvent GetOnChangeDataSource() override { return {}; }
    void SetOnChangeDataSource(TChangeDataSourceEvent) override {}
    void StretchLastColumn(int) override {}
    void StretchColumn(int, int) override {}
    TNotifyEvent GetOnResize() override { return {}; }
    void SetOnResize(TNotifyEvent) override {}

private:
    QWidget *m_grid;
};

class tst_GridInterface : public QObject
{
    Q_OBJECT

private slots:
    void emptyList();
    void byHandle();
    void sameNamesStillTwoLines();
    void entryWithoutInterface();
};

void tst_GridInterface::emptyList()
{
    TDBIntList list;
    QWidget grid;
    QCOMPARE(list.GetInterfaceByHandle(&grid), nullptr);
    QCOMPARE(list.GetInterfaceByHandle(nullptr), nullptr);
    QCOMPARE(list.GetGridList(), QString());
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok);
    list.ShowGridList();
    QCOMPARE(dialogs.messages().first().caption, QStringLiteral("Interfaced list of grids"));
    QCOMPARE(dialogs.messages().first().icon, win::MessageIcon::Information);
    QCOMPARE(ColumnMinVariableWidth, 20);
}

void tst_GridInterface::byHandle()
{
    QWidget first, second, stranger;
    TDBIntList list;
    auto *a = new FakeGridInterface(&first);
    auto *b = new FakeGridInterface(&second);
    auto *again = new FakeGridInterface(&first);
    QCOMPARE(list.Add(a), 0);
    QCOMPARE(list.Add(b), 1);
    list.Add(again);
    QCOMPARE(list.GetInterfaceByHandle(&second), static_cast<IDBGrid *>(b));
    // Two entries over one grid: the first one wins.
    QCOMPARE(list.GetInterfaceByHandle(&first), static_cast<IDBGrid *>(a));
    QCOMPARE(list.GetInterfaceByHandle(&stranger), nullptr);
}

void tst_GridInterface::sameNamesStillTwoLines()
{
    QWidget first, second;
    first.setObjectName(QStringLiteral("grList"));
    second.setObjectName(QStringLiteral("grList"));
    TDBIntList list;
    list.Add(new FakeGridInterface(&first));
    list.Add(new FakeGridInterface(&second));
    const QString text = list.GetGridList();
    QVERIFY(text.startsWith(QLatin1Char('\r')));
    const QStringList lines = text.mid(1).split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Name=grList  Handle=")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Name=grList  Handle=")));
    QVERIFY(lines.at(0) != lines.at(1));
}

void tst_GridInterface::entryWithoutInterface()
{
    QWidget grid;
    TDBIntList list;
    list.Add(new TGridInterfaced(&grid));
    try {
        list.GetItem(0);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TDBIntList.GetItem(0): IDBGrid interface is not obtained"));
    }
    QVERIFY_THROWS_EXCEPTION(Exception, list.GetInterfaceByHandle(&grid));
    QVERIFY_THROWS_EXCEPTION(Exception, list.GetItem(1));
}

QTEST_MAIN(tst_GridInterface)
#include "tst_gridinterface.moc"

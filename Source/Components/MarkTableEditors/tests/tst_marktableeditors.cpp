#include "gridfixture.h"

#include "columnseditordialog.h"

#include <QtTest/QtTest>

class tst_MarkTableEditors : public QObject
{
    Q_OBJECT

private slots:
    void columnsEditor_data();
    void columnsEditor();
    void settingsSurvive();
};

static QStringList fieldNames(const TPlusDBGrid &grid)
{
    QStringList names;
    for (int i = 0; i < grid.ColumnsCount(); ++i)
        names << grid.Columns(i)->FieldName();
    return names;
}

// Runs "select:N", "add:FIELD", "delete", "up" and "down" on the dialog.
static void runSteps(ColumnsEditorDialog &dialog, const QStringList &steps)
{
    for (const QString &step : steps) {
        const QString argument = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("select:")))
            dialog.setCurrentIndex(argument.toInt());
        else if (step.startsWith(QLatin1String("add:")))
            dialog.addColumn(argument);
        else if (step == QLatin1String("delete"))
            dialog.deleteCurrent();
        else if (step == QLatin1String("up"))
            dialog.moveCurrent(-1);
        else if (step == QLatin1String("down"))
            dialog.moveCurrent(1);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

void tst_MarkTableEditors::columnsEditor_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");

    const QStringList start{"QTY", "ID"};
    QTest::newRow("cancel changes nothing") << QStringList{"select:0", "delete", "add:NAME"} << false << start;
    QTest::newRow("delete") << QStringList{"select:0", "delete"} << true << QStringList{"ID"};
    QTest::newRow("move down") << QStringList{"select:0", "down"} << true << QStringList{"ID", "QTY"};
    QTest::newRow("move up from the top stays") << QStringList{"select:0", "up"} << true << start;
    QTest::newRow("move down from the bottom stays") << QStringList{"select:1", "down"} << true << start;
    QTest::newRow("add goes last") << QStringList{"add:NAME"} << true << QStringList{"QTY", "ID", "NAME"};
    QTest::newRow("delete without a selection does nothing")
        << QStringList{"select:-1", "delete"} << true << start;
    QTest::newRow("empty list gives the field columns back")
        << QStringList{"select:0", "delete", "delete"} << true << QStringList{"ID", "NAME", "QTY"};
}

void tst_MarkTableEditors::columnsEditor()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ok);
    GridFixture f(5);
    f.open();
    f.grid->addColumn(QStringLiteral("QTY"));
    f.grid->addColumn(QStringLiteral("ID"));

    ColumnsEditorDialog dialog(f.grid.get());
    QCOMPARE(dialog.count(), 2);
    runSteps(dialog, steps);
    if (ok)
        dialog.accept();
    else
        dialog.reject();
    QTEST(fieldNames(*f.grid), "expected");
}

void tst_MarkTableEditors::settingsSurvive()
{
    GridFixture f(5);
    f.open();
    f.grid->addColumn(QStringLiteral("QTY"));
    TPlusDBColumn *id = f.grid->addColumn(QStringLiteral("ID"));
    id->setCaption(QStringLiteral("Key"));
    id->setWidth(77);
    id->setCanSort(false);
    id->setVisible(false);

    ColumnsEditorDialog dialog(f.grid.get());
    runSteps(dialog, {"select:1", "up"});
    dialog.accept();

    TPlusDBColumn *moved = f.grid->Columns(0);
    QCOMPARE(moved->FieldName(), QStringLiteral("ID"));
    QCOMPARE(moved->Caption(), QStringLiteral("Key"));
    QCOMPARE(moved->Width(), 77);
    QVERIFY(!moved->CanSort());
    QVERIFY(!moved->Visible());
    QVERIFY(f.grid->isColumnHidden(0));
    QVERIFY(!f.grid->isColumnHidden(1));
}

QTEST_MAIN(tst_MarkTableEditors)
#include "tst_marktableeditors.moc"

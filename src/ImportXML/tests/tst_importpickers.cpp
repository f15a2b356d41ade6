#include <QtTest/QtTest>

#include "uSelectAppType.h"
#include "uSelectTerminalTypes.h"

#include <QtWidgets/QTableWidget>

class tst_ImportPickers : public QObject
{
    Q_OBJECT

private slots:
    void appType_data();
    void appType();
    void terminalTypes_data();
    void terminalTypes();
    void confirmFromGrid_data();
    void confirmFromGrid();
};

namespace {

QList<QVariantMap> appTypes(int count)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i)
        rows << QVariantMap{{"APPTYPEID", 10 + i}, {"APPTYPENAME", QStringLiteral("type %1").arg(i)}};
    return rows;
}

} // namespace

void tst_ImportPickers::appType_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("result");
    QTest::newRow("confirmed second") << 3 << 1 << true << 11;
    QTest::newRow("confirmed first") << 3 << 0 << true << 10;
    QTest::newRow("cancelled") << 3 << 1 << false << -1;
    QTest::newRow("confirmed empty list") << 0 << -1 << true << -1;
}

void tst_ImportPickers::appType()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, confirm);
    QFETCH(int, result);
    TfmSelectAppType form(appTypes(rows));
    QCOMPARE(form.result(), -1);
    if (current >= 0)
        form.grid()->setCurrentCell(current, 0);
    if (confirm)
        form.accept();
    else
        form.reject();
    QCOMPARE(form.result(), result);
}

void tst_ImportPickers::terminalTypes_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("models");   // TTID of the chosen, in list order
    QTest::newRow("two marked, list order") << QList<int>{2, 0} << true << QList<int>{30, 32};
    QTest::newRow("one marked") << QList<int>{1} << true << QList<int>{31};
    QTest::newRow("none marked cannot confirm") << QList<int>{} << false << QList<int>{};
}

void tst_ImportPickers::terminalTypes()
{
    QFETCH(QList<int>, marked);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, models);
    QList<QVariantMap> rows;
    for (int m : {30, 31, 32})
        rows << QVariantMap{{"TERMINALTYPENAME", QStringLiteral("model %1").arg(m)}, {"TPID", 3}, {"TTID", m}};
    TfmSelectTerminalTypes form(rows);
    for (int r : marked)
        form.setMarked(r, true);
    form.accept();
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    QList<int> got;
    for (const TRecTT &tt : form.chosen()) {
        QCOMPARE(tt.Platform, 3);
        got << tt.Model;
    }
    QCOMPARE(got, models);
}

void tst_ImportPickers::confirmFromGrid_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("double click with Ctrl") << "double click with Ctrl" << false;
    QTest::newRow("Ctrl+Enter") << "Ctrl+Enter" << true;
    QTest::newRow("Ctrl+Return") << "Ctrl+Return" << true;
}

// Both pickers take the current record from the grid as their OK does: a double click
// without Ctrl, or Ctrl+Enter.
void tst_ImportPickers::confirmFromGrid()
{
    QFETCH(QString, how);
    QFETCH(bool, confirmed);
    QList<QVariantMap> models;
    for (int m : {30, 31})
        models << QVariantMap{{"TERMINALTYPENAME", QStringLiteral("model %1").arg(m)}, {"TPID", 3}, {"TTID", m}};
    TfmSelectAppType types(appTypes(2));
    TfmSelectTerminalTypes terminals(models);
    QCOMPARE(types.windowTitle(), QStringLiteral("Выбор типа терминального ПО"));
    for (QDialog *form : {static_cast<QDialog *>(&types), static_cast<QDialog *>(&terminals)}) {
        auto *grid = form->findChild<QTableWidget *>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        const QRect cell = grid->visualItemRect(grid->item(1, 1));
        if (how.startsWith(QLatin1String("double click"))) {
            const Qt::KeyboardModifiers mods = how.endsWith(QLatin1String("Ctrl")) ? Qt::ControlModifier : Qt::NoModifier;
            // A double click as the window system sends it: a click, then the second press.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
        } else {
            const Qt::Key key = how.endsWith(QLatin1String("Return")) ? Qt::Key_Return : Qt::Key_Enter;
            QTest::keyClick(grid, key, how.startsWith(QLatin1String("Ctrl")) ? Qt::ControlModifier : Qt::NoModifier);
        }
        QCOMPARE(form->result() == QDialog::Accepted, confirmed);
    }
    if (confirmed) {
        QCOMPARE(types.result(), 11);
        QCOMPARE(terminals.chosen().size(), 1);
        QCOMPARE(terminals.chosen().first().Model, 31);
    }
}

QTEST_MAIN(tst_ImportPickers)
#include "tst_importpickers.moc"

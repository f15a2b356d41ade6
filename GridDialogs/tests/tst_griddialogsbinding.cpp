// The framework's binding of the forms library (the find, sort, filter and report
// commands and the grid's select-all, unselect-all and invert) reaching the real library.

#include "gdfixture.h"
#include "registry.h"
#include "scripteddialogs.h"
#include "systemfolders.h"
#include "uGridDialogsInt.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uTDBGridInterface_IMPL.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

class tst_GridDialogsBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortThroughFramework();
    void gridSelection_data();
    void gridSelection();
    void findLeavesOutHiddenColumns();
    void reportThroughFramework();

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<ListFixture> m_f;
};

void tst_GridDialogsBinding::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, m_tmp.filePath(QStringLiteral("registry")));
    m_f = std::make_unique<ListFixture>(QStringLiteral("sqlite"), kivtest::TestServer::Install);
    QVERIFY2(m_f->ready(), qPrintable(m_f->server.failure()));
    m_f->session->execute(QStringLiteral("INSERT INTO &schema.LANG_USER (USER_NAME, APL_LANG_ID, APL_LANG_SUB_ID, "
                                         "REP_LANG_ID, REP_LANG_SUB_ID) VALUES (:U, 25, 0, 25, 0)"),
                          {{QStringLiteral("U"), m_f->session->userName().toUpper()}});
    m_f->session->commit();
    m_f->tagAll();
}

void tst_GridDialogsBinding::sortThroughFramework()
{
    win::ScriptedDialogs script;
    script.runDialog([](QDialog *d) {
        auto *available = d->findChild<QListWidget *>(QStringLiteral("lbAvailable"));
        auto *order = d->findChild<QListWidget *>(QStringLiteral("lbOrder"));
        order->setCurrentRow(0);
        d->findChild<QPushButton *>(QStringLiteral("spdRemove"))->click();
        available->setCurrentItem(available->findItems(QStringLiteral("Сумма"), Qt::MatchExactly).first());
        d->findChild<QPushButton *>(QStringLiteral("spdAdd"))->click();
        d->findChild<QPushButton *>(QStringLiteral("btnApply"))->click();
        return d->result();
    });
    SortDBGridIni(m_f->items.get(), QStringLiteral("Список"), m_f->session.get(), m_f->server.schema(), false, 25);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(m_f->items->macroByName(QStringLiteral("FIELD")).value(), QStringLiteral("AMOUNT"));
    QCOMPARE(m_f->column(QStringLiteral("ID")), (QStringList{"5", "1", "3", "2", "4"}));
}

void tst_GridDialogsBinding::gridSelection_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");
    // Run in order on the same marks: none marked at first.
    QTest::newRow("select all") << "all" << "+++++";
    QTest::newRow("invert") << "invert" << "-----";
    QTest::newRow("invert again") << "invert" << "+++++";
    QTest::newRow("unselect all") << "none" << "-----";
}

void tst_GridDialogsBinding::gridSelection()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);
    db::DataSource source(m_f->items.get());
    TPlusDBGrid grid;
    grid.setDataSource(&source);
    TDBGridIntObj intf(&grid);
    if (command == QLatin1String("all"))
        intf.SelectAll();
    else if (command == QLatin1String("none"))
        intf.UnselectAll();
    else
        intf.InvertSelection();
    grid.setDataSource(nullptr);
    QString marks;
    for (const QString &m : m_f->column(QStringLiteral("RCHECK")))
        marks += m.isEmpty() ? QStringLiteral("-") : m;
    QCOMPARE(marks, expected);
}

void tst_GridDialogsBinding::findLeavesOutHiddenColumns()
{
    db::DataSource source(m_f->items.get());
    TPlusDBGrid grid;
    grid.setDataSource(&source);
    for (int i = 0; i < grid.ColumnsCount(); ++i)
        if (grid.Columns(i)->FieldName() == QLatin1String("NAME"))
            grid.Columns(i)->setVisible(false);
    QStringList entries;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        auto *fields = d->findChild<QComboBox *>(QStringLiteral("cbFields"));
        for (int i = 0; i < fields->count(); ++i)
            entries << fields->itemText(i);
        return int(QDialog::Accepted);
    });
    int index = 2;
    FindByDBGridExIni(m_f->items.get(), &grid, QStringLiteral("Список"), m_f->session.get(), m_f->server.schema(), index,
                      false, 25);
    grid.setDataSource(nullptr);
    QCOMPARE(entries, (QStringList{"Номер", "Сумма", "Дата"}));
    QCOMPARE(index, 2);
}

void tst_GridDialogsBinding::reportThroughFramework()
{
    const QString file = m_tmp.filePath(QStringLiteral("list.txt"));
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("rgFormat"))->setCurrentIndex(1);
        d->findChild<QLineEdit *>(QStringLiteral("edFile"))->setText(m_tmp.filePath(QStringLiteral("list")));
        d->findChild<QPushButton *>(QStringLiteral("btnCreate"))->click();
        return d->result();
    });
    script.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Отчет сохранен"));
    fGridReportIni(m_f->items.get(), nullptr, QStringLiteral("Товары"), QString(), QString(), false, 25);
    QCOMPARE(script.remaining(), 0);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(0, 4), (QStringList{"Отчет", "", "Товары", "Номер\tИмя\tСумма\tДата\t"}));
    QCOMPARE(lines.size(), 4 + 5 + 1);
}

QTEST_MAIN(tst_GridDialogsBinding)
#include "tst_griddialogsbinding.moc"

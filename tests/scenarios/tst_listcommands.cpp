// The list commands of the service windows as the operator gives them: sort, find, filter
// and report pressed by their keys over the lists of the real program folder's modules,
// the forms library GridDialogs of that folder, on the demo database of each engine and in
// each language. The forms library's dialogs are answered as the operator answers them.

#include "hostroad.h"

#include "MainPultronIMPL.h"
#include "field.h"
#include "query.h"
#include "testing/scripteddialogs.h"
#include "uConnectDialog.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The host started in Language (25 or 9) and logged in; every service of its menu opened.
TfmMain *startAndOpenServices(HostRoad &road, win::ScriptedDialogs &dialogs, const QString &language)
{
    dialogs.runDialog([&road](QDialog *dialog) {
        auto *login = qobject_cast<TConnectDialog *>(dialog);
        if (!login)
            return int(QDialog::Rejected);
        login->edPassword->setText(road.server().adminPassword());
        login->btnConnect->click();
        return dialog->result();
    });
    TfmMain *main = road.start(road.switches() << s("/langid=") + language);
    if (!main)
        return nullptr;
    for (QAction *top : main->menuBar()->actions()) {
        if (top->property("tag").toInt() != 1 || !top->menu())
            continue;
        QList<QMenu *> menus{top->menu()};
        while (!menus.isEmpty())
            for (QAction *item : menus.takeFirst()->actions()) {
                if (item->menu())
                    menus << item->menu();
                else if (!item->isSeparator())
                    item->trigger();
            }
    }
    return main;
}

QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

// The window's list: its first shown grid over a query.
TPlusDBGridCustom *listOf(QWidget *window)
{
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>())
        if (grid->isVisible() && dynamic_cast<db::Query *>(grid->dataSet()))
            return grid;
    return nullptr;
}

db::Query *queryOf(TPlusDBGridCustom *grid) { return dynamic_cast<db::Query *>(grid->dataSet()); }

// The titles of the columns the grid shows, but its mark column.
QStringList shownTitles(TPlusDBGridCustom *grid)
{
    QStringList titles;
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        const TPlusDBColumn *column = grid->Columns(i);
        if (column->Visible() && column->FieldName().compare(s("RCHECK"), Qt::CaseInsensitive) != 0)
            titles << column->Caption();
    }
    return titles;
}

// Each row as the grid shows it, its visible cells joined.
QStringList shownRows(TPlusDBGridCustom *grid)
{
    QStringList rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->ColumnsCount(); ++column)
            if (grid->Columns(column)->Visible())
                cells << grid->cellText(row, column);
        rows << cells.join(u'|');
    }
    return rows;
}

// The caption of a list: its hint, else its window's.
QString listCaption(TPlusDBGridCustom *grid)
{
    return grid->toolTip().isEmpty() ? grid->window()->windowTitle() : grid->toolTip();
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Ctrl+Key pressed in the list, which has the focus in its window, as the operator presses it.
void pressInList(TPlusDBGridCustom *grid, Qt::Key key)
{
    QWidget *window = grid->window();
    window->raise();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    QTest::keyClick(grid, key, Qt::ControlModifier);
}

QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The directory lists whose commands are pressed: window, and the column to sort by.
struct DirectoryList
{
    const char *window;
    const char *sortField;
};

const QList<DirectoryList> s_lists{{"frmTerminals", "TERMINALID"},
                                   {"frmPos", "TRADEMARKNAME"},
                                   {"FormEmploye", "JOBTITLE"},
                                   {"FormJobTitle", "NAME"},
                                   {"FormAccess", "JOBTITLE"}};

QString titleOfField(TPlusDBGridCustom *grid, const QString &field)
{
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        if (grid->Columns(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return grid->Columns(i)->Caption();
    return {};
}

} // namespace

class tst_ListCommands : public QObject
{
    Q_OBJECT
private slots:
    void sortEveryList_data() { kivtest::addEngineRows(); }
    void sortEveryList();
    void findAndFilter_data();
    void findAndFilter();
    void reportFirst_data();
    void reportFirst();
};

// Ctrl+S on each directory list: the sort dialog offers the list's columns under their
// titles; a new order applied keeps every column and row and shows them in that order.
void tst_ListCommands::sortEveryList()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs; // any message box fails the test
    TfmMain *main = startAndOpenServices(road, dialogs, s("25"));
    QVERIFY(main);
    for (const DirectoryList &list : s_lists) {
        const QString name = QLatin1String(list.window);
        QWidget *window = shownWindow(name);
        QVERIFY2(window, qPrintable(name));
        TPlusDBGridCustom *grid = listOf(window);
        QVERIFY2(grid, qPrintable(name));
        const QStringList before = shownRows(grid);
        QVERIFY2(before.size() > 1, qPrintable(name));
        const QString title = titleOfField(grid, QLatin1String(list.sortField));
        QVERIFY2(!title.isEmpty(), qPrintable(name));
        QString caption;
        QStringList offered;
        QStringList ordered;
        dialogs.runDialog([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            auto *available = dialog->findChild<QListWidget *>(s("lbAvailable"));
            auto *order = dialog->findChild<QListWidget *>(s("lbOrder"));
            if (!available || !order)
                return int(QDialog::Rejected);
            offered = listTexts(available);
            ordered = listTexts(order);
            dialog->findChild<QPushButton *>(s("spdRemoveAll"))->click();
            const auto items = available->findItems(title, Qt::MatchExactly);
            if (items.isEmpty())
                return int(QDialog::Rejected);
            available->setCurrentItem(items.first());
            dialog->findChild<QPushButton *>(s("spdAdd"))->click();
            order->item(0)->setCheckState(Qt::Checked);
            dialog->findChild<QPushButton *>(s("btnApply"))->click();
            return dialog->result();
        });
        pressInList(grid, Qt::Key_S);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(caption, s("Сортировка: ") + listCaption(grid));
        // Every shown column is offered or in the current order; nothing else is offered.
        for (const QString &column : shownTitles(grid))
            QVERIFY2(offered.contains(column) || ordered.contains(column), qPrintable(name + u':' + column));
        for (const QString &entry : offered)
            QVERIFY2(shownTitles(grid).contains(entry), qPrintable(name + u':' + entry));
        const QString chosen = QLatin1String(list.sortField) + s(" DESC");
        QCOMPARE(queryOf(grid)->macroByName(s("FIELD")).value(), chosen);
        const QStringList after = shownRows(grid);
        QCOMPARE(sorted(after), sorted(before));
        QVERIFY2(after != before, qPrintable(name));
    }
    // Dates as the Russian locale writes them, to the second, whatever the engine stores.
    TPlusDBGridCustom *points = listOf(shownWindow(s("frmPos")));
    const QString registered = titleOfField(points, s("DATECREATE"));
    const QRegularExpression russianDate(s("^\\d{2}\\.\\d{2}\\.\\d{4}( \\d{2}:\\d{2}:\\d{2})?$"));
    for (int column = 0; column < points->ColumnsCount(); ++column) {
        if (points->Columns(column)->Caption() != registered)
            continue;
        for (int row = 0; row < points->model()->rowCount(); ++row) {
            const QString shown = points->model()->index(row, column).data().toString();
            QVERIFY2(russianDate.match(shown).hasMatch(), qPrintable(shown));
        }
    }
    QCOMPARE(int(dialogs.messages().size()), 0);
}

void tst_ListCommands::findAndFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("language");
    for (const QString &engine : kivtest::engines())
        for (const QString &language : {s("25"), s("9")})
            QTest::newRow(qPrintable(engine + u':' + language)) << engine << language;
}

// Ctrl+F and Ctrl+A on the staff and job-title lists: both dialogs offer the list's
// columns under their titles and are captioned with the window's caption; a search by a
// shown value finds its record; a plain condition leaves only the records that meet it.
void tst_ListCommands::findAndFilter()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs;
    TfmMain *main = startAndOpenServices(road, dialogs, language);
    QVERIFY(main);
    const bool russian = language == s("25");
    for (const char *name : {"FormEmploye", "FormJobTitle"}) {
        QWidget *window = shownWindow(QLatin1String(name));
        QVERIFY2(window, name);
        TPlusDBGridCustom *grid = listOf(window);
        QVERIFY2(grid, name);
        db::Query *query = queryOf(grid);
        const QStringList titles = shownTitles(grid);
        const int column = grid->ColumnsCount() - 1;
        const QString field = grid->Columns(column)->FieldName();
        const QString title = grid->Columns(column)->Caption();
        // The value of the last record that shows one, looked for from the first.
        QString wanted;
        for (int row = grid->model()->rowCount() - 1; row >= 0 && wanted.isEmpty(); --row)
            wanted = grid->cellText(row, column);
        QVERIFY2(!wanted.isEmpty(), name);
        query->first();

        QString caption;
        QStringList offered;
        dialogs.runDialog([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            auto *fields = dialog->findChild<QComboBox *>(s("cbFields"));
            if (!fields)
                return int(QDialog::Rejected);
            for (int i = 0; i < fields->count(); ++i)
                offered << fields->itemText(i);
            fields->setCurrentIndex(fields->findText(title));
            auto *text = dialog->findChild<QComboBox *>(s("cbText"));
            text->setEditText(wanted);
            dialog->findChild<QPushButton *>(s("btnFirst"))->click();
            return int(QDialog::Rejected);
        });
        pressInList(grid, Qt::Key_F);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(caption, (russian ? s("Поиск: ") : s("Find: ")) + listCaption(grid));
        QCOMPARE(offered, titles);
        QCOMPARE(query->value(field).toString(), wanted);

        QStringList labels;
        dialogs.runDialog([&](QDialog *dialog) {
            caption = dialog->windowTitle();
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->property("fieldName").isValid())
                    labels << label->text();
            auto *fieldIndex = query->findField(field);
            auto *box = dialog->findChild<QComboBox *>(s("ComboBox%1").arg(fieldIndex->index()));
            auto *edit = dialog->findChild<QLineEdit *>(s("Edit%1").arg(fieldIndex->index()));
            if (!box || !edit)
                return int(QDialog::Rejected);
            box->setEditText(s("="));
            edit->setText(wanted);
            dialog->findChild<QPushButton *>(s("btnApply"))->click();
            return dialog->result();
        });
        pressInList(grid, Qt::Key_A);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(caption, (russian ? s("Фильтрация: ") : s("Filter: ")) + listCaption(grid));
        QCOMPARE(sorted(labels), sorted(titles));
        QVERIFY(grid->model()->rowCount() >= 1);
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            QCOMPARE(grid->cellText(row, column), wanted);
    }
    QCOMPARE(int(dialogs.messages().size()), 0);
}

void tst_ListCommands::reportFirst_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << s("25");
    QTest::newRow("en") << s("9");
}

// Ctrl+R as the first command of the forms library in the program's run: the report
// dialog opens over the list, no error.
void tst_ListCommands::reportFirst()
{
    QFETCH(QString, language);
    HostRoad road(s("sqlite"));
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs;
    TfmMain *main = startAndOpenServices(road, dialogs, language);
    QVERIFY(main);
    for (const char *name : {"frmTerminals", "FormJobTitle"}) {
        QWidget *window = shownWindow(QLatin1String(name));
        QVERIFY2(window, name);
        QString shown;
        dialogs.runDialog([&](QDialog *dialog) {
            shown = dialog->objectName();
            return int(QDialog::Rejected);
        });
        pressInList(listOf(window), Qt::Key_R);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(shown, s("FReportForm"));
    }
    QCOMPARE(int(dialogs.messages().size()), 0);
}

QTEST_MAIN(tst_ListCommands)
#include "tst_listcommands.moc"

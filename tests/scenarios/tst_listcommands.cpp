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

#include <QtCore/QPointer>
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
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include <functional>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Every service of the host's menu opened as the operator opens it, by its menu entry.
void openServices(TfmMain *main)
{
    for (QAction *item : HostRoad::menuServices(main))
        item->trigger();
}

// The host started in Language (25 or 9) and logged in; every service of its menu opened.
TfmMain *startAndOpenServices(HostRoad &road, win::ScriptedDialogs &dialogs, const QString &language)
{
    dialogs.runDialog(HostRoad::logIn(road.server().adminPassword()));
    TfmMain *main = road.start(road.switches() << s("/langid=") + language);
    if (main)
        openServices(main);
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

// The cells of the window's shown lists that show a date or time as the database writes
// it (ISO, or with milliseconds) instead of as the session's locale does.
QStringList databaseDateTexts(QWidget *window)
{
    static const QRegularExpression stored(s("\\d{4}-\\d{2}-\\d{2}|\\d:\\d{2}:\\d{2}[.,]\\d"));
    QStringList found;
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>()) {
        if (!grid->isVisible())
            continue;
        for (int column = 0; column < grid->ColumnsCount(); ++column) {
            if (!grid->Columns(column)->Visible())
                continue;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (const QString text = grid->cellText(row, column); stored.match(text).hasMatch())
                    found << window->objectName() + u'.' + grid->objectName() + s(": ") + text;
        }
    }
    return found;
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
void pressInList(TPlusDBGridCustom *grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget *window = grid->window();
    window->raise();
    QApplication::setActiveWindow(window);
    grid->setFocus();
    QTest::keyClick(grid, key, modifiers);
}

QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The directory lists whose commands are pressed: window, the column to sort by, and the
// list when it is not the window's first.
struct DirectoryList
{
    const char *window;
    const char *sortField;
    const char *grid = nullptr;
};

const QList<DirectoryList> s_lists{{"frmTerminals", "TERMINALID"},
                                   {"frmPos", "TRADEMARKNAME"},
                                   {"FormEmploye", "JOBTITLE"},
                                   {"FormJobTitle", "NAME"},
                                   {"FormAccess", "JOBTITLE"},
                                   {"fmViewImportXML", "APPVER", "pdbgrApplicationVersion"}};

QString titleOfField(TPlusDBGridCustom *grid, const QString &field)
{
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        if (grid->Columns(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return grid->Columns(i)->Caption();
    return {};
}

// Ctrl+S in Grid, the sort dialog answered as the operator answers it: the order cleared,
// the entry Title added descending, applied. What the dialog showed goes to Seen.
struct SortDialogSeen
{
    QString caption;
    QStringList offered;
    QStringList ordered;
    bool applied = false;
};

void sortByTitleDescending(win::ScriptedDialogs &dialogs, TPlusDBGridCustom *grid, const QString &title, SortDialogSeen &seen)
{
    dialogs.runDialog([&](QDialog *dialog) {
        seen.caption = dialog->windowTitle();
        auto *available = dialog->findChild<QListWidget *>(s("lbAvailable"));
        auto *order = dialog->findChild<QListWidget *>(s("lbOrder"));
        if (!available || !order)
            return int(QDialog::Rejected);
        seen.offered = listTexts(available);
        seen.ordered = listTexts(order);
        dialog->findChild<QPushButton *>(s("spdRemoveAll"))->click();
        const auto items = available->findItems(title, Qt::MatchExactly);
        if (items.isEmpty())
            return int(QDialog::Rejected);
        available->setCurrentItem(items.first());
        dialog->findChild<QPushButton *>(s("spdAdd"))->click();
        order->item(0)->setCheckState(Qt::Checked);
        dialog->findChild<QPushButton *>(s("btnApply"))->click();
        seen.applied = true;
        return dialog->result();
    });
    pressInList(grid, Qt::Key_S);
}

// The same by the column of Field: what went wrong, or nothing. The list must hold its rows.
QString sortDescending(win::ScriptedDialogs &dialogs, TPlusDBGridCustom *grid, const QString &field)
{
    const QString title = titleOfField(grid, field);
    if (title.isEmpty())
        return s("no column shows ") + field;
    const QStringList before = shownRows(grid);
    if (before.isEmpty())
        return s("the list is empty");
    const qsizetype messages = dialogs.messages().size();
    SortDialogSeen seen;
    sortByTitleDescending(dialogs, grid, title, seen);
    if (dialogs.messages().size() > messages)
        return s("a message: ") + dialogs.messages().constLast().text;
    if (!seen.applied)
        return s("the sort dialog did not offer \"%1\"").arg(title);
    const db::Macro *order = queryOf(grid)->findMacro(s("FIELD"));
    if (!order || order->value() != field + s(" DESC"))
        return s("the list's order is \"%1\"").arg(order ? order->value() : QString());
    if (!queryOf(grid)->isActive())
        return s("the list is closed");
    const QStringList after = shownRows(grid);
    if (sorted(after) != sorted(before))
        return s("the rows changed: %1 -> %2").arg(before.join(u';'), after.join(u';'));
    return {};
}

// The pickers a service's command opens: the window, its command, the picker and the
// column to sort by.
struct PickerList
{
    const char *window;
    const char *command;
    const char *picker;
    const char *sortField;
};

const QList<PickerList> s_pickers{{"fmConfiguration", "acSearch", "fmSelectTerminal", "TERMINALID"},
                                  {"fmConfiguration", "acChangeTemplate", "fmSelectTemplate", "TEMPLATECONFIGNAME"},
                                  {"fmTemplate", "acViewBuilds", "fmSelectBuild_Delete", "APPBUILDID"},
                                  {"fmTemplate", "acChangeVersion", "fmSelectAppVer", "APPVER"}};

// A date and time as an operator reads it in the language: day first with a 24-hour
// time in Russian, month first with a four-digit year and a 12-hour time in English; a
// value at midnight as its date alone. Never milliseconds.
QString localDateTime(const QDateTime &value, bool russian)
{
    const QString date = value.toString(russian ? s("dd.MM.yyyy") : s("M/d/yyyy"));
    const QTime time = value.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return date;
    return date + u' ' + value.toString(russian ? s("HH:mm:ss") : s("h:mm:ss AP"));
}

// The text of the read-only line Name in the modal window the command Key opens over Grid.
QString lineInDialog(win::ScriptedDialogs &dialogs, TPlusDBGridCustom *grid, Qt::Key key, const char *name)
{
    QString text = s("<no window>");
    dialogs.runDialog([&](QDialog *dialog) {
        dialog->show();
        QCoreApplication::processEvents();
        auto *line = dialog->findChild<QLineEdit *>(QLatin1String(name));
        text = line ? line->text() : dialog->objectName() + s(": no ") + QLatin1String(name);
        dialog->hide();
        return int(QDialog::Rejected);
    });
    pressInList(grid, key, Qt::NoModifier);
    return text;
}

} // namespace

class tst_ListCommands : public QObject
{
    Q_OBJECT
private slots:
    void sortEveryList_data() { kivtest::addEngineRows(); }
    void sortEveryList();
    void sortPickers_data() { kivtest::addEngineRows(); }
    void sortPickers();
    void reopenServices_data() { kivtest::addEngineRows(); }
    void reopenServices();
    void findAndFilter_data();
    void findAndFilter();
    void reportFirst_data();
    void reportFirst();
    void datesAsListed_data() { findAndFilter_data(); }
    void datesAsListed();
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
        TPlusDBGridCustom *grid = list.grid ? window->findChild<TPlusDBGridCustom *>(QLatin1String(list.grid)) : listOf(window);
        QVERIFY2(grid, qPrintable(name));
        const QStringList before = shownRows(grid);
        QVERIFY2(before.size() > 1, qPrintable(name));
        const QString title = titleOfField(grid, QLatin1String(list.sortField));
        QVERIFY2(!title.isEmpty(), qPrintable(name));
        SortDialogSeen seen;
        sortByTitleDescending(dialogs, grid, title, seen);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(seen.caption, s("Сортировка: ") + listCaption(grid));
        // Every shown column is offered or in the current order; nothing else is offered.
        for (const QString &column : shownTitles(grid))
            QVERIFY2(seen.offered.contains(column) || seen.ordered.contains(column), qPrintable(name + u':' + column));
        for (const QString &entry : seen.offered)
            QVERIFY2(shownTitles(grid).contains(entry), qPrintable(name + u':' + entry));
        const QString chosen = QLatin1String(list.sortField) + s(" DESC");
        QCOMPARE(queryOf(grid)->macroByName(s("FIELD")).value(), chosen);
        const QStringList after = shownRows(grid);
        QCOMPARE(sorted(after), sorted(before));
        QVERIFY2(after != before, qPrintable(name));
    }
    // No list of any service shows a date or time as the database writes it.
    QStringList stored;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            stored << databaseDateTexts(window);
    QVERIFY2(stored.isEmpty(), qPrintable(stored.join(u'\n')));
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

// Ctrl+S on the list of each picker a service's command opens: the order the operator
// chooses is applied, every row kept.
void tst_ListCommands::sortPickers()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs;
    TfmMain *main = startAndOpenServices(road, dialogs, s("25"));
    QVERIFY(main);
    for (const PickerList &picker : s_pickers) {
        const QString name = QLatin1String(picker.picker);
        QWidget *window = shownWindow(QLatin1String(picker.window));
        QVERIFY2(window, picker.window);
        auto *command = window->findChild<QAction *>(QLatin1String(picker.command));
        QVERIFY2(command && command->isEnabled(), picker.command);
        QString fault = s("the picker did not open");
        dialogs.runDialog([&](QDialog *dialog) {
            if (dialog->objectName() != name) {
                fault = s("opened ") + dialog->objectName();
                return int(QDialog::Rejected);
            }
            dialog->show();
            QCoreApplication::processEvents();
            TPlusDBGridCustom *grid = listOf(dialog);
            fault = grid ? sortDescending(dialogs, grid, QLatin1String(picker.sortField)) : s("no list");
            if (const QStringList stored = databaseDateTexts(dialog); fault.isEmpty() && !stored.isEmpty())
                fault = stored.join(u'\n');
            dialog->hide();
            return int(QDialog::Rejected);
        });
        window->raise();
        QApplication::setActiveWindow(window);
        command->trigger();
        QVERIFY2(fault.isEmpty(), qPrintable(name + s(": ") + fault));
        QCOMPARE(dialogs.remaining(), 0);
    }
    QCOMPARE(int(dialogs.messages().size()), 0);
}

// A service closed and opened again from the menu shows its list as it was: closing
// frees the window, the menu entry makes a new one, even when it is chosen before the
// event loop has come back to where the window closed. Each closed as an operator
// closes it: Esc in its list, its exit button, the window's frame.
void tst_ListCommands::reopenServices()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs;
    TfmMain *main = startAndOpenServices(road, dialogs, s("25"));
    QVERIFY(main);
    const QList<std::pair<const char *, std::function<void(QWidget *)>>> closings{
        {"frmTerminals", [](QWidget *window) { pressInList(listOf(window), Qt::Key_Escape, Qt::NoModifier); }},
        {"frmPos", [](QWidget *window) { window->findChild<QPushButton *>(s("OkBtn"))->click(); }},
        {"FormJobTitle", [](QWidget *window) { window->close(); }}};
    for (const auto &[name, closeWindow] : closings) {
        QPointer<QWidget> window = shownWindow(QLatin1String(name));
        QVERIFY2(window, name);
        const QStringList rows = shownRows(listOf(window));
        QVERIFY2(rows.size() > 1, name);
        closeWindow(window);
        openServices(main);
        QVERIFY2(!window, name);
        QWidget *reopened = shownWindow(QLatin1String(name));
        QVERIFY2(reopened, name);
        TPlusDBGridCustom *grid = listOf(reopened);
        QVERIFY2(grid, name);
        QCOMPARE(shownRows(grid), rows);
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

// The dates of the lists, their detail panels and editors, and of the forms library's find
// dialog, as the session's language writes them: a date typed as the points-of-sale list
// shows it finds its row, and every window shows the same text for the same value.
void tst_ListCommands::datesAsListed()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    // One point of sale registered on a day that cannot pass for a month, in the
    // afternoon, to the millisecond.
    const QDateTime registered(QDate(2025, 3, 7), QTime(16, 5, 9, 250));
    road.execute(s("UPDATE %1.POS SET DATECREATE = '%2' WHERE POSID = (SELECT MAX(POSID) FROM %1.POS)")
                     .arg(road.server().schema(), registered.toString(s("yyyy-MM-dd HH:mm:ss.zzz"))));
    // The logins were all made on a morning in another month.
    const QDateTime loginsMade(QDate(2025, 11, 2), QTime(9, 4, 5, 500));
    road.execute(s("UPDATE %1.T_SYSUSERS SET DATEIN = '%2'")
                     .arg(road.server().schema(), loginsMade.toString(s("yyyy-MM-dd HH:mm:ss.zzz"))));
    win::ScriptedDialogs dialogs;
    TfmMain *main = startAndOpenServices(road, dialogs, language);
    QVERIFY(main);
    const bool russian = language == s("25");
    const QString wanted = localDateTime(registered, russian);

    // Points of sale: the list shows the date as the language writes it; a find by that
    // text moves to its row, and the find and the editor show the same.
    TPlusDBGridCustom *points = listOf(shownWindow(s("frmPos")));
    QVERIFY(points);
    db::Query *query = queryOf(points);
    int column = -1;
    for (int i = 0; i < points->ColumnsCount(); ++i)
        if (points->Columns(i)->Visible() && points->Columns(i)->FieldName().compare(s("DATECREATE"), Qt::CaseInsensitive) == 0)
            column = i;
    QVERIFY(column >= 0);
    QStringList shown;
    for (int row = 0; row < points->model()->rowCount(); ++row)
        shown << points->cellText(row, column);
    QVERIFY2(shown.size() > 1 && shown.count(wanted) == 1, qPrintable(shown.join(u';')));
    query->first();
    QString viewed;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *fields = dialog->findChild<QComboBox *>(s("cbFields"));
        if (!fields)
            return int(QDialog::Rejected);
        fields->setCurrentIndex(fields->findText(points->Columns(column)->Caption()));
        dialog->findChild<QComboBox *>(s("cbText"))->setEditText(wanted);
        dialog->findChild<QPushButton *>(s("btnFirst"))->click();
        dialog->findChild<QToolButton *>(s("btnViewValue"))->click(); // the formatted value
        viewed = dialog->findChild<QTextEdit *>(s("reView"))->toPlainText();
        return int(QDialog::Rejected);
    });
    pressInList(points, Qt::Key_F);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(query->value(s("POSID")).toInt(), road.committedValue(s("SELECT MAX(POSID) FROM &schema.POS")).toInt());
    QCOMPARE(viewed, wanted);
    QCOMPARE(lineInDialog(dialogs, points, Qt::Key_F4, "edDateCreate"), wanted);

    // Templates: the details panel and the change dialog of the last template.
    QWidget *templates = shownWindow(s("fmTemplate"));
    QVERIFY(templates);
    TPlusDBGridCustom *templateList = listOf(templates);
    queryOf(templateList)->last();
    const QString created = localDateTime(queryOf(templateList)->value(s("DATECREATE")).toDateTime(), russian);
    auto *panel = templates->findChild<QWidget *>(s("pnlBasement"));
    QVERIFY(panel && panel->isVisible());
    QTRY_COMPARE(panel->findChild<QLineEdit *>(s("edDateCreate"))->text(), created);
    QCOMPARE(lineInDialog(dialogs, templateList, Qt::Key_F4, "edDateCreate"), created);

    // Configurations: the change dialog of the last configuration.
    TPlusDBGridCustom *configurations = listOf(shownWindow(s("fmConfiguration")));
    QVERIFY(configurations);
    queryOf(configurations)->last();
    QCOMPARE(lineInDialog(dialogs, configurations, Qt::Key_F4, "edDateCreate"),
             localDateTime(queryOf(configurations)->value(s("DATECREATE")).toDateTime(), russian));

    // Access: the login's creation date beside the member of staff who has one.
    QWidget *access = shownWindow(s("FormAccess"));
    QVERIFY(access);
    auto *login = access->findChild<QLineEdit *>(s("edLogin"));
    db::Query *staff = queryOf(listOf(access));
    staff->first();
    QCoreApplication::processEvents();
    while (login->text().isEmpty() && !staff->isEof()) {
        staff->next();
        QCoreApplication::processEvents();
    }
    QVERIFY(!login->text().isEmpty());
    QCOMPARE(access->findChild<QLineEdit *>(s("edDateIn"))->text(), localDateTime(loginsMade, russian));
    QCOMPARE(int(dialogs.messages().size()), 0);
}

QTEST_MAIN(tst_ListCommands)
#include "tst_listcommands.moc"

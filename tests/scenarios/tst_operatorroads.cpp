// The operator's roads through the host, as the operator walks them: the program's own
// start-up from the real program folder with the real modules and GridDialogs, the demo
// database of each engine, the dialogs answered as an operator would.

#include "formjudge.h"
#include "hostroad.h"
#include "navigatorlook.h"

#include "DLLLoaderIMPL.h"
#include "DMIMPL.h"
#include "field.h"
#include "inifile.h"
#include "moduleloader.h"
#include "query.h"
#include "windowhandle.h"
#include "MainPultronIMPL.h"
#include "ShowMenuCfgIMPL.h"
#include "session.h"
#include "testing/scripteddialogs.h"
#include "accounts.h"
#include "uForcePswChange.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"
#include "uSrvItemsPage.h"
#include "versioninfo.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionGroupBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

const QString ImportGuid = s("{6182DA7D-AC5B-4B27-89BA-CE737C4BF341}");

int cancel(QDialog *) { return QDialog::Rejected; }

// A record editor as the operator fills it: Text typed into the line edit Field, OK pressed.
std::function<int(QDialog *)> typeInto(const QString &field, const QString &text)
{
    return [field, text](QDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(field);
        auto *ok = dialog->findChild<QPushButton *>(s("OkBtn"));
        if (!edit || !ok)
            return int(QDialog::Rejected);
        edit->setText(text);
        ok->click();
        return dialog->result();
    };
}

// Looks at the display while the splash window is up: drawn, not a black rectangle.
class SplashWatch : public QObject
{
public:
    SplashWatch()
    {
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("WaitScr") && w->isVisible() && w->windowHandle()
                    && w->windowHandle()->isExposed() && HostRoad::looksDrawn(w))
                    drawn = true;
        });
        m_timer.start();
    }
    bool drawn = false;

private:
    QTimer m_timer;
};

QWidget *windowNamed(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

QAction *actionWithShortcut(QWidget *window, const QKeySequence &key)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->shortcuts().contains(key) && a->isEnabled())
            return a;
    return nullptr;
}

// The cell of a list of Window that shows Text: its grid, row and column; no grid when none does.
struct ShownCell
{
    TPlusDBGridCustom *grid = nullptr;
    int row = -1;
    int column = -1;
};

ShownCell cellShowing(QWidget *window, const QString &text)
{
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>()) {
        if (!grid->isVisible())
            continue;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column = 0; column < grid->ColumnsCount(); ++column)
                if (grid->cellText(row, column) == text)
                    return {grid, row, column};
    }
    return {};
}

// Clicks, in a list of Window, the cell that shows Text, as the operator picks a row.
bool clickRow(QWidget *window, const QString &text)
{
    const ShownCell shown = cellShowing(window, text);
    if (!shown.grid)
        return false;
    const QModelIndex cell = shown.grid->model()->index(shown.row, shown.column);
    shown.grid->scrollTo(cell);
    QTest::mouseClick(shown.grid->viewport(), Qt::LeftButton, {}, shown.grid->visualRect(cell).center());
    return shown.grid->currentIndex().row() == shown.row;
}

// A directory window and how its records are known in the database.
struct DirectoryRecords
{
    const char *window;
    QString count;          // the committed records that show the value :V
    QString deleteQuestion; // the question Delete asks
    // Fills the record editor with a value, adding or changing.
    std::function<std::function<int(QDialog *)>(const QString &, bool)> editor;
};

// A directory kept as the operator keeps it: two records added (Values 0 and 1), the
// first changed to Values 2, the second deleted with its question answered; each step
// committed, the other record as it was.
void keepRecords(HostRoad &road, win::ScriptedDialogs &dialogs, const DirectoryRecords &directory, const QStringList &values)
{
    QWidget *window = windowNamed(QLatin1String(directory.window));
    QVERIFY(window);
    const auto count = [&](const QString &value) { return road.committedValue(directory.count, {{s("V"), value}}).toInt(); };
    for (const QString &value : values.mid(0, 2)) {
        dialogs.runDialog(directory.editor(value, true));
        actionWithShortcut(window, QKeySequence(Qt::Key_Insert))->trigger();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(count(value), 1);
    }
    QVERIFY(clickRow(window, values[0]));
    dialogs.runDialog(directory.editor(values[2], false));
    actionWithShortcut(window, QKeySequence(Qt::Key_F4))->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(count(values[2]), 1);
    QCOMPARE(count(values[0]), 0);
    QCOMPARE(count(values[1]), 1);
    QVERIFY(clickRow(window, values[1]));
    dialogs.answerMessage(win::DialogAnswer::Yes, directory.deleteQuestion);
    actionWithShortcut(window, QKeySequence(Qt::Key_Delete))->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(count(values[1]), 0);
    QCOMPARE(count(values[2]), 1);
}

// The buttons of the window's record navigators. The navigator class is each module's
// own, so it is known by its name.
QList<QAbstractButton *> navigatorButtons(QWidget *window)
{
    QList<QAbstractButton *> buttons;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->inherits("TDBNavigator") && w->isVisible())
            for (QAbstractButton *button : w->findChildren<QAbstractButton *>())
                if (button->isVisible())
                    buttons << button;
    return buttons;
}

// What keeps an operator from reading a window at a glance: a tool bar whose commands
// overflow behind its arrow, show no picture (where Shown is the pictures' style, as a
// list's commands are; an editor's may show their captions) or have no hint, a record
// navigator's button without the program's picture or a hint, a column title or one of
// the first rows' texts cut short, a grid whose columns run past its edge in a window
// that could be wider. Empty when there is nothing.
QString unreadable(QWidget *window, Qt::ToolButtonStyle shown = Qt::ToolButtonIconOnly)
{
    for (QAbstractButton *button : navigatorButtons(window))
        if (const QString fault = kivtest::navigatorButtonFault(button); !fault.isEmpty())
            return fault;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!bar->isVisible())
            continue;
        if (auto *more = bar->findChild<QToolButton *>(s("qt_toolbar_ext_button")); more && more->isVisible())
            return s("the bar %1 hides commands behind its arrow").arg(bar->objectName());
        for (QAction *action : bar->actions()) {
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
            bool counter = false;
            action->text().toInt(&counter);
            if (button && action->isVisible() && !counter && shown == Qt::ToolButtonIconOnly
                && (button->icon().isNull() || button->toolButtonStyle() != Qt::ToolButtonIconOnly))
                return s("the command %1 shows no picture").arg(action->objectName());
            if (button && action->isVisible() && !counter && button->toolTip().isEmpty())
                return s("the command %1 has no hint").arg(action->objectName());
        }
    }
    // A button's picture with its transparent colour (the resource pictures' $FF00FF) shown.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->icon().isNull())
            continue;
        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0 && (picture.pixel(x, y) & 0xffffff) == 0xff00ff)
                    return s("the button \"%1\" shows its picture's transparent colour").arg(button->text());
    }
    // Trees and tables of other kinds: a cell of the first rows with less room than its
    // text (and picture) take, up to the widest a column opens at.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || qobject_cast<TPlusDBGridCustom *>(view) || !view->model()
            || !(qobject_cast<QTreeView *>(view) || qobject_cast<QTableView *>(view)))
            continue;
        const int widest = view->fontMetrics().horizontalAdvance(QString(40, u'0'));
        QList<QModelIndex> cells;
        const std::function<void(const QModelIndex &)> collect = [&](const QModelIndex &parent) {
            for (int row = 0; row < view->model()->rowCount(parent) && cells.size() < 40; ++row)
                for (int column = 0; column < view->model()->columnCount(parent); ++column) {
                    const QModelIndex cell = view->model()->index(row, column, parent);
                    cells << cell;
                    auto *tree = qobject_cast<QTreeView *>(view);
                    if (column == 0 && tree && tree->isExpanded(cell))
                        collect(cell);
                }
        };
        collect(QModelIndex());
        for (const QModelIndex &cell : cells) {
            const auto *table = qobject_cast<QTableView *>(view);
            if (table && table->isColumnHidden(cell.column()))
                continue;
            const QString text = cell.data().toString();
            if (text.isEmpty())
                continue;
            if (view->visualRect(cell).width() < qMin(view->sizeHintForIndex(cell).width(), widest))
                return s("%1: \"%2\" is cut").arg(view->objectName(), text);
        }
        auto *titles = qobject_cast<QTableView *>(view) ? static_cast<QTableView *>(view)->horizontalHeader() : nullptr;
        for (int c = 0; titles && titles->isVisible() && c < titles->count(); ++c)
            if (!titles->isSectionHidden(c) && titles->sectionSize(c) < qMin(titles->sectionSizeHint(c), widest))
                return s("%1: the title \"%2\" is cut").arg(view->objectName(), view->model()->headerData(c, Qt::Horizontal).toString());
    }
    // A window below the size a list may take (nine tenths of the screen) could show more.
    const bool couldBeWider = window->frameGeometry().width() + 2 < window->screen()->availableGeometry().width() * 9 / 10;
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>()) {
        if (!grid->isVisible())
            continue;
        const QFontMetrics text = grid->fontMetrics();
        // Texts wider than forty digits may be cut.
        const int widest = text.horizontalAdvance(QString(40, u'0'));
        int columns = 0;
        for (int i = 0; i < grid->ColumnsCount(); ++i) {
            const TPlusDBColumn *column = grid->Columns(i);
            if (!column->Visible())
                continue;
            columns += column->Width();
            const QString title = column->Caption().trimmed();
            if (column->Width() < grid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 4)
                return s("%1: the title \"%2\" is cut").arg(grid->objectName(), title);
            for (int row = 0; row < qMin(grid->model()->rowCount(), 12); ++row) {
                const QString value = grid->cellText(row, i);
                if (column->Width() < qMin(text.horizontalAdvance(value) + 4, widest))
                    return s("%1: \"%2\" is cut in its column \"%3\"").arg(grid->objectName(), value, title);
            }
        }
        if (couldBeWider && columns > grid->viewport()->width())
            return s("%1: its columns (%2 px) run past its edge (%3 px) in a window that could be wider")
                .arg(grid->objectName())
                .arg(columns)
                .arg(grid->viewport()->width());
    }
    return {};
}

// What an operator cannot read whole on a form at a glance: a group's title wider than
// the group, a group or a button on the window's edge, a button that shows neither text
// nor picture, the text of a field or a list line (up to forty digits wide) with less
// room than it takes. Empty when there is nothing.
QString cutOnForm(QWidget *window)
{
    const int widest = window->fontMetrics().horizontalAdvance(QString(40, u'0'));
    const auto cut = [widest](const QWidget *w, const QString &text, int room) {
        return room < qMin(w->fontMetrics().horizontalAdvance(text), widest);
    };
    // Less than a few pixels between a control and the window's side.
    const auto onEdge = [window](const QWidget *w) {
        const QRect frame(w->mapTo(window, QPoint()), w->size());
        return frame.left() < 4 || frame.right() > window->width() - 5;
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *group = qobject_cast<QGroupBox *>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            if (cut(group, group->title(), group->width() - title.x()))
                return s("the title \"%1\" of %2 is cut").arg(group->title(), group->objectName());
            if (onEdge(group))
                return s("the group \"%1\" lies on the window's edge").arg(group->title());
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)) {
            const auto *button = static_cast<QAbstractButton *>(w);
            if (button->text().isEmpty() && button->icon().isNull())
                return s("the button %1 shows nothing").arg(button->objectName());
            if (qobject_cast<const QPushButton *>(button) && onEdge(button))
                return s("the button \"%1\" lies on the window's edge").arg(button->text());
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The frame and the text's margins take some eight pixels.
            if (cut(edit, edit->text(), edit->contentsRect().width() - 8))
                return s("the text \"%1\" of %2 is cut").arg(edit->text(), edit->objectName());
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int row = 0; row < qMin(list->count(), 12); ++row)
                if (cut(list, list->item(row)->text(), list->viewport()->width() - 6))
                    return s("the line \"%1\" of %2 is cut").arg(list->item(row)->text(), list->objectName());
        }
    }
    return {};
}

// True when Text reads in the run's language (its identifier): Cyrillic in Russian, none
// in English.
bool inLanguage(const QString &text, const QString &language)
{
    static const QRegularExpression cyrillic(s("\\p{Cyrillic}"));
    return !text.isEmpty() && text.contains(cyrillic) == (language == s("25"));
}

// The item that shows Text, the indent of a row with a flag aside.
QTreeWidgetItem *itemWithText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).trimmed() == text)
            return *it;
    return nullptr;
}

// The demo's section "Связь" chosen in the tree of a body editor; the inspector that shows
// its rows, or none.
QTreeWidget *openDemoSection(QWidget *editor)
{
    auto *tree = editor->findChild<QTreeWidget *>(s("tvTree"));
    auto *inspector = editor->findChild<QTreeWidget *>(s("dxinspArea"));
    if (!inspector)
        inspector = editor->findChild<QTreeWidget *>(s("dxinspParams"));
    QTreeWidgetItem *section = tree ? itemWithText(tree, s("Связь")) : nullptr;
    if (!section || !inspector)
        return nullptr;
    tree->setCurrentItem(section);
    return inspector;
}

// A window reached from a service's list or editor (From), as the operator opens it.
struct SubWindow
{
    const char *from;
    const char *window;
    std::function<void(QWidget *)> open;
};

QList<SubWindow> subWindowsOf(const QString &demoFolder, WalkDialogs *dialogs)
{
    const auto click = [](const char *button) {
        return [button](QWidget *w) {
            if (auto *b = w->findChild<QAbstractButton *>(QLatin1String(button)))
                b->click();
        };
    };
    const auto press = [](const QKeySequence &key) {
        return [key](QWidget *w) {
            if (QAction *a = actionWithShortcut(w, key))
                a->trigger();
        };
    };
    const auto trigger = [](const char *action) {
        return [action](QWidget *w) {
            if (auto *a = w->findChild<QAction *>(QLatin1String(action)); a && a->isEnabled())
                a->trigger();
        };
    };
    // The terminal-group array of the demo's section "Связь".
    const auto openArray = [](QWidget *editor) {
        QTreeWidget *inspector = openDemoSection(editor);
        if (!inspector)
            return;
        if (QTreeWidgetItem *row = itemWithText(inspector, s("Группы терминалов")))
            emit inspector->itemDoubleClicked(row, 1);
    };
    return {
        {"frmPosInsUpd", "frmLegalEntity", click("btnLegalEntity")},
        {"frmLegalEntity", "frmLegalEntityInsUpd", press(QKeySequence(Qt::Key_F4))},
        {"frmPosInsUpd", "frmSClass", click("btnSClass")},
        {"fmTemplate", "fmTemplateEdit", press(QKeySequence(Qt::Key_F4))},
        {"fmTemplateBodyEdit", "fmArray", openArray},
        {"fmConfiguration", "fmConfigEdit", press(QKeySequence(Qt::Key_F4))},
        {"fmConfiguration", "fTerminalGoupView", trigger("acViewTerminalGroup")},
        {"fmConfigBodyEdit", "fmArray", openArray},
        // The demo's parameter file, the run's timing box taken as read.
        {"fmViewImportXML", "fmImportXML",
         [=](QWidget *w) {
             dialogs->Files << QDir(demoFolder).filePath(s("param_meridian_102.xml"));
             const qsizetype messages = dialogs->Messages.size();
             trigger("acLoadParam")(w);
             // Titled with the import in the run's language.
             const QStringList timing{s("Загрузка файла параметров: "), s("Loading a parameter file: ")};
             if (dialogs->Messages.size() == messages + 1
                 && std::any_of(timing.cbegin(), timing.cend(), [&](const QString &t) { return dialogs->Messages.constLast().startsWith(t); }))
                 dialogs->Messages.removeLast();
         }},
    };
}

// The list a service window shows first: its first shown grid over a data set.
TPlusDBGridCustom *firstList(QWidget *window)
{
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>())
        if (grid->isVisible() && grid->dataSet())
            return grid;
    return nullptr;
}

// The number typed into the demo's number row "Скорость" of a body editor and Enter
// pressed, as the operator does it: the section chosen in the tree, F2 on the row's
// value, the digits, Enter. What went wrong, or nothing.
QString typeNumber(QWidget *editor, const QString &number)
{
    QTreeWidget *inspector = openDemoSection(editor);
    if (!inspector)
        return s("no section \"Связь\"");
    QTreeWidgetItem *row = itemWithText(inspector, s("Скорость"));
    if (!row)
        return s("no row \"Скорость\"");
    // The operator works in the editor's window: it is active, and the inspector has
    // taken the focus, before the row is chosen.
    QApplication::setActiveWindow(editor);
    if (!QTest::qWaitForWindowActive(editor))
        return s("the editor's window is not active");
    inspector->setFocus();
    QCoreApplication::processEvents();
    inspector->setCurrentItem(row, 1);
    QTest::keyClick(inspector, Qt::Key_F2);
    QPlainTextEdit *box = nullptr;
    for (QPlainTextEdit *open : inspector->findChildren<QPlainTextEdit *>())
        if (open->isVisible())
            box = open;
    if (!box)
        return s("F2 opened no value");
    box->selectAll();
    QTest::keyClicks(box, number);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
    if (box->isVisible())
        return s("Enter left the value open: \"%1\"").arg(box->toPlainText());
    if (row->text(1) != number)
        return s("the row shows \"%1\"").arg(row->text(1));
    return {};
}

QString slug(QWidget *window, int index)
{
    const QString name = window->objectName().isEmpty() ? QString::number(index) : window->objectName();
    return QStringLiteral("%1-%2").arg(index, 2, 10, QLatin1Char('0')).arg(name);
}

// A window of the help menu as the operator looks at it: shown, its picture taken, what
// keeps it from being read added to Problems, Read given it; then closed.
std::function<int(QDialog *)> lookAt(const QString &shot, QStringList *problems, const std::function<void(QDialog *)> &read = {})
{
    return [=](QDialog *dialog) {
        dialog->show();
        HostRoad::shot(dialog, shot);
        if (const QString problem = unreadable(dialog); !problem.isEmpty())
            *problems << shot + s(": ") + problem;
        if (read)
            read(dialog);
        dialog->hide();
        return int(QDialog::Rejected);
    };
}

// The debug-options library. No part of the system calls it: a developer's program loads
// it from the program folder by its name and calls its exports, tracing being permitted
// in its settings. It then stops the host's own session at a statement in its SQL
// monitor and shows it, with its rows on request.
class TraceLibrary
{
public:
    TraceLibrary(const HostRoad &road, TfmMain *main)
    {
        rtl::IniFile settings(QDir(road.programFolder()).filePath(s("Settings.ini")));
        settings.writeString(s("TRACEOPTS_SETTINGS"), s("CAN"), s("1"));
        settings.writeString(s("TRACEOPTS_SETTINGS"), s("TraceFlg"), s("1"));
        auto &loader = win::ModuleLoader::instance();
        const win::ModuleLoader::Handle library = loader.load(s("TraceOpts.dll"));
        if (!library) {
            failure = loader.errorString();
            return;
        }
        const auto initialize = reinterpret_cast<void (*)(quintptr)>(loader.resolve(library, "_TraceOptsInitialize"));
        m_setEnabled = reinterpret_cast<void (*)(bool)>(loader.resolve(library, "_SetTraceOptsIsEnable"));
        m_isEnabled = reinterpret_cast<bool (*)()>(loader.resolve(library, "_TraceOptsIsEnable"));
        if (!initialize || !m_setEnabled || !m_isEnabled) {
            failure = s("TraceOpts.dll lacks its exports");
            return;
        }
        initialize(win::WindowHandle::handleOf(main));
    }
    QString failure;
    void setEnabled(bool on) { m_setEnabled(on); }
    bool isEnabled() const { return m_isEnabled(); }

private:
    void (*m_setEnabled)(bool) = nullptr;
    bool (*m_isEnabled)() = nullptr;
};

// The SQL monitor as the developer reads it: the statement it stopped at, the first
// column of its rows opened in the grid, its picture, what keeps it from being read.
std::function<int(QDialog *)> readMonitor(const QString &shot, QString *statement, QStringList *firstColumn, QStringList *problems)
{
    return [=](QDialog *monitor) {
        auto *text = monitor->findChild<QPlainTextEdit *>(s("memInfo1"));
        auto *open = monitor->findChild<QAction *>(s("actOpenWorkDS"));
        auto *grid = monitor->findChild<QTableView *>(s("DBGRD"));
        if (!text || !open || !grid)
            return int(QDialog::Rejected);
        monitor->show();
        *statement = text->toPlainText();
        open->trigger();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            *firstColumn << grid->model()->index(row, 1).data().toString();
        HostRoad::shot(monitor, shot);
        if (const QString problem = unreadable(monitor); !problem.isEmpty())
            *problems << shot + s(": ") + problem;
        // Its rows in sight: a few at least, not one and a half.
        const int inSight = grid->viewport()->height() / qMax(1, grid->verticalHeader()->defaultSectionSize());
        if (inSight < qMin(grid->model()->rowCount(), 3))
            *problems << shot + s(": the grid shows %1 of its rows").arg(inSight);
        monitor->hide();
        return int(QDialog::Accepted);
    };
}

// The job titles as the host's own session reads them.
QStringList jobTitles(HostRoad &road)
{
    db::Query query(&DM->CommonSession());
    query.setSql(s("SELECT NAME FROM &schema.V_JOBTITLE ORDER BY NAME"));
    query.setMacro(s("schema"), road.server().schema());
    QStringList names;
    for (query.open(); !query.isEof(); query.next())
        names << query.field(0)->value().toString();
    return names;
}

} // namespace

class tst_OperatorRoads : public QObject
{
    Q_OBJECT
private slots:
    void mainRoad_data() { kivtest::addEngineRows(); }
    void mainRoad();
    void firstRunRoad_data();
    void firstRunRoad();
    void helpRoad_data() { kivtest::addEngineRows(); }
    void helpRoad();
    void passwordLeavesProcessList();
    void helpOnTerminal();
    void everyWindowDrawn_data();
    void everyWindowDrawn();
};

// Start, log in, register a service through the menu editor, open every service of the
// demo menu, change the connection and cancel, change the language, close.
void tst_OperatorRoads::mainRoad()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    QVERIFY(road.server().server().contains(s("/home/user/")) || engine != s("sqlite"));
    // The import service is not registered yet: the administrator registers it.
    road.execute(s("DELETE FROM %1.T_MENUCFG WHERE ITEMID = 400").arg(road.server().schema()));
    road.execute(s("DELETE FROM %1.T_SRVITEMS_MODE WHERE ITEMID = 400").arg(road.server().schema()));
    road.execute(s("DELETE FROM %1.T_SRVITEMS WHERE ITEMID = 400").arg(road.server().schema()));

    road.setIni(s("FORM"), s("ViewLogo"), s("1"));
    win::ScriptedDialogs dialogs;
    QString shownServer;
    dialogs.runDialog(HostRoad::logIn(road.server().adminPassword(), &shownServer));
    SplashWatch splash;
    TfmMain *main = road.start(road.switches());
    QVERIFY(main);
    // The splash was drawn while the host loaded, not only mapped.
    QVERIFY(splash.drawn);
    // No box about switches: "/home" and "/user" in the server's path are no switches.
    QCOMPARE(int(dialogs.messages().size()), 0);
    QCOMPARE(dialogs.remaining(), 0);
    // The address carries no password to the screen, and the status bar no login but the one in use.
    QVERIFY2(QUrl(shownServer).password().isEmpty(), qPrintable(shownServer));
    const QString owner = QUrl(road.server().server()).userName();
    for (int panel = 1; panel <= 5; ++panel)
        QVERIFY2(owner.isEmpty() || !main->StatusPanelText(panel).contains(owner + u'@'), qPrintable(main->StatusPanelText(panel)));
    QVERIFY(main->StatusPanelText(4).contains(road.server().adminUser().toUpper()));
    // The captions are the program's own: Qt appends a display name to each of them.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    HostRoad::shot(main, engine + s("-host-main-window"));

    // Registration: the services of the program folder's modules, none of a test module.
    QStringList offered;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TMenuConfig *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->pcMain->setCurrentIndex(1);
        editor->Services->acAddSrv->trigger();
        return int(QDialog::Accepted);
    });
    dialogs.runDialog([&](QDialog *dialog) {
        auto *loader = qobject_cast<TLoader *>(dialog);
        if (!loader)
            return int(QDialog::Rejected);
        for (int i = 0; i < loader->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *entry = loader->ListView1->topLevelItem(i);
            offered << entry->text(1);
            entry->setCheckState(0, Qt::Checked);
        }
        loader->btnOk->click();
        return dialog->result();
    });
    dialogs.answerMessage(win::DialogAnswer::Yes, s("Обновить?"));
    main->acShowCnfg->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(offered, QStringList{s("KivImportXML.dll")});
    QCOMPARE(road.committedValue(s("SELECT DLLNAME FROM &schema.T_SRVITEMS WHERE GUID = :G"), {{s("G"), ImportGuid}}).toString(),
             s("KivImportXML.dll"));

    // Every service of the demo menu opens its window.
    const QList<QAction *> services = HostRoad::menuServices(main);
    QCOMPARE(int(services.size()), 7);
    QSet<QWidget *> before = HostRoad::shownWindows();
    QStringList opened;
    for (QAction *service : services) {
        service->trigger();
        QSet<QWidget *> now = HostRoad::shownWindows();
        now.subtract(before);
        QVERIFY2(now.size() == 1, qPrintable(service->text()));
        QWidget *window = *now.begin();
        opened << window->windowTitle();
        HostRoad::shot(window, engine + s("-service-") + QString::number(opened.size()));
        const QString problem = unreadable(window);
        QVERIFY2(problem.isEmpty(), qPrintable(window->objectName() + s(": ") + problem));
        before = HostRoad::shownWindows();
    }
    QCOMPARE(int(opened.size()), 7);

    // A record added and renamed in the job-title directory, as the operator types it.
    QWidget *jobs = windowNamed(s("FormJobTitle"));
    QVERIFY(jobs);
    const QString titles = s("SELECT COUNT(*) FROM &schema.V_JOBTITLE WHERE NAME = :N");
    dialogs.runDialog(typeInto(s("edName"), s("Контролёр смены")));
    actionWithShortcut(jobs, QKeySequence(Qt::Key_Insert))->trigger();
    QCOMPARE(road.committedValue(titles, {{s("N"), s("Контролёр смены")}}).toInt(), 1);
    dialogs.runDialog(typeInto(s("edName"), s("Старший контролёр")));
    actionWithShortcut(jobs, QKeySequence(Qt::Key_F4))->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(road.committedValue(titles, {{s("N"), s("Старший контролёр")}}).toInt(), 1);
    QCOMPARE(road.committedValue(titles, {{s("N"), s("Контролёр смены")}}).toInt(), 0);
    QVERIFY2(dialogs.messages().size() == 1, qPrintable(dialogs.log().join(u'\n')));

    // A member of staff added with a job title chosen in its picker, then renamed.
    QWidget *staff = windowNamed(s("FormEmploye"));
    QVERIFY(staff);
    const QString people = s("SELECT COUNT(*) FROM &schema.V_EMPLOYE WHERE LNAME = :N AND JOBTITLE = :J");
    const auto typePerson = [&dialogs](const QString &lastName, bool chooseJob) {
        return [&dialogs, lastName, chooseJob](QDialog *dialog) {
            auto *ok = dialog->findChild<QPushButton *>(s("OkBtn"));
            if (!ok || !dialog->findChild<QLineEdit *>(s("edLName")))
                return int(QDialog::Rejected);
            const QList<std::pair<const char *, QString>> names{{"edLName", lastName}, {"edName", s("Ирина")}, {"edSName", s("Павловна")}};
            for (const auto &[name, text] : names)
                dialog->findChild<QLineEdit *>(QLatin1String(name))->setText(text);
            if (chooseJob) {
                // The picker of job titles, on the list's first title.
                dialogs.runDialog([](QDialog *picker) {
                    auto *take = picker->findChild<QPushButton *>(s("OkBtn"));
                    if (!take)
                        return int(QDialog::Rejected);
                    take->click();
                    return picker->result();
                });
                dialog->findChild<QWidget *>(s("epJobTitle"))->findChild<QToolButton *>(s("ButtonAction"))->click();
            }
            ok->click();
            return dialog->result();
        };
    };
    const QString firstTitle = road.committedValue(s("SELECT MIN(NAME) FROM &schema.V_JOBTITLE")).toString();
    dialogs.runDialog(typePerson(s("Соколова"), true));
    actionWithShortcut(staff, QKeySequence(Qt::Key_Insert))->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(road.committedValue(people, {{s("N"), s("Соколова")}, {s("J"), firstTitle}}).toInt(), 1);
    dialogs.runDialog(typePerson(s("Орлова"), false));
    actionWithShortcut(staff, QKeySequence(Qt::Key_F4))->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(road.committedValue(people, {{s("N"), s("Орлова")}, {s("J"), firstTitle}}).toInt(), 1);
    QCOMPARE(road.committedValue(people, {{s("N"), s("Соколова")}, {s("J"), firstTitle}}).toInt(), 0);

    // Terminals: the editor proposes the number, the operator types the serial number.
    keepRecords(road, dialogs,
                {"frmTerminals", s("SELECT COUNT(*) FROM &schema.V_TERMINAL WHERE SERIALNUMBER = :V"), s("Удалить терминал?"),
                 [](const QString &serial, bool) { return typeInto(s("edSerial"), serial); }},
                {s("ROAD-1"), s("ROAD-2"), s("ROAD-1A")});
    if (QTest::currentTestFailed())
        return;
    // Points of sale: a new one at an address chosen in its picker.
    const auto typePoint = [&dialogs](const QString &name, bool adding) {
        return [&dialogs, name, adding](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(s("edTradeMarkName"));
            auto *ok = dialog->findChild<QPushButton *>(s("OkBtn"));
            if (!edit || !ok)
                return int(QDialog::Rejected);
            edit->setText(name);
            if (adding) {
                // The address picker, on its first address.
                dialogs.runDialog([](QDialog *picker) {
                    auto *list = picker->findChild<QListWidget *>();
                    if (!list || list->count() == 0)
                        return int(QDialog::Rejected);
                    list->setCurrentRow(0);
                    return int(QDialog::Accepted);
                });
                dialog->findChild<QToolButton *>(s("btnLocation"))->click();
            }
            ok->click();
            return dialog->result();
        };
    };
    keepRecords(road, dialogs,
                {"frmPos", s("SELECT COUNT(*) FROM &schema.V_POS WHERE TRADEMARKNAME = :V"), s("Удалить запись?"), typePoint},
                {s("Киоск «Road-1»"), s("Киоск «Road-2»"), s("Киоск «Road-1A»")});
    if (QTest::currentTestFailed())
        return;

    // Change of connection: cancelled, and refused, the host stays as it was.
    const int windows = int(HostRoad::shownWindows().size());
    dialogs.runDialog(cancel);
    main->acChgUser->trigger();
    dialogs.runDialog(HostRoad::logIn(s("wrong"))).answerMessage(win::DialogAnswer::Ok).runDialog(cancel);
    main->acChgUser->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(DM->CommonSession().isConnected());
    QCOMPARE(DM->CommonSession().userName(), road.server().adminUser().toUpper());
    QCOMPARE(int(HostRoad::shownWindows().size()), windows);
    QCOMPARE(int(HostRoad::menuServices(main).size()), 7);
    // Accepted, it logs in again with what the login window was given, and builds the menu anew.
    dialogs.runDialog(HostRoad::logIn(road.server().adminPassword()));
    main->acChgUser->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(DM->LoggedIn);
    QVERIFY(DM->Password.isEmpty());
    QCOMPARE(int(HostRoad::menuServices(main).size()), 7);

    // The language: English for this user, on every workstation.
    QAction *english = nullptr;
    for (QAction *a : main->miLang->actions())
        if (a->property("langId").toInt() == 9)
            english = a;
    QVERIFY(english);
    dialogs.answerMessage(win::DialogAnswer::Ok);
    english->trigger();
    road.close();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    QCOMPARE(road.committedValue(s("SELECT APL_LANG_CHECKED FROM &schema.V_LANGUAGES WHERE LANG_ID = 9")).toInt(), 1);
}

// The first run as the README tells it: the first login, whose documented password must
// be changed (kept as it was first, refused), a language chosen and taken back, a service
// window and a change of connection, a service deleted in the menu settings and registered
// again; then the next start, in Russian, with the new password.
void tst_OperatorRoads::firstRunRoad_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("language");
    for (const QString &engine : kivtest::engines())
        for (const char *language : {"ru", "en"})
            QTest::newRow(qPrintable(engine + u':' + s(language))) << engine << s(language);
}

void tst_OperatorRoads::firstRunRoad()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    const int langId = language == s("en") ? 9 : 25;
    const int otherLangId = langId == 9 ? 25 : 9;
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    {
        auto owner = road.server().connectOwner();
        db::Accounts(*owner).expirePassword(road.adminUser());
        owner->commit();
    }
    const QString first = road.adminPassword();
    const QString renewed = first + s("Nw1");
    win::ScriptedDialogs dialogs;
    bool keptOpen = false;
    dialogs.runDialog(HostRoad::logIn(first))
        .runDialog([&](QDialog *dialog) {
            auto *change = qobject_cast<TfmForcePswChange *>(dialog);
            if (!change)
                return int(QDialog::Rejected);
            change->show();
            HostRoad::shot(change, language + s("-30-forced-password-change"));
            for (const QString &typed : {first, renewed}) {
                change->edPass1->setText(typed);
                change->edPass2->setText(typed);
                change->bbtnChange->click();
                keptOpen = keptOpen || change->result() != QDialog::Accepted;
            }
            return change->result();
        })
        .answerMessage(win::DialogAnswer::Ok);
    const QStringList switches = road.switches() << s("/langid=%1").arg(langId);
    TfmMain *main = road.start(switches);
    QVERIFY(main);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(keptOpen);
    // The refusal in the session's language, as the texts of the logged-in host read.
    const auto said = [](const char *russian) { return TranslateHostText(s(russian)); };
    QCOMPARE(dialogs.messages().constFirst().text, said("Новый пароль идентичен старому."));
    QCOMPARE(dialogs.messages().constFirst().caption, said("Информация"));
    QVERIFY(langId == 25 || said("Информация") == s("Information"));
    road.setAdminPassword(renewed);
    const QString title = main->windowTitle();

    // The languages the program folder has texts for; the other one chosen, then the
    // running one again, which takes the choice back.
    QMap<int, QAction *> languages;
    for (QAction *a : main->miLang->actions())
        languages.insert(a->property("langId").toInt(), a);
    QCOMPARE(languages.keys(), (QList<int>{9, 25}));
    dialogs.answerMessage(win::DialogAnswer::Ok, said("Настройки вступят в силу после перезагрузки приложения"));
    languages.value(otherLangId)->trigger();
    languages.value(langId)->trigger();
    QCOMPARE(dialogs.remaining(), 0);

    // The caption names the active service while its window is there, and no longer.
    const QList<QAction *> services = HostRoad::menuServices(main);
    QVERIFY(services.size() >= 2);
    QSet<QWidget *> before = HostRoad::shownWindows();
    services.at(0)->trigger();
    QSet<QWidget *> opened = HostRoad::shownWindows();
    opened.subtract(before);
    QCOMPARE(int(opened.size()), 1);
    QWidget *window = *opened.begin();
    QApplication::setActiveWindow(window);
    QTRY_VERIFY(main->windowTitle().startsWith(title + s(" - ")));
    window->close();
    QTRY_COMPARE(main->windowTitle(), title);
    // A change of connection closes the open service windows; the caption goes with them.
    before = HostRoad::shownWindows();
    services.at(1)->trigger();
    opened = HostRoad::shownWindows();
    opened.subtract(before);
    QCOMPARE(int(opened.size()), 1);
    QApplication::setActiveWindow(*opened.begin());
    QTRY_VERIFY(main->windowTitle().startsWith(title + s(" - ")));
    dialogs.runDialog(HostRoad::logIn(renewed));
    main->acChgUser->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(DM->LoggedIn);
    QCOMPARE(main->windowTitle(), title);

    // Menu settings: the import service, which a menu uses, deleted with Ctrl+D; every
    // other service keeps its registration, rights and menu places; then registered again.
    const QString srvName = s("Загрузка файла параметров и ПО");
    // As the services page names it: a name without a translation is marked.
    QString shownName = TranslateHostText(srvName);
    if (shownName.isEmpty())
        shownName = u'?' + srvName;
    const auto kept = [&](int itemId) {
        QStringList counts;
        for (const char *table : {"T_SRVITEMS", "T_SRVITEMS_MODE", "T_MENUCFG"})
            counts << road.committedValue(s("SELECT COUNT(*) FROM &schema.%1 WHERE ITEMID = :I").arg(s(table)), {{s("I"), itemId}})
                          .toString();
        return counts.join(u'/');
    };
    const QList<int> others{60, 100, 101, 102, 200, 300, 500};
    QStringList othersBefore;
    for (int itemId : others)
        othersBefore << kept(itemId);
    QCOMPARE(kept(400).section(u'/', 0, 0), s("1"));
    QStringList offered;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TMenuConfig *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor))
            return int(QDialog::Rejected);
        // The window the operator works in takes the keys.
        QApplication::setActiveWindow(editor);
        if (!editor->isActiveWindow()) {
            qWarning("the menu settings did not become active");
            return int(QDialog::Rejected);
        }
        editor->pcMain->setCurrentIndex(1);
        QTableWidget *grid = editor->Services->dbgServices;
        const auto found = grid->findItems(shownName, Qt::MatchExactly);
        if (found.size() != 1) {
            qWarning("the services list shows \"%s\" %d times", qPrintable(shownName), int(found.size()));
            return int(QDialog::Rejected);
        }
        grid->setCurrentCell(found.first()->row(), 0);
        grid->setFocus();
        HostRoad::shot(editor, language + s("-31-menu-settings-services"));
        QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
        editor->Services->acAddSrv->trigger();
        editor->hide();
        return int(QDialog::Accepted);
    });
    dialogs.answerMessage(win::DialogAnswer::Yes, FormatS(said("Удалить сервис \"%s\"?"), shownName))
        .answerMessage(win::DialogAnswer::Ok, s("2)  ") + FormatS(said("Удалить все вхождения сервиса \"%s\" из меню?"), shownName))
        .runDialog([&](QDialog *dialog) {
            auto *loader = qobject_cast<TLoader *>(dialog);
            if (!loader)
                return int(QDialog::Rejected);
            for (int i = 0; i < loader->ListView1->topLevelItemCount(); ++i) {
                QTreeWidgetItem *entry = loader->ListView1->topLevelItem(i);
                offered << entry->text(1);
                entry->setCheckState(0, Qt::Checked);
            }
            loader->btnOk->click();
            return dialog->result();
        })
        .answerMessage(win::DialogAnswer::Yes, said("Обновить?"));
    main->acShowCnfg->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    QCOMPARE(offered, QStringList{s("KivImportXML.dll")});
    QCOMPARE(kept(400), s("0/0/0"));
    QStringList othersAfter;
    for (int itemId : others)
        othersAfter << kept(itemId);
    QCOMPARE(othersAfter, othersBefore);
    QCOMPARE(road.committedValue(s("SELECT SRVNAME FROM &schema.T_SRVITEMS WHERE GUID = :G"), {{s("G"), ImportGuid}}).toString(), srvName);
    road.close();

    // The choice taken back leaves the language the session ran in, in the database and
    // for the program folder's next start.
    QCOMPARE(road.committedValue(s("SELECT APL_LANG_CHECKED FROM &schema.V_LANGUAGES WHERE LANG_ID = :L"), {{s("L"), langId}}).toInt(), 1);
    QCOMPARE(rtl::IniFile(QDir(road.programFolder()).filePath(s("Pultron.ini"))).readInteger(s("START"), s("LangID"), 25), langId);
    const int shown = int(dialogs.messages().size());
    dialogs.runDialog(HostRoad::logIn(renewed));
    main = road.start(road.switches());
    QVERIFY(main);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(int(dialogs.messages().size()), shown);
    QCOMPARE(main->windowTitle(), title);
    road.close();
    QCOMPARE(dialogs.unexpected(), 0);
}

// The about box, the version lists of the services and of every library, and the SQL
// monitor.
void tst_OperatorRoads::helpRoad()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog(HostRoad::logIn(road.server().adminPassword()));
    TfmMain *main = road.start(road.switches());
    QVERIFY(main);
    QStringList about, problems;
    dialogs.runDialog(lookAt(engine + s("-about"), &problems, [&](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            about << label->text();
    }));
    main->acAbout->trigger();
    QVERIFY2(about.join(u' ').contains(s("KIV")), qPrintable(about.join(u'|')));
    // One row of the grid per module: the services' seven, then every library of the folder.
    const auto versions = [&](const QString &name, QStringList *files) {
        return lookAt(engine + u'-' + name, &problems, [files](QDialog *dialog) {
            const auto *grid = dialog->findChild<QTableWidget *>();
            for (int row = 1; grid && row < grid->rowCount(); ++row)
                if (grid->item(row, 0))
                    *files << grid->item(row, 0)->text();
        });
    };
    QStringList services, libraries;
    dialogs.runDialog(versions(s("service-versions"), &services));
    main->acSrvInfo->trigger();
    dialogs.runDialog(versions(s("library-versions"), &libraries));
    main->acPingDll->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.unexpected(), 0);
    QVERIFY2(services.size() >= 7, qPrintable(services.join(u',')));
    QVERIFY2(libraries.size() > services.size(), qPrintable(libraries.join(u',')));
    for (const QString &file : libraries)
        QVERIFY2(!file.contains(s("Fixture")), qPrintable(file));
    // The programs of the folder too, the host itself first among them.
    QVERIFY2(libraries.contains(s("Pultron")), qPrintable(libraries.join(u',')));

    // The SQL monitor stops the host's own session at a statement and shows it.
    TraceLibrary trace(road, main);
    QVERIFY2(trace.failure.isEmpty(), qPrintable(trace.failure));
    trace.setEnabled(true);
    QVERIFY(trace.isEnabled());
    QString statement;
    QStringList shownTitles;
    dialogs.runDialog(readMonitor(engine + s("-sql-monitor"), &statement, &shownTitles, &problems));
    const QStringList titles = jobTitles(road);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY2(statement.contains(s("V_JOBTITLE")), qPrintable(statement));
    // Its result grid shows the statement's first rows (the rest a page away).
    QVERIFY(!shownTitles.isEmpty());
    QCOMPARE(shownTitles, titles.mid(0, shownTitles.size()));
    // Switched off, the statements run unseen.
    trace.setEnabled(false);
    QVERIFY(!trace.isEnabled());
    QCOMPARE(jobTitles(road), titles);
    QCOMPARE(dialogs.unexpected(), 0);
    // Every window of the road reads at a glance.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// The password given on the command line leaves the process list as soon as the host has
// read it.
void tst_OperatorRoads::passwordLeavesProcessList()
{
    HostRoad road(s("sqlite"));
    KIV_REQUIRE_ROAD(road);
    // The program itself in the road's folder, so that it finds the road's Pultron.ini.
    const QString program = QDir(road.programFolder()).filePath(s("Pultron"));
    QFile::remove(program);
    QVERIFY(QFile::copy(s(KIV_BIN_DIR "/Pultron"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    host.setProcessEnvironment(env);
    const QString password = road.server().adminPassword();
    host.start(program, road.switches() << s("/password=") + password);
    QVERIFY(host.waitForStarted());
    const QString cmdline = s("/proc/%1/cmdline").arg(host.processId());
    const auto shown = [&] {
        QFile f(cmdline);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(s("/password=") + QString(password.size(), u'x')), 20000);
    QVERIFY(!shown().contains(password));
    QCOMPARE(host.state(), QProcess::Running);
    host.kill();
    host.waitForFinished();
}

// "Pultron /?" asked from a terminal prints its help there, with no window to close; so
// does the options applet's --help.
void tst_OperatorRoads::helpOnTerminal()
{
    const QString script = QStandardPaths::findExecutable(s("script"));
    if (script.isEmpty())
        QSKIP("no \"script\" program to give the host a terminal");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The program folder's entries linked, the program and its settings copied: the host
    // takes the folder it runs from as its program folder, and may write its settings.
    const QDir bin(s(KIV_BIN_DIR));
    for (const QFileInfo &entry : bin.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = folder.filePath(entry.fileName());
        if (entry.fileName() == s("Pultron") || entry.fileName() == s("Pultron.ini"))
            QVERIFY(QFile::copy(entry.absoluteFilePath(), target));
        else
            QFile::link(entry.absoluteFilePath(), target);
    }
    QFile::setPermissions(folder.filePath(s("Pultron")), QFile::permissions(folder.filePath(s("Pultron"))) | QFileDevice::ExeOwner);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(folder.path());
    host.start(script, {s("-qec"), folder.filePath(s("Pultron")) + s(" '/?'"), s("/dev/null")});
    QVERIFY(host.waitForFinished(30000));
    const QString printed = QString::fromLocal8Bit(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(printed.contains(s("/langid=")) && printed.contains(s("/scheme=")), qPrintable(printed));

    // The load server's options applet answers --help the same way, with no window.
    QProcess applet;
    applet.setProcessEnvironment(env);
    applet.start(QDir(s(KIV_BIN_DIR)).filePath(s("KivLoadServerApplet")), {s("--help")});
    QVERIFY(applet.waitForFinished(15000));
    QCOMPARE(applet.exitCode(), 0);
    QVERIFY2(applet.readAllStandardOutput().contains("Usage: KivLoadServerApplet"), "no usage printed");
}

void tst_OperatorRoads::everyWindowDrawn_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << s("25");
    QTest::newRow("en") << s("9");
}

// The main window, every service's list and its editor and the windows reached from
// them, in each language, drawn on the display and readable; with KIV_SCREENSHOTS set,
// their pictures go there.
void tst_OperatorRoads::everyWindowDrawn()
{
    QFETCH(QString, language);
    const QString prefix = QString::fromLatin1(QTest::currentDataTag()) + u'-';
    // The demo as an operator has it, and its own administrator.
    HostRoad road(s("sqlite"), HostRoad::DemoAdministrator);
    KIV_REQUIRE_ROAD(road);
    WalkDialogs dialogs;
    dialogs.OnExec = HostRoad::logIn(road.adminPassword());
    TfmMain *main = road.start(road.switches() << s("/langid=") + language);
    QVERIFY(main);
    // The window system resizes a moment later: the picture waits for the new width.
    main->resize(1000, 640);
    QTRY_COMPARE(main->frameGeometry().width(), 1000);
    main->repaint();
    QCoreApplication::processEvents();
    HostRoad::shot(main, prefix + s("00-main-window"));

    // Each modal window is looked at, then the windows it opens, then cancelled.
    QString name;
    QStringList seen, problems;
    const QList<SubWindow> subWindows = subWindowsOf(QDir(road.programFolder()).filePath(s("Demo")), &dialogs);
    bool opening = false;
    const std::function<void(QWidget *)> openSubWindows = [&](QWidget *window) {
        for (const SubWindow &sub : subWindows) {
            if (window->objectName() != QLatin1String(sub.from))
                continue;
            const bool was = std::exchange(opening, true);
            const qsizetype before = seen.size();
            sub.open(window);
            opening = was;
            if (!seen.mid(before).contains(QLatin1String(sub.window)))
                problems << s("%1 did not open %2").arg(QLatin1String(sub.from), QLatin1String(sub.window));
        }
    };
    // Their texts in the run's language, each whole where it stands.
    FormJudge judge(language.toInt());
    judge.rules().addDataValues(TextRules::demoDataValues());
    // The program folder a caption names is a name, whatever the temporary folder's name holds.
    judge.rules().addDataValues({road.programFolder()});
    const auto judged = [&](QWidget *window, const QString &shot) {
        judge.setWhere(shot);
        judge.judgeWindow(window);
        judge.judgeFit(window);
        problems << judge.takeFaults();
    };
    const auto walk = [&](QDialog *dialog) {
        dialog->show();
        const QString shot = opening ? name + u'-' + dialog->objectName() : name + s("-editor");
        HostRoad::shot(dialog, shot);
        seen << dialog->objectName();
        if (const QString problem = unreadable(dialog, Qt::ToolButtonTextOnly); !problem.isEmpty())
            problems << shot + s(": ") + problem;
        if (const QString problem = cutOnForm(dialog); !problem.isEmpty())
            problems << shot + s(": ") + problem;
        judged(dialog, shot);
        // A body editor after a number was typed in its number row and Enter pressed.
        if (!opening && (dialog->objectName() == s("fmTemplateBodyEdit") || dialog->objectName() == s("fmConfigBodyEdit"))) {
            if (const QString fault = typeNumber(dialog, s("115200")); !fault.isEmpty())
                problems << shot + s(": ") + fault;
            HostRoad::shot(dialog, shot + s("-number"));
        }
        openSubWindows(dialog);
        dialog->hide();
        return int(QDialog::Rejected);
    };
    int index = 0;
    for (QAction *service : HostRoad::menuServices(main)) {
        const QSet<QWidget *> before = HostRoad::shownWindows();
        service->trigger();
        QSet<QWidget *> opened = HostRoad::shownWindows();
        opened.subtract(before);
        QVERIFY2(opened.size() == 1, qPrintable(service->text()));
        QWidget *list = *opened.begin();
        name = prefix + slug(list, ++index);
        // What the list shows a moment after its row is chosen (a detail panel) is shown.
        for (const QTimer *timer : list->findChildren<QTimer *>())
            if (timer->isSingleShot())
                QTRY_VERIFY(!timer->isActive());
        HostRoad::shot(list, name);
        const QString problem = unreadable(list);
        QVERIFY2(problem.isEmpty(), qPrintable(list->objectName() + s(": ") + problem));
        judged(list, name);
        // The staff lists show the demo's people, no login of the road's own.
        QVERIFY2(!cellShowing(list, road.adminUser()).grid, qPrintable(list->objectName()));
        // The terminals' sort, find and filter dialogs, opened by their keys in the list.
        if (list->objectName() == s("frmTerminals")) {
            TPlusDBGridCustom *grid = firstList(list);
            QVERIFY(grid);
            for (const auto &[key, command] : {std::pair{Qt::Key_S, "sort"}, std::pair{Qt::Key_F, "find"},
                                               std::pair{Qt::Key_A, "filter"}}) {
                const QString shot = name + u'-' + QLatin1String(command);
                bool shown = false;
                dialogs.OnExec = [&](QDialog *dialog) {
                    dialog->show();
                    HostRoad::shot(dialog, shot);
                    if (const QString problem = unreadable(dialog); !problem.isEmpty())
                        problems << shot + s(": ") + problem;
                    judged(dialog, shot);
                    shown = true;
                    dialog->hide();
                    return int(QDialog::Rejected);
                };
                list->raise();
                QApplication::setActiveWindow(list);
                grid->setFocus();
                QTest::keyClick(grid, key, Qt::ControlModifier);
                QVERIFY2(shown, qPrintable(shot));
            }
        }
        for (QAbstractButton *button : navigatorButtons(list))
            QVERIFY2(inLanguage(button->toolTip(), language), qPrintable(list->objectName() + s(": ") + button->toolTip()));
        // Its editor: the body editor where there is one, else the record editor.
        QAction *edit = actionWithShortcut(list, QKeySequence(Qt::CTRL | Qt::Key_Return));
        if (!edit)
            edit = actionWithShortcut(list, QKeySequence(Qt::Key_F4));
        dialogs.OnExec = walk;
        const QSet<QWidget *> withList = HostRoad::shownWindows();
        const int forms = dialogs.Forms;
        if (edit)
            edit->trigger();
        if (edit && dialogs.Forms == forms) {
            QSet<QWidget *> editors = HostRoad::shownWindows();
            editors.subtract(withList);
            for (QWidget *editor : editors) {
                HostRoad::shot(editor, name + s("-editor"));
                editor->close();
            }
        }
        openSubWindows(list);
    }
    // The help menu's windows, and the SQL monitor at a statement of the host. The about
    // box lists the products installed in the program folder (the host's own record
    // among them, with the version of its version block) under a title in the run's
    // language; the version lists describe each module in the run's language.
    QStringList products;
    QString productsTitle;
    dialogs.OnExec = lookAt(prefix + s("20-about"), &problems, [&](QDialog *about) {
        judged(about, prefix + s("20-about"));
        if (auto *title = about->findChild<QLabel *>(s("stInstallProducts")))
            productsTitle = title->text();
        if (auto *list = about->findChild<QTreeWidget *>(s("ListView1")))
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                products << list->topLevelItem(row)->text(0) + u' ' + list->topLevelItem(row)->text(1);
    });
    main->acAbout->trigger();
    QCOMPARE(productsTitle, language == s("25") ? s("Установленные продукты") : s("Installed products"));
    const QString hostVersion = win::fileVersionInfo(s(KIV_BIN_DIR "/Pultron")).productVersion();
    QVERIFY2(!hostVersion.isEmpty() && products.contains(s("Pultron ") + hostVersion), qPrintable(products.join(u',')));
    // Russian groups digits with a (no-break) blank, English with a comma.
    const QRegularExpression sizeGrouping(language == s("25") ? s("^\\d{1,3}([\\x{00A0}\\x{202F} ]\\d{3})*$")
                                                               : s("^\\d{1,3}(,\\d{3})*$"));
    for (const auto &[action, name] : {std::pair{main->acSrvInfo, "21-service-versions"}, std::pair{main->acPingDll, "22-library-versions"}}) {
        const QString shot = prefix + QLatin1String(name);
        dialogs.OnExec = lookAt(shot, &problems, [&](QDialog *list) {
            judged(list, shot);
            // The titles' row, then a module a row: its project and description, and its
            // size in thousands as the run's language groups them.
            const auto *grid = list->findChild<QTableWidget *>();
            for (int row = 1; grid && row < grid->rowCount(); ++row) {
                for (int column : {2, 3})
                    if (const QTableWidgetItem *cell = grid->item(row, column))
                        judge.judgeText(grid->item(row, 0)->text(), cell->text());
                if (const QTableWidgetItem *size = grid->item(row, 4); size && !size->text().isEmpty()
                    && !sizeGrouping.match(size->text()).hasMatch())
                    problems << shot + s(": the size of %1 reads \"%2\"").arg(grid->item(row, 0)->text(), size->text());
            }
            problems << judge.takeFaults();
        });
        action->trigger();
    }
    TraceLibrary trace(road, main);
    QVERIFY2(trace.failure.isEmpty(), qPrintable(trace.failure));
    trace.setEnabled(true);
    QString statement;
    QStringList rows;
    dialogs.OnExec = readMonitor(prefix + s("23-sql-monitor"), &statement, &rows, &problems);
    jobTitles(road);
    trace.setEnabled(false);
    QVERIFY2(statement.contains(s("V_JOBTITLE")), qPrintable(statement));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QVERIFY2(dialogs.Messages.isEmpty(), qPrintable(dialogs.Messages.join(u'\n')));
}

QTEST_MAIN(tst_OperatorRoads)
#include "tst_operatorroads.moc"

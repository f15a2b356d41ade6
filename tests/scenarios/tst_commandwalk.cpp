// The command walk: every command and key of every service window, pressed the way an
// operator presses them, on the real program folder (the host's own start-up, the real
// modules and GridDialogs) and the demo database of each engine, in the run's language.
//
// For a service, its main window is opened from the host's menu; every command the
// window offers (its tool bars and their drop-downs, its menu bar, the pop-up menus of its
// lists as they are really shown, its shortcuts) is run twice: once with every dialog it
// opens answered with its defaults and OK, once with Cancel. In every list, editor and
// dialog field the keys Enter, Esc, Tab, Insert, Delete and F2 are pressed; the quick
// search of a list is opened and left with Enter. The walk fails when an exception box
// appears, a line is added to the error log, a list loses its columns or rows while the
// database holds what it held, a command the service must offer cannot be reached, a
// Cancel leaves the database changed, the database comes to hold what the walk never
// typed, or a text is not in the run's language or is cut.

#include "formjudge.h"
#include "hostroad.h"

#include "DMIMPL.h"
#include "accounts.h"
#include "error.h"
#include "privileges.h"
#include "query.h"
#include "MainPultronIMPL.h"
#include "session.h"
#include "uConnectDialog.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <algorithm>
#include <functional>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The commands every list window offers through the forms library: find, sort, report, filter.
const QStringList ListCommands{s("pFind"), s("pSort"), s("pReport"), s("pFilter")};

// A service as the walk knows it: its main window and the commands that window must
// offer (a command written "a|b" is one of the two, as when one button carries either).
struct Service
{
    const char *tag;
    const char *window;
    QStringList commands;
};

const QList<Service> &services()
{
    static const QList<Service> all{
        {"access", "FormAccess", {s("actAddAccess"), s("actEditAccess"), s("actCloseAccess|actOpenAccess")}},
        {"staff", "FormEmploye", ListCommands + QStringList{s("ActionAddEmploye"), s("ActionEditEmploye")}},
        {"jobtitles", "FormJobTitle", ListCommands + QStringList{s("ActionAddJobTitle"), s("ActionEditJobTitle")}},
        {"pos", "frmPos",
         ListCommands + QStringList{s("actPosIns"), s("actPosUpd"), s("actPosDel"), s("actPosReadOnly"), s("actShowAdditionalInfo")}},
        {"terminals", "frmTerminals",
         ListCommands
             + QStringList{s("actTerminalIns"), s("actTerminalUpd"), s("actTerminalDel"), s("actTerminalReadOnly"),
                           s("actShowAdditionalInfo"), s("acImportW"), s("acExportW")}},
        {"templates", "fmTemplate",
         ListCommands
             + QStringList{s("acInsert"), s("acCopy"), s("acUpdate"), s("acDelete"), s("acEditReadOnly"), s("acTemplateBody"),
                           s("acViewBuilds"), s("acChangeVersion"), s("acFileOperation"), s("acMarked"), s("acViewBasement"),
                           s("acViewLegend")}},
        {"configurations", "fmConfiguration",
         ListCommands
             + QStringList{s("acInsert"), s("acCopy"), s("acUpdate"), s("acDelete"), s("acEditReadOnly"), s("acEditBody"),
                           s("acEditBuildBody"), s("acViewBasement"), s("acMarked"), s("acExportXML"), s("acExportXMLParam"),
                           s("acExportXMLSoft"), s("acViewLegend"), s("acCache"), s("acCacheAdd"), s("acCacheDel"),
                           s("acChangeTemplate"), s("acGroupCacheAdd"), s("acViewTerminalGroup"), s("acSearch"),
                           s("acDeleteGroupCash")}},
        {"import", "fmViewImportXML",
         ListCommands
             + QStringList{s("acLoadParam"), s("acLoadPO"), s("acDelVersion"), s("acViewRelease"), s("acViewDescr"),
                           s("acViewLegend")}},
    };
    return all;
}

// What an edit must refuse: the text typed into the field of a dialog, and the part of it
// that must not stay.
struct InputRule
{
    const char *dialog;
    const char *field;
    const char *typed;
    const char *refused;
};

const QList<InputRule> inputRules{
    // A terminal's number runs from 1 to 9999.
    {"fmTerminalInsUpd", "edTermId", "-123", "-"},
    // A taxpayer number is digits.
    {"frmLegalEntityInsUpd", "edInn", "7707083893ab", "ab"},
};

// What the walk must not bring into the database (the demo's own rows aside).
struct Invariant
{
    const char *what;
    const char *offending; // counts the rows that break it
};

const QList<Invariant> invariants{
    {"terminal numbers run from 1 to 9999", "SELECT COUNT(*) FROM &schema.V_TERMINAL WHERE TERMINALID < 1 OR TERMINALID > 9999"},
};

// Windows reached from a dialog by a button or a key rather than by one of its commands.
struct Reached
{
    const char *from;
    std::function<void(QWidget *)> open;
};

QAction *actionWithShortcut(QWidget *window, const QKeySequence &key)
{
    for (QAction *a : window->findChildren<QAction *>())
        if (a->shortcuts().contains(key) && a->isEnabled())
            return a;
    return nullptr;
}

const QList<Reached> &reachedWindows()
{
    const auto click = [](const char *button) {
        return [button](QWidget *w) {
            if (auto *b = w->findChild<QAbstractButton *>(QLatin1String(button)); b && b->isVisible() && b->isEnabled())
                b->click();
        };
    };
    static const QList<Reached> all{
        {"frmPosInsUpd", click("btnLegalEntity")},
        {"frmPosInsUpd", click("btnSClass")},
        {"frmLegalEntity",
         [](QWidget *w) {
             if (QAction *add = actionWithShortcut(w, QKeySequence(Qt::Key_Insert)))
                 add->trigger();
         }},
    };
    return all;
}

// A message that tells of a failure inside the program rather than of the operator's input.
bool isExceptionBox(const QString &text)
{
    static const QRegularExpression failure(
        s("exception|ORA-\\d{3,}|not initialized|field \"[^\"]*\" not found|access violation|is not a valid"),
        QRegularExpression::CaseInsensitiveOption);
    return failure.match(text).hasMatch();
}

void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

QSet<QWidget *> visibleWindows()
{
    QSet<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu *>(w))
            windows.insert(w);
    return windows;
}

QList<TPlusDBGridCustom *> grids(QWidget *window)
{
    QList<TPlusDBGridCustom *> found;
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>())
        if (grid->isVisible() && grid->window() == window)
            found << grid;
    return found;
}

// What a list shows: its visible columns' titles, its rows, and the columns that show a
// text in its first row.
QString listLook(TPlusDBGridCustom *grid)
{
    QStringList titles;
    int filled = 0;
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        if (!grid->Columns(i)->Visible())
            continue;
        titles << grid->Columns(i)->Caption();
        if (rows > 0 && !grid->cellText(0, i).isEmpty())
            ++filled;
    }
    return s("%1: columns [%2], %3 rows, %4 filled in the first").arg(grid->objectName(), titles.join(u',')).arg(rows).arg(filled);
}

QStringList listLooks(QWidget *window)
{
    QStringList looks;
    for (TPlusDBGridCustom *grid : grids(window))
        looks << listLook(grid);
    return looks;
}

// The rows of every table of the schema, each row a line, as the host's own session
// reads them: the services' work shows there before it is committed.
class DatabaseImage
{
public:
    QMap<QString, QSet<QString>> rows;

    bool operator==(const DatabaseImage &other) const { return rows == other.rows; }

    // The tables whose rows differ from Before's.
    QStringList changedSince(const DatabaseImage &before) const
    {
        QStringList tables;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (before.rows.value(it.key()) != it.value())
                tables << it.key();
        return tables;
    }
    // The values new since Before that hold a number with a line break, alone or as an
    // exported parameter's value: the walk types digits and presses Enter to end them.
    QStringList brokenNumbersSince(const DatabaseImage &before) const
    {
        static const QRegularExpression brokenNumber(s("^[-+]?\\d+\\s*[\\r\\n][-+\\d\\s]*$|<value>[-+]?\\d+\\s*[\\r\\n][^<]*</value>"));
        QStringList found;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            for (const QString &row : it.value()) {
                if (before.rows.value(it.key()).contains(row))
                    continue;
                for (const QString &value : row.split(u'\x1f'))
                    if (brokenNumber.match(value).hasMatch())
                        found << it.key() + s(": \"") + QString(value).left(200).replace(u'\n', s("\\n")).replace(u'\r', s("\\r")) + u'"';
            }
        return found;
    }
};

class Database
{
public:
    explicit Database(HostRoad &road) : m_road(road), m_session(DM->CommonSession())
    {
        const QString schema = road.server().schema();
        const QString sql = road.server().engine() == QLatin1String("postgres")
            ? s("SELECT table_name FROM information_schema.tables WHERE table_schema = '%1' AND table_type = 'BASE TABLE' "
                "ORDER BY 1")
                  .arg(schema.toLower())
            : s("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY 1").arg(schema);
        m_session.forEachRow(sql, {}, [this](const QVariantList &row) { m_tables << row.at(0).toString(); });
        for (const Invariant &rule : invariants)
            m_offendingAtStart << offending(rule);
    }

    DatabaseImage image()
    {
        DatabaseImage image;
        for (const QString &table : std::as_const(m_tables)) {
            QSet<QString> &rows = image.rows[table.toUpper()];
            m_session.forEachRow(s("SELECT * FROM %1.%2").arg(m_road.server().schema(), table), {},
                                  [&rows](const QVariantList &row) {
                                      QStringList values;
                                      for (const QVariant &v : row)
                                          values << (v.isNull() ? s("<null>") : v.toString());
                                      rows.insert(values.join(u'\x1f'));
                                  });
        }
        return image;
    }

    // The rules the walk has broken, with the rows that came to break them.
    QStringList broken()
    {
        QStringList found;
        for (qsizetype i = 0; i < invariants.size(); ++i)
            if (const int now = offending(invariants.at(i)); now > m_offendingAtStart.at(i)) {
                found << s("%1: %2 new rows break it").arg(QString::fromUtf8(invariants.at(i).what)).arg(now - m_offendingAtStart.at(i));
                m_offendingAtStart[i] = now;
            }
        return found;
    }

private:
    int offending(const Invariant &rule) const { return m_road.committedValue(QString::fromUtf8(rule.offending)).toInt(); }

    HostRoad &m_road;
    db::Session &m_session;
    QStringList m_tables;
    QList<int> m_offendingAtStart;
};

// The size of the error log beside the program, or in its fallback folder.
class ErrorLog
{
public:
    explicit ErrorLog(const QString &programFolder) : m_path(QDir(programFolder).filePath(s("Kiverror.log"))) { m_seen = size(); }

    // The lines added since the last call.
    QString added()
    {
        QFile log(m_path);
        if (!log.open(QIODevice::ReadOnly) || log.size() <= m_seen) {
            m_seen = log.size();
            return {};
        }
        log.seek(m_seen);
        const QString text = QString::fromUtf8(log.readAll()).trimmed();
        m_seen = log.size();
        return text;
    }

private:
    qint64 size() const { return QFileInfo(m_path).size(); }
    QString m_path;
    qint64 m_seen = 0;
};

enum class Answer { Ok, Cancel };

class CommandWalk;

// The dialog seam of the walk: each modal form is walked and answered as the step asks,
// each box kept and answered with its default (OK) or its Cancel or No (Cancel).
class StepDialogs : public win::Dialogs
{
public:
    explicit StepDialogs(CommandWalk &walk) : m_walk(walk) { win::Dialogs::setInstance(this); }
    ~StepDialogs() override { win::Dialogs::setInstance(nullptr); }

    std::function<int(QDialog *)> login;
    Answer answer = Answer::Cancel;
    QStringList messages;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override;
    QString openFileName(const win::FileDialogRequest &) override { return {}; }
    QString saveFileName(const win::FileDialogRequest &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    bool inputQuery(QWidget *, const QString &, const QString &, QString &) override { return answer == Answer::Ok; }
    int exec(QDialog *dialog) override;

private:
    CommandWalk &m_walk;
};

class CommandWalk
{
public:
    CommandWalk(HostRoad &road, int language)
        : m_road(road)
        , m_judge(language)
        , m_dialogs(*this)
        , m_log(road.programFolder())
    {
        m_judge.rules().addDataValues(TextRules::demoDataValues());
        m_judge.rules().addDataValues({road.programFolder()});
    }

    StepDialogs &dialogs() { return m_dialogs; }
    QStringList faults() const { return m_faults; }

    void walkService(QWidget *window, const Service &service);
    int walkDialog(QDialog *dialog);
    void judgeMessage(const QString &caption, const QString &text);

private:
    QList<QAction *> reachable(QWidget *window, QStringList *contextMenus);
    void runStep(QWidget *window, const QString &command, const std::function<void()> &press, Answer answer);
    void pressKeysInLists(QWidget *window, const QString &where, bool main);
    void pressKeysInFields(QWidget *window, const QString &where);
    void editInspectors(QDialog *dialog, const QString &where);
    void applyInputRules(QDialog *dialog);
    void judgeOnce(QWidget *window);
    void afterStep(const QString &where);
    void fault(const QString &where, const QString &what) { m_faults << where + s(": ") + what; }
    // The service window is shown still: a command or key may have closed and freed it.
    bool windowShown() const { return m_window && m_window->isVisible(); }

    HostRoad &m_road;
    FormJudge m_judge;
    StepDialogs m_dialogs;
    ErrorLog m_log;
    std::unique_ptr<Database> m_database;
    QPointer<QWidget> m_window;
    QSet<QString> m_judged;
    QStringList m_faults;
    int m_depth = 0;
    QString m_where;
};

win::DialogAnswer StepDialogs::showMessage(const win::MessageRequest &request)
{
    messages << request.caption + s(": ") + request.text;
    m_walk.judgeMessage(request.caption, request.text);
    if (answer == Answer::Ok)
        return request.defaultButton;
    for (win::DialogAnswer refusal : {win::DialogAnswer::Cancel, win::DialogAnswer::No})
        if (request.buttons.contains(refusal))
            return refusal;
    return request.defaultButton;
}

int StepDialogs::exec(QDialog *dialog)
{
    if (qobject_cast<TConnectDialog *>(dialog) && login)
        return login(dialog);
    return m_walk.walkDialog(dialog);
}

void CommandWalk::judgeMessage(const QString &caption, const QString &text)
{
    if (isExceptionBox(text))
        fault(m_where, s("an exception box: ") + caption + s(": ") + text);
    m_judge.setWhere(m_where);
    m_judge.judgeText(s("message box"), caption);
    m_judge.judgeText(s("message box"), text);
}

void CommandWalk::judgeOnce(QWidget *window)
{
    const QString name = FormJudge::windowName(window);
    if (m_judged.contains(name))
        return;
    m_judged.insert(name);
    m_judge.setWhere(m_where);
    m_judge.judgeWindow(window);
    m_judge.judgeFit(window);
}

// Every command an operator can reach in Window: the buttons of its visible tool bars
// and their drop-downs, its menu bar, the pop-up menus of its lists as they are shown,
// and the commands that answer a key. The pop-up menus' commands go to ContextMenus.
QList<QAction *> CommandWalk::reachable(QWidget *window, QStringList *contextMenus)
{
    QList<QAction *> found;
    const auto add = [&found](QAction *a) {
        if (a && !a->isSeparator() && !found.contains(a))
            found << a;
    };
    const std::function<void(QMenu *)> addMenu = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                addMenu(a->menu());
            else if (a->isVisible())
                add(a);
        }
    };
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (!bar->isVisible() || bar->window() != window)
            continue;
        for (QAction *a : bar->actions()) {
            QWidget *button = bar->widgetForAction(a);
            if (!button || !button->isVisible())
                continue;
            if (a->menu())
                addMenu(a->menu());
            else
                add(a);
            if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->menu())
                addMenu(tool->menu());
        }
    }
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (bar->isVisible() && bar->window() == window)
            for (QAction *a : bar->actions())
                if (a->menu())
                    addMenu(a->menu());
    for (TPlusDBGridCustom *grid : grids(window)) {
        const QPoint at = grid->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        QCoreApplication::processEvents();
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            addMenu(menu);
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    *contextMenus << a->objectName();
            menu->close();
        }
    }
    // A button of the window that bears a command's caption carries that command.
    QStringList buttonCaptions;
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible() && b->window() == window && !b->text().isEmpty())
            buttonCaptions << b->text();
    for (QAction *a : window->findChildren<QAction *>())
        if (!a->text().isEmpty() && buttonCaptions.contains(a->text()))
            add(a);
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->shortcuts().isEmpty())
            continue;
        for (QObject *owner : a->associatedObjects())
            if (auto *w = qobject_cast<QWidget *>(owner); w && w->window() == window)
                add(a);
    }
    return found;
}

void CommandWalk::walkService(QWidget *window, const Service &service)
{
    m_database = std::make_unique<Database>(m_road);
    m_window = window;
    m_where = QLatin1String(service.window);
    activate(window);
    judgeOnce(window);
    QStringList contextMenus;
    QList<QAction *> commands = reachable(window, &contextMenus);
    QStringList names;
    for (QAction *a : commands)
        names << a->objectName();
    // The report first: it may be the first dialog of the forms library the session opens.
    std::stable_sort(commands.begin(), commands.end(),
                     [](QAction *a, QAction *b) { return a->objectName() == s("pReport") && b->objectName() != s("pReport"); });
    QList<QPointer<QAction>> guarded;
    for (QAction *a : commands)
        if (!FormJudge::closesWindow(a) && !a->shortcuts().contains(QKeySequence(Qt::Key_Escape)))
            guarded << a;
    for (const QPointer<QAction> &action : std::as_const(guarded))
        for (Answer answer : {Answer::Ok, Answer::Cancel}) {
            if (!windowShown())
                return fault(m_where, s("the window closed"));
            if (action && action->isEnabled())
                runStep(window, action->objectName(), [&action] { action->trigger(); }, answer);
        }
    // The window's own buttons, and the commands they run.
    QSet<QString> pressed;
    QList<QMetaObject::Connection> spies;
    for (QAction *a : window->findChildren<QAction *>())
        spies << QObject::connect(a, &QAction::triggered, a, [&pressed, a] { pressed.insert(a->objectName()); });
    QList<QPointer<QPushButton>> buttons;
    static const QRegularExpression ending(s("close|exit|cancel|ok"), QRegularExpression::CaseInsensitiveOption);
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisible() && b->window() == window && !ending.match(b->objectName()).hasMatch())
            buttons << b;
    for (const QPointer<QPushButton> &button : std::as_const(buttons))
        for (Answer answer : {Answer::Ok, Answer::Cancel}) {
            if (!windowShown())
                return fault(m_where, s("the window closed"));
            if (button && button->isVisible() && button->isEnabled())
                runStep(window, button->objectName(), [&button] { button->click(); }, answer);
        }
    for (const QMetaObject::Connection &spy : std::as_const(spies))
        QObject::disconnect(spy);
    for (const QString &required : service.commands) {
        const QStringList either = required.split(u'|');
        if (std::none_of(either.cbegin(), either.cend(), [&](const QString &n) { return names.contains(n) || pressed.contains(n); }))
            fault(QLatin1String(service.window), s("the command %1 cannot be reached by a menu, a button or a key").arg(required));
    }
    m_where = QLatin1String(service.window) + s(" (keys)");
    pressKeysInLists(window, m_where, true);
}

// One command of Window, run by Press with its dialogs answered as Answer asks.
void CommandWalk::runStep(QWidget *window, const QString &command, const std::function<void()> &press, Answer answer)
{
    const QString where = window->objectName() + u'/' + command + (answer == Answer::Ok ? s(" (OK)") : s(" (Cancel)"));
    m_where = where;
    m_dialogs.answer = answer;
    const DatabaseImage before = m_database->image();
    const QStringList looks = listLooks(window);
    const QSet<QWidget *> windows = visibleWindows();
    activate(window);
    try {
        press();
    } catch (const std::exception &e) {
        fault(where, s("an exception escaped: ") + QString::fromUtf8(e.what()));
    }
    QCoreApplication::processEvents();
    // Windows the command opened beside the service's: walked, then closed.
    for (QWidget *w : visibleWindows() - windows) {
        if (w == window)
            continue;
        judgeOnce(w);
        pressKeysInFields(w, where);
        w->close();
    }
    if (!windowShown()) {
        fault(where, s("the service window closed"));
        return;
    }
    const DatabaseImage after = m_database->image();
    if (answer == Answer::Cancel && !(after == before))
        fault(where, s("Cancel left the tables changed: ") + after.changedSince(before).join(u','));
    for (const QString &line : after.brokenNumbersSince(before))
        fault(where, s("the database holds what was never typed: ") + line);
    if (after == before && listLooks(window) != looks)
        fault(where, s("the list changed while the database did not: %1 -> %2").arg(looks.join(u';'), listLooks(window).join(u';')));
    afterStep(where);
}

void CommandWalk::afterStep(const QString &where)
{
    if (const QString added = m_log.added(); !added.isEmpty())
        fault(where, s("the error log got: ") + added);
    for (const QString &broken : m_database->broken())
        fault(where, broken);
    m_judge.setWhere(where);
    for (const QString &text : m_judge.takeFaults())
        fault(where, s("text: ") + text);
}

// The keys of a list as the operator presses them on its first row: Tab, F2, Enter,
// Insert and Delete (their dialogs cancelled), the quick search opened by Alt and a
// letter and left with Enter, and, in a service's main window, Esc last.
void CommandWalk::pressKeysInLists(QWidget *window, const QString &where, bool main)
{
    const Answer saved = std::exchange(m_dialogs.answer, Answer::Cancel);
    // Guarded first: a key may rebuild a list of the window.
    QList<QPointer<TPlusDBGridCustom>> lists;
    for (TPlusDBGridCustom *grid : grids(window))
        lists << grid;
    for (const QPointer<TPlusDBGridCustom> &alive : std::as_const(lists)) {
        if (!alive)
            continue;
        TPlusDBGridCustom *grid = alive;
        const QString at = where + u'/' + grid->objectName();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_F2, Qt::Key_Return, Qt::Key_Insert, Qt::Key_Delete}) {
            if (!alive || !windowShown())
                break;
            m_where = at + u'/' + QKeySequence(key).toString();
            const QStringList looks = listLooks(window);
            const DatabaseImage before = m_database ? m_database->image() : DatabaseImage();
            activate(window);
            grid->setFocus();
            if (grid->model() && grid->model()->rowCount() > 0)
                grid->setCurrentIndex(grid->model()->index(0, grid->currentIndex().isValid() ? grid->currentIndex().column() : 0));
            QTest::keyClick(grid, key);
            QCoreApplication::processEvents();
            for (QWidget *w : visibleWindows())
                if (w != window && w != m_road.main() && w->isWindow() && !w->inherits("QDialog"))
                    w->close();
            if (!windowShown()) {
                fault(m_where, s("the key closed the window"));
                break;
            }
            if (m_database && main) {
                const DatabaseImage after = m_database->image();
                if (!(after == before))
                    fault(m_where, s("a cancelled key left the tables changed: ") + after.changedSince(before).join(u','));
                else if (listLooks(window) != looks)
                    fault(m_where, s("the list changed: %1 -> %2").arg(looks.join(u';'), listLooks(window).join(u';')));
            }
            afterStep(m_where);
        }
        if (!alive || !windowShown())
            break;
        // The quick search: Alt and a character open it, Enter leaves it for the list.
        m_where = at + s("/quick search");
        activate(window);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_1, Qt::AltModifier);
        QLineEdit *search = nullptr;
        for (QLineEdit *edit : window->findChildren<QLineEdit *>())
            if (edit->inherits("TSearchEdit") && edit->isVisible())
                search = edit;
        if (search) {
            QTest::keyClick(search, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!windowShown())
                fault(m_where, s("Enter in the quick search closed the window"));
            else if (search->isVisible())
                fault(m_where, s("Enter left the quick search open"));
        }
        afterStep(m_where);
    }
    if (main && windowShown()) {
        m_where = where + s("/Esc");
        activate(window);
        if (QWidget *focus = grids(window).isEmpty() ? window : grids(window).constFirst()) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
        }
        QCoreApplication::processEvents();
        afterStep(m_where);
    }
    m_dialogs.answer = saved;
}

// Tab, F2, Insert and Delete in every field of a window, as the operator goes through them.
void CommandWalk::pressKeysInFields(QWidget *window, const QString &where)
{
    QList<QPointer<QWidget>> fields;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && w->window() == window
            && !qobject_cast<QAbstractButton *>(w) && !qobject_cast<TPlusDBGridCustom *>(w) && !qobject_cast<QTreeWidget *>(w)
            && !w->inherits("QAbstractItemView") && !w->inherits("QScrollBar") && !w->inherits("QTabBar"))
            fields << w;
    for (const QPointer<QWidget> &field : std::as_const(fields))
        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Tab}) {
            if (!field || !field->isVisible() || !window->isVisible())
                break;
            m_where = where + u'/' + field->objectName() + u'/' + QKeySequence(key).toString();
            field->setFocus();
            QTest::keyClick(field, key);
            if (!window->isVisible())
                fault(m_where, s("the key closed the window"));
        }
    m_where = where;
}

// The value rows of a body editor's inspectors as the operator edits them: F2, a digit
// typed, Enter. A number row keeps a number; no row keeps a line break.
void CommandWalk::editInspectors(QDialog *dialog, const QString &where)
{
    // The sections of the editor's tree in turn, until a few number rows were edited.
    QList<QTreeWidgetItem *> sections{nullptr};
    if (auto *tree = dialog->findChild<QTreeWidget *>(s("tvTree")))
        for (QTreeWidgetItemIterator it(tree); *it && sections.size() < 20; ++it)
            sections << *it;
    int edited = 0;
    for (QTreeWidgetItem *section : std::as_const(sections)) {
        if (section)
            section->treeWidget()->setCurrentItem(section);
        for (QTreeWidget *inspector : dialog->findChildren<QTreeWidget *>()) {
            if (!inspector->isVisible() || !inspector->inherits("Inspector") || inspector->columnCount() < 2)
                continue;
            for (int i = 0; i < inspector->topLevelItemCount() && edited < 4; ++i) {
                QTreeWidgetItem *item = inspector->topLevelItem(i);
                bool number = false;
                item->text(1).toLongLong(&number);
                if (!(item->flags() & Qt::ItemIsEditable) || !number)
                    continue;
                ++edited;
                m_where = where + u'/' + inspector->objectName() + u'/' + item->text(0);
                activate(dialog);
                inspector->setFocus();
                inspector->setCurrentItem(item, 1);
                QTest::keyClick(inspector, Qt::Key_F2);
                QWidget *editor = QApplication::focusWidget();
                if (!editor || editor == inspector)
                    continue;
                QTest::keyClick(editor, Qt::Key_End);
                QTest::keyClicks(editor, s("7"));
                QTest::keyClick(editor, Qt::Key_Return);
                if (QApplication::focusWidget() == editor)
                    QTest::keyClick(editor, Qt::Key_Tab);
                QCoreApplication::processEvents();
                if (!dialog->isVisible()) {
                    fault(m_where, s("Enter in a number row closed the editor"));
                    m_where = where;
                    return;
                }
                static const QRegularExpression whole(s("^[-+]?\\d+$"));
                const QString now = item->text(1);
                if (!whole.match(now).hasMatch())
                    fault(m_where, s("the number row shows \"%1\" after a digit and Enter").arg(QString(now).replace(u'\n', s("\\n")).replace(u'\t', s("\\t"))));
            }
        }
        if (edited >= 4)
            break;
    }
    m_where = where;
}

void CommandWalk::applyInputRules(QDialog *dialog)
{
    for (const InputRule &rule : inputRules) {
        if (dialog->objectName() != QLatin1String(rule.dialog))
            continue;
        auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(rule.field));
        if (!edit || !edit->isVisible() || edit->isReadOnly() || !edit->isEnabled())
            continue;
        activate(dialog);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(rule.typed));
        if (edit->text().contains(QString::fromUtf8(rule.refused)))
            fault(m_where + u'/' + QLatin1String(rule.field), s("the field took \"%1\"").arg(edit->text()));
    }
}

// A modal window as the walk meets it: its texts judged once, its fields and lists keyed,
// its number rows edited, the windows it leads to opened; then OK or Cancel as the step asks.
int CommandWalk::walkDialog(QDialog *dialog)
{
    const QString saved = m_where;
    const QString where = m_where + u'>' + dialog->objectName();
    m_where = where;
    ++m_depth;
    dialog->show();
    activate(dialog);
    QCoreApplication::processEvents();
    judgeOnce(dialog);
    // The windows a step reaches, three deep; those they lead to are only looked at.
    if (m_depth <= 3) {
        pressKeysInFields(dialog, where);
        editInspectors(dialog, where);
        applyInputRules(dialog);
    }
    if (m_depth <= 2)
        for (const Reached &reached : reachedWindows())
            if (dialog->objectName() == QLatin1String(reached.from) && dialog->isVisible()) {
                m_where = where;
                reached.open(dialog);
            }
    m_where = where;
    int result = QDialog::Rejected;
    if (dialog->isVisible() && m_dialogs.answer == Answer::Ok) {
        // Its OK button, else the button Enter would press.
        static const QRegularExpression okName(s("^(btn|bitbtn|bb)?(ok|apply|select)(btn)?$"), QRegularExpression::CaseInsensitiveOption);
        QPushButton *ok = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != dialog)
                continue;
            if (okName.match(b->objectName()).hasMatch()) {
                ok = b;
                break;
            }
            if (b->isDefault())
                ok = b;
        }
        if (ok) {
            ok->click();
            QCoreApplication::processEvents();
            result = dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
        }
    } else if (dialog->isVisible()) {
        // Cancel as the operator cancels: Esc.
        activate(dialog);
        const qsizetype asked = m_dialogs.messages.size();
        // The first Esc may only end the input of a field.
        for (int pressed = 0; pressed < 2 && dialog->isVisible(); ++pressed) {
            QWidget *focus = QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog ? QApplication::focusWidget()
                                                                                                               : dialog;
            QTest::keyClick(focus, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        if (dialog->isVisible() && m_dialogs.messages.size() == asked)
            fault(where, s("Esc does not close the window"));
    }
    dialog->hide();
    dialog->setResult(result);
    --m_depth;
    m_where = saved;
    return result;
}

// The login window as the operator fills it: the password typed, Connect pressed.
std::function<int(QDialog *)> logIn(const QString &password)
{
    return [password](QDialog *dialog) {
        auto *login = qobject_cast<TConnectDialog *>(dialog);
        login->edPassword->setText(password);
        login->btnConnect->click();
        return dialog->result();
    };
}

// The services of the configuration's menus, as the operator finds them there.
QList<QAction *> menuServices(QMenu *menu)
{
    QList<QAction *> found;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            found << menuServices(a->menu());
        else if (!a->isSeparator())
            found << a;
    }
    return found;
}

// The demo installed for an operator gives its logins their database accounts; the road's
// test server made the schema's administrator only. The same accounts here, so that the
// access service finds its demo logins as an operator's database holds them. On a server
// whose logins are shared (PostgreSQL's roles), a name another database already took stays
// without an account here.
void giveDemoLoginsAccounts(HostRoad &road)
{
    auto owner = road.server().connectOwner();
    db::Query logins(owner.get());
    logins.setSql(s("SELECT LOGIN, IS_ADMIN FROM &schema.T_SYSUSERS"));
    logins.setMacro(s("schema"), road.server().schema());
    logins.open();
    db::Accounts accounts(*owner);
    QList<std::pair<QString, bool>> missing;
    for (logins.first(); !logins.isEof(); logins.next()) {
        const QString login = logins.value(s("LOGIN")).toString().trimmed();
        if (db::Session::isValidIdentifier(login) && !accounts.userExists(login))
            missing.append({login, logins.value(s("IS_ADMIN")).toInt() != 0});
    }
    owner.reset();
    for (const auto &[login, admin] : std::as_const(missing)) {
        try {
            road.server().createLogin(login, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                      admin ? db::LoginKind::Administrator : db::LoginKind::Operator);
        } catch (const db::Error &e) {
            if (e.code() != db::ErrorCode::UserExists)
                throw;
        }
    }
}

} // namespace

class tst_CommandWalk : public QObject
{
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
};

void tst_CommandWalk::walk_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("service");
    // Russian on the embedded engine, English on the server.
    for (int i = 0; i < services().size(); ++i)
        for (const auto &[engine, language] : {std::pair{"sqlite", "25"}, std::pair{"postgres", "9"}})
            QTest::newRow(qPrintable(s("%1-%2").arg(QLatin1String(services().at(i).tag), QLatin1String(engine)))) << s(engine) << s(language) << i;
}

void tst_CommandWalk::walk()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    QFETCH(int, service);
    const Service &walked = services().at(service);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    giveDemoLoginsAccounts(road);
    CommandWalk walk(road, language.toInt());
    walk.dialogs().login = logIn(road.adminPassword());
    TfmMain *main = road.start(road.switches() << s("/langid=") + language);
    QVERIFY(main);
    // The service from the host's menu, as the operator opens it.
    QWidget *window = nullptr;
    QList<QAction *> menu;
    for (QAction *a : main->menuBar()->actions())
        if (a->property("tag").toInt() == 1 && a->menu())
            menu << menuServices(a->menu());
    for (QAction *item : std::as_const(menu)) {
        const QSet<QWidget *> before = visibleWindows();
        item->trigger();
        for (QWidget *w : visibleWindows() - before) {
            if (w->objectName() == QLatin1String(walked.window))
                window = w;
            else
                w->close();
        }
        if (window)
            break;
    }
    QVERIFY2(window, "the service is not in the demo's menu");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    walk.walkService(window, walked);
    QStringList faults = walk.faults();
    faults.removeDuplicates();
    for (const QString &fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(s("%1 faults, the first: %2").arg(faults.size()).arg(faults.value(0))));
}

QTEST_MAIN(tst_CommandWalk)
#include "tst_commandwalk.moc"

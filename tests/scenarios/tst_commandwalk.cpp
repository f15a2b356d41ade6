// The command walk: every command and key of every service window, pressed the way an
// operator presses them, on the real program folder (the host's own start-up, the real
// modules and GridDialogs) and the demo database of each engine, in the run's language.
//
// For a service, its main window is opened from the host's menu; every command the
// window offers (its tool bars and their drop-downs, its menu bar, the pop-up menus of its
// lists as they are really shown, its shortcuts, its buttons) is run twice: once with every
// dialog it opens answered with its defaults and OK, once with Cancel. The dialogs' own
// commands and buttons (a picker's find and sort, an editor's add and delete) are run the
// same way, two dialogs deep; inside a cancelled dialog they are cancelled too. Find and
// filter are also answered with a condition on a column the list shows, a value one of its
// rows holds. In every list, editor and dialog field the keys Enter, Esc, Tab, Insert,
// Delete and F2 are pressed; the quick search of a list is opened and left with Enter.
// The walk fails when an exception box appears, a line is added to the error log, a list
// loses its columns or rows while the database holds what it held, a command the service
// must offer cannot be reached, a Cancel leaves the database changed beyond what the
// commands run inside it did unasked, the database comes to hold what the walk never
// typed, Enter leaves a line break in a field, or a text is not in the run's language or
// is cut.

#include "formjudge.h"
#include "hostroad.h"

#include "DMIMPL.h"
#include "accounts.h"
#include "error.h"
#include "field.h"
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
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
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

// A message that tells of a failure inside the program rather than of the operator's input.
bool isExceptionBox(const QString &text)
{
    static const QRegularExpression failure(
        s("exception|ORA-\\d{3,}|not initialized|field \"[^\"]*\" not found|access violation|is not a valid"),
        QRegularExpression::CaseInsensitiveOption);
    return failure.match(text).hasMatch();
}

// Text typed into Field key by key, as the keyboard sends it: a letter beyond ASCII with
// the key the layout gives it.
void type(QWidget *field, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

QList<TPlusDBGridCustom *> grids(QWidget *window)
{
    QList<TPlusDBGridCustom *> found;
    for (TPlusDBGridCustom *grid : window->findChildren<TPlusDBGridCustom *>())
        if (grid->isVisible() && grid->window() == window)
            found << grid;
    return found;
}

// What a list shows, whatever its order: its visible columns' titles, its rows, and the
// columns that show a text in some row.
QString listLook(TPlusDBGridCustom *grid)
{
    QStringList titles;
    int filled = 0;
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    for (int i = 0; i < grid->ColumnsCount(); ++i) {
        if (!grid->Columns(i)->Visible())
            continue;
        titles << grid->Columns(i)->Caption();
        for (int row = 0; row < rows; ++row)
            if (!grid->cellText(row, i).isEmpty()) {
                ++filled;
                break;
            }
    }
    return s("%1: columns [%2], %3 rows, %4 of them filled").arg(grid->objectName(), titles.join(u',')).arg(rows).arg(filled);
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

    // Makes here the change from Before to After.
    void apply(const DatabaseImage &before, const DatabaseImage &after)
    {
        for (auto it = after.rows.cbegin(); it != after.rows.cend(); ++it) {
            const QSet<QString> was = before.rows.value(it.key());
            if (was == it.value())
                continue;
            QSet<QString> &mine = rows[it.key()];
            mine.subtract(was - it.value());
            mine.unite(it.value() - was);
        }
    }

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

// How a step answers the dialogs and boxes its command opens.
enum class Answer {
    Ok,        // each dialog with its defaults and OK, each box with its default
    Cancel,    // each dialog with Esc, each box with Cancel or No
    Condition, // as Ok; the find and filter dialogs given a condition on a shown column
    Reset,     // as Ok; the filter dialog's condition reset and applied
};

bool confirms(Answer answer) { return answer != Answer::Cancel; }

QString answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return s(" (OK)");
    case Answer::Cancel: return s(" (Cancel)");
    case Answer::Condition: return s(" (condition)");
    case Answer::Reset: return s(" (reset)");
    }
    return {};
}

// The answers a command is run with in a step answered Tree: inside a cancelled dialog
// every command is cancelled too; find is also given a condition, filter a condition
// that a reset then takes back.
QList<Answer> answersFor(const QString &command, Answer tree)
{
    if (!confirms(tree))
        return {Answer::Cancel};
    QList<Answer> answers{Answer::Ok, Answer::Cancel};
    if (command == QLatin1String("pFind"))
        answers << Answer::Condition;
    else if (command == QLatin1String("pFilter"))
        answers << Answer::Condition << Answer::Reset;
    return answers;
}

// The forms library's find and filter dialogs, which a condition answers.
bool isFindDialog(const QWidget *dialog) { return dialog->objectName() == QLatin1String("FFindForm"); }
bool isFilterDialog(const QWidget *dialog) { return dialog->objectName() == QLatin1String("FilterForm"); }

// A control as a fault names it: its object name, else its class and text.
QString controlName(const QObject *control)
{
    if (!control->objectName().isEmpty())
        return control->objectName();
    QString text;
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    else if (const auto *action = qobject_cast<const QAction *>(control))
        text = action->text();
    return QString::fromLatin1(control->metaObject()->className()) + u'"' + text + u'"';
}

// A button or command that ends its dialog (OK, Cancel, Close, Select...): the step's
// answer presses it, never the walk of the dialog's commands.
bool endsDialog(const QObject *control)
{
    static const QRegularExpression name(
        s("^(bit|bb|bbtn|btn|bt|act|ac)?_?(ok|cancel|close|exit|apply|select|accept|yes|no|vyhod|vybor|otmena)(btn|button)?\\d*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (name.match(control->objectName()).hasMatch())
        return true;
    // A command on Esc cancels; one on Enter or Ctrl+Enter accepts.
    if (const auto *action = qobject_cast<const QAction *>(control)) {
        for (const QKeySequence &key : action->shortcuts())
            if (key.count() == 1 && (key[0].key() == Qt::Key_Escape || key[0].key() == Qt::Key_Return || key[0].key() == Qt::Key_Enter))
                return true;
        return FormJudge::closesWindow(action);
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        if (const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget())) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QAbstractButton *>(button));
            return role != QDialogButtonBox::ActionRole && role != QDialogButtonBox::HelpRole && role != QDialogButtonBox::ResetRole;
        }
    return false;
}

class CommandWalk;

// The dialog seam of the walk: each modal form is walked and answered as the step asks,
// each box kept and answered with its default (OK) or its Cancel or No (Cancel). Every
// refusal is counted: a step whose command asked nothing has nothing to cancel.
class StepDialogs : public win::Dialogs
{
public:
    explicit StepDialogs(CommandWalk &walk) : m_walk(walk) { win::Dialogs::setInstance(this); }
    ~StepDialogs() override { win::Dialogs::setInstance(nullptr); }

    std::function<int(QDialog *)> login;
    Answer answer = Answer::Cancel;
    QStringList messages;
    int refusals = 0;
    // The modal windows shown, by name.
    QStringList forms;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override;
    QString openFileName(const win::FileDialogRequest &) override { return {}; }
    QString saveFileName(const win::FileDialogRequest &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return {}; }
    bool inputQuery(QWidget *, const QString &, const QString &, QString &) override
    {
        refusals += !confirms(answer);
        return confirms(answer);
    }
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
        // The storage names a file operation hands the packer as they stand.
        m_judge.rules().addDataValues({s("sram"), s("flash"), s("appcode")});
    }

    StepDialogs &dialogs() { return m_dialogs; }
    QStringList faults() const { return m_faults; }

    void walkService(QWidget *window, const Service &service);
    int walkDialog(QDialog *dialog);
    void judgeMessage(const QString &caption, const QString &text);

private:
    QList<QAction *> reachable(QWidget *window, QStringList *contextMenus);
    QStringList walkCommands(QWidget *window, const QString &where, Answer tree);
    void runStep(QWidget *window, const QString &where, const std::function<void()> &press, Answer answer);
    void pressKeysInLists(QWidget *window, const QString &where, bool main);
    void pressKeysInFields(QWidget *window, const QString &where);
    void pressEnterInFields(QDialog *dialog, const QString &where);
    void editInspectors(QDialog *dialog, const QString &where);
    void applyInputRules(QDialog *dialog);
    int answerWithCondition(QDialog *dialog, TPlusDBGridCustom *list);
    int closeDialog(QDialog *dialog);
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
    // What the steps under way expect the database to hold when they end: what it held
    // when each began, with what the steps run inside it changed.
    QList<DatabaseImage> m_expected;
    // The dialogs whose commands were run, by name, caption and answer: once is enough.
    QSet<QString> m_commandsRun;
    // For each dialog, the field its next Enter goes to: Enter may end a dialog, and the
    // dialog met again goes on from the field after.
    QMap<QString, int> m_enterFrom;
    // The look of each list before a filter's condition, which its reset brings back.
    QMap<QString, QStringList> m_unfiltered;
};

win::DialogAnswer StepDialogs::showMessage(const win::MessageRequest &request)
{
    messages << request.caption + s(": ") + request.text;
    m_walk.judgeMessage(request.caption, request.text);
    if (confirms(answer))
        return request.defaultButton;
    for (win::DialogAnswer refusal : {win::DialogAnswer::Cancel, win::DialogAnswer::No})
        if (request.buttons.contains(refusal)) {
            ++refusals;
            return refusal;
        }
    return request.defaultButton;
}

int StepDialogs::exec(QDialog *dialog)
{
    if (qobject_cast<TConnectDialog *>(dialog) && login)
        return login(dialog);
    forms << dialog->objectName();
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
    const QStringList reached = walkCommands(window, m_where, Answer::Ok);
    if (!windowShown())
        return fault(QLatin1String(service.window), s("the window closed"));
    for (const QString &required : service.commands) {
        const QStringList either = required.split(u'|');
        if (std::none_of(either.cbegin(), either.cend(), [&](const QString &n) { return reached.contains(n); }))
            fault(QLatin1String(service.window), s("the command %1 cannot be reached by a menu, a button or a key").arg(required));
    }
    m_where = QLatin1String(service.window) + s(" (keys)");
    pressKeysInLists(window, m_where, true);
}

// Every command of Window an operator can reach, each run with the answers a step
// answered Tree gives it, then the window's own buttons and the commands they run. A
// dialog's buttons that end it are left to its answer. The names of the commands
// reached or run.
QStringList CommandWalk::walkCommands(QWidget *window, const QString &where, Answer tree)
{
    const bool main = window == m_window;
    QPointer<QWidget> alive = window;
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
        if (main ? !FormJudge::closesWindow(a) && !a->shortcuts().contains(QKeySequence(Qt::Key_Escape)) : !endsDialog(a))
            guarded << a;
    // The lists' find and filter work on the list that has the focus.
    const auto focusList = [window] {
        if (const QList<TPlusDBGridCustom *> lists = grids(window); !lists.isEmpty())
            lists.constFirst()->setFocus();
    };
    for (const QPointer<QAction> &action : std::as_const(guarded)) {
        if (!action)
            continue;
        const QString name = controlName(action);
        for (Answer answer : answersFor(action->objectName(), tree)) {
            if (!alive || !alive->isVisible() || !windowShown())
                return names;
            if (action && action->isEnabled())
                runStep(window, where + u'/' + name, [&action, &focusList] {
                    focusList();
                    action->trigger();
                }, answer);
        }
    }
    // The window's own buttons, and the commands they run. A button with a menu offers
    // the menu's commands instead: pressed, it would wait for a choice.
    QSet<QString> pressed;
    QList<QMetaObject::Connection> spies;
    for (QAction *a : window->findChildren<QAction *>())
        spies << QObject::connect(a, &QAction::triggered, a, [&pressed, a] { pressed.insert(a->objectName()); });
    QList<QPointer<QAbstractButton>> buttons;
    QList<QPointer<QAction>> menuCommands;
    static const QRegularExpression ending(s("close|exit|cancel|ok"), QRegularExpression::CaseInsensitiveOption);
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->window() != window || (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b)))
            continue;
        // Tool bars' buttons carry the commands run above; a tab bar's arrows are no command.
        if (qobject_cast<QToolBar *>(b->parentWidget()) || b->parentWidget()->inherits("QTabBar"))
            continue;
        if (main ? ending.match(b->objectName()).hasMatch() : endsDialog(b))
            continue;
        QMenu *menu = qobject_cast<QPushButton *>(b) ? qobject_cast<QPushButton *>(b)->menu() : qobject_cast<QToolButton *>(b)->menu();
        if (menu) {
            // Of a group of like items (a list of operators), the first stands for all.
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                if (!a->menu())
                    menuCommands << a;
                else if (const QList<QAction *> group = a->menu()->actions(); !group.isEmpty() && !group.constFirst()->menu())
                    menuCommands << group.constFirst();
            }
        } else {
            buttons << b;
        }
    }
    for (const QPointer<QAbstractButton> &button : std::as_const(buttons))
        for (Answer answer : answersFor(button ? button->objectName() : QString(), tree)) {
            if (!alive || !alive->isVisible() || !windowShown())
                break;
            if (button && button->isVisible() && button->isEnabled())
                runStep(window, where + u'/' + controlName(button), [&button] { button->click(); }, answer);
        }
    for (const QPointer<QAction> &action : std::as_const(menuCommands))
        for (Answer answer : answersFor(action ? action->objectName() : QString(), tree)) {
            if (!alive || !alive->isVisible() || !windowShown())
                break;
            if (action && action->isEnabled())
                runStep(window, where + u'/' + controlName(action), [&action] { action->trigger(); }, answer);
        }
    for (const QMetaObject::Connection &spy : std::as_const(spies))
        QObject::disconnect(spy);
    return names + QStringList(pressed.cbegin(), pressed.cend());
}

// One command or key of Window, run by Press with its dialogs answered as Answer asks.
// A step that refused what its command asked must leave the database as the steps run
// inside it left it; any step leaves the lists of its window as they were while the
// database holds what it held.
void CommandWalk::runStep(QWidget *window, const QString &where, const std::function<void()> &press, Answer answer)
{
    const QString saved = m_where;
    m_where = where + answerName(answer);
    const Answer tree = std::exchange(m_dialogs.answer, answer);
    const int refusals = m_dialogs.refusals;
    QPointer<QWidget> alive = window;
    const DatabaseImage before = m_database->image();
    m_expected << before;
    const QStringList looks = listLooks(window);
    const QSet<QWidget *> windows = HostRoad::shownWindows();
    activate(window);
    try {
        press();
    } catch (const std::exception &e) {
        fault(m_where, s("an exception escaped: ") + QString::fromUtf8(e.what()));
    }
    QCoreApplication::processEvents();
    // Windows the command opened beside its own: walked, then closed.
    for (QWidget *w : HostRoad::shownWindows() - windows) {
        if (w == window || w == m_road.main())
            continue;
        judgeOnce(w);
        pressKeysInFields(w, m_where);
        w->close();
    }
    const DatabaseImage expected = m_expected.takeLast();
    const DatabaseImage after = m_database->image();
    if (!m_expected.isEmpty())
        m_expected.last().apply(before, after);
    if (!windowShown()) {
        fault(m_where, s("the service window closed"));
    } else {
        if (answer == Answer::Cancel && m_dialogs.refusals > refusals && !(after == expected))
            fault(m_where, s("Cancel left the tables changed: ") + after.changedSince(expected).join(u','));
        for (const QString &line : after.brokenNumbersSince(before))
            fault(m_where, s("the database holds what was never typed: ") + line);
        // A condition changes what a list shows; its own check judges that.
        if (alive && alive->isVisible() && after == before && answer != Answer::Condition && answer != Answer::Reset
            && listLooks(window) != looks)
            fault(m_where, s("the list changed while the database did not: %1 -> %2").arg(looks.join(u';'), listLooks(window).join(u';')));
    }
    afterStep(m_where);
    m_dialogs.answer = tree;
    m_where = saved;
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

// The keys of a list as the operator presses them on its first row: Tab, F2, Insert and
// Delete, and in a service's main window Enter (their dialogs cancelled: a dialog's
// Enter is pressed with its fields), the quick search opened by Alt and a digit and left
// with Enter, and, in a service's main window, Esc last.
void CommandWalk::pressKeysInLists(QWidget *window, const QString &where, bool main)
{
    QPointer<QWidget> alive = window;
    const auto shown = [this, &alive] { return alive && alive->isVisible() && windowShown(); };
    // Guarded first: a key may rebuild a list of the window.
    QList<QPointer<TPlusDBGridCustom>> lists;
    for (TPlusDBGridCustom *grid : grids(window))
        lists << grid;
    QList<Qt::Key> keys{Qt::Key_Tab, Qt::Key_F2, Qt::Key_Insert, Qt::Key_Delete};
    if (main)
        keys.insert(2, Qt::Key_Return);
    for (const QPointer<TPlusDBGridCustom> &list : std::as_const(lists)) {
        if (!list)
            continue;
        const QString at = where + u'/' + list->objectName();
        for (const Qt::Key key : std::as_const(keys)) {
            if (!list || !shown())
                break;
            runStep(window, at + u'/' + QKeySequence(key).toString(), [&list, key] {
                list->setFocus();
                if (list->model() && list->model()->rowCount() > 0)
                    list->setCurrentIndex(list->model()->index(0, list->currentIndex().isValid() ? list->currentIndex().column() : 0));
                QTest::keyClick(list, key);
            }, Answer::Cancel);
            if (!shown()) {
                // The service window's closing is the step's own fault.
                if (!main && windowShown())
                    fault(at + u'/' + QKeySequence(key).toString(), s("the key closed the window"));
                return;
            }
        }
        if (!list || !shown())
            break;
        // The quick search: Alt and a character open it, Enter leaves it for the list.
        m_where = at + s("/quick search");
        activate(window);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_1, Qt::AltModifier);
        QLineEdit *search = nullptr;
        for (QLineEdit *edit : window->findChildren<QLineEdit *>())
            if (edit->inherits("TSearchEdit") && edit->isVisible())
                search = edit;
        if (search) {
            QTest::keyClick(search, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (!shown())
                fault(m_where, s("Enter in the quick search closed the window"));
            else if (search->isVisible())
                fault(m_where, s("Enter left the quick search open"));
        }
        afterStep(m_where);
        if (!shown())
            return;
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

// The fields of a dialog that take a value ended by Enter: line edits, number and date
// boxes, combo boxes, lists. Text boxes of several lines take Enter as a line break.
QList<QPointer<QWidget>> enterFields(QDialog *dialog)
{
    QList<QPointer<QWidget>> fields;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != dialog || w->focusPolicy() == Qt::NoFocus)
            continue;
        // A combo box's or number box's own line is pressed as the box.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->isReadOnly() || qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            fields << w;
        } else if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
            if (!box->isReadOnly())
                fields << w;
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<TPlusDBGridCustom *>(w)) {
            fields << w;
        }
    }
    return fields;
}

// What a field shows: its text, a list its current cell's.
QString fieldText(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *box = qobject_cast<QAbstractSpinBox *>(field))
        return box->text();
    if (auto *box = qobject_cast<QComboBox *>(field))
        return box->currentText();
    if (auto *list = qobject_cast<TPlusDBGridCustom *>(field); list && list->currentIndex().isValid())
        return list->cellText(list->currentIndex().row(), list->currentIndex().column());
    return {};
}

// Enter in each field of a dialog answered with OK, as the operator ends a value: the
// dialog accepts it or goes on, the field keeps no line break, nothing else opens.
void CommandWalk::pressEnterInFields(QDialog *dialog, const QString &where)
{
    const QList<QPointer<QWidget>> fields = enterFields(dialog);
    int &from = m_enterFrom[dialog->objectName()];
    if (from >= fields.size())
        from = 0;
    for (int i = from; i < fields.size() && dialog->isVisible(); ++i) {
        QWidget *field = fields.at(i);
        from = i + 1;
        if (!field || !field->isVisible() || !field->isEnabled())
            continue;
        const QString name = field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className()) : field->objectName();
        m_where = where + u'/' + name + s("/Enter");
        activate(dialog);
        field->setFocus();
        if (auto *list = qobject_cast<TPlusDBGridCustom *>(field); list && list->model() && list->model()->rowCount() > 0
                                                                    && !list->currentIndex().isValid())
            list->setCurrentIndex(list->model()->index(0, 0));
        const qsizetype forms = m_dialogs.forms.size();
        const QString text = fieldText(field);
        const bool chooses = qobject_cast<TPlusDBGridCustom *>(field) != nullptr;
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        // A message may answer Enter (a search that found nothing); another window may not,
        // but for Enter in a list: it chooses the row as OK does, and may ask what OK asks
        // (a picker of applications asks for the chosen one's version).
        for (const QString &opened : m_dialogs.forms.mid(forms))
            if (opened != QLatin1String("FrmMessage") && !chooses)
                fault(m_where, s("Enter opened ") + opened);
        if (!dialog->isVisible()) {
            if (dialog->result() != QDialog::Accepted)
                fault(m_where, s("Enter closed the window as Cancel"));
            break;
        }
        if (const QString now = field ? fieldText(field) : QString(); now.contains(u'\n') || now.contains(u'\r'))
            fault(m_where, s("the field shows \"%1\" after Enter, from \"%2\"").arg(QString(now).replace(u'\n', s("\\n")).replace(u'\r', s("\\r")), text));
        if (const QString added = m_log.added(); !added.isEmpty())
            fault(m_where, s("the error log got: ") + added);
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

// The text columns List shows whose last row holds a value the condition can name
// (no quotes, no blanks around it), with that value.
QList<std::pair<int, QString>> conditionColumns(TPlusDBGridCustom *list)
{
    QList<std::pair<int, QString>> found;
    const int rows = list && list->model() ? list->model()->rowCount() : 0;
    for (int i = 0; rows > 0 && i < list->ColumnsCount(); ++i) {
        const TPlusDBColumn *column = list->Columns(i);
        const db::Field *field = column->Field();
        if (!column->Visible() || !field || field->dataType() != db::FieldType::String
            || field->fieldName().compare(s("RCHECK"), Qt::CaseInsensitive) == 0)
            continue;
        const QString value = list->cellText(rows - 1, i);
        if (!value.isEmpty() && value == value.trimmed() && !value.contains(u'\'') && !value.contains(u'"'))
            found.append({i, value});
    }
    return found;
}

// The titles of the columns a list shows.
QStringList shownTitles(TPlusDBGridCustom *list)
{
    QStringList titles;
    for (int i = 0; i < list->ColumnsCount(); ++i)
        if (list->Columns(i)->Visible())
            titles << list->Columns(i)->Caption();
    return titles;
}

// The find or filter dialog over List answered as the operator answers it with a
// condition: a text column the list shows, chosen by its title, and the value its last
// row holds. Find goes to the first row showing it; filter keeps the rows showing it and
// every column, and its reset brings back the list as it was.
int CommandWalk::answerWithCondition(QDialog *dialog, TPlusDBGridCustom *list)
{
    const QString where = m_where;
    QPointer<TPlusDBGridCustom> alive = list;
    const QString listName = list ? FormJudge::windowName(list->window()) + u'/' + list->objectName() : QString();
    const auto close = [this, dialog] {
        if (dialog->isVisible())
            QTest::keyClick(dialog, Qt::Key_Escape);
        QCoreApplication::processEvents();
        return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
    };
    if (!list) {
        fault(where, s("the dialog opened over no list"));
        return close();
    }
    if (isFilterDialog(dialog) && m_dialogs.answer == Answer::Reset) {
        dialog->findChild<QPushButton *>(s("btnReset"))->click();
        dialog->findChild<QPushButton *>(s("btnApply"))->click();
        QCoreApplication::processEvents();
        if (dialog->isVisible())
            fault(where, s("the filter's reset was refused: ") + m_dialogs.messages.value(m_dialogs.messages.size() - 1));
        else if (alive && m_unfiltered.contains(listName) && listLooks(list->window()) != m_unfiltered.value(listName))
            fault(where, s("the reset filter leaves the list %1, not %2")
                             .arg(listLooks(list->window()).join(u';'), m_unfiltered.value(listName).join(u';')));
        return close();
    }
    const QList<std::pair<int, QString>> candidates = conditionColumns(list);
    if (candidates.isEmpty())
        return close();
    const QStringList titles = shownTitles(list);
    if (isFindDialog(dialog)) {
        auto *fields = dialog->findChild<QComboBox *>(s("cbFields"));
        auto *text = dialog->findChild<QComboBox *>(s("cbText"));
        for (const auto &[column, wanted] : candidates) {
            const QString title = list->Columns(column)->Caption();
            const int offered = fields->findText(title);
            if (offered < 0)
                continue;
            m_where = where + u'/' + title + s(" = ") + wanted;
            fields->setCurrentIndex(offered);
            text->setFocus();
            text->lineEdit()->selectAll();
            type(text->lineEdit(), wanted);
            dialog->findChild<QPushButton *>(s("btnFirst"))->click();
            QCoreApplication::processEvents();
            if (!alive || !alive->currentIndex().isValid() || alive->cellText(alive->currentIndex().row(), column) != wanted)
                fault(m_where, s("find did not go to a row showing it"));
            m_where = where;
            return close();
        }
        QStringList offered;
        for (int i = 0; i < fields->count(); ++i)
            offered << fields->itemText(i);
        fault(where, s("find offers none of the list's text columns: [%1] of [%2]").arg(offered.join(u','), titles.join(u',')));
        return close();
    }
    for (const auto &[column, wanted] : candidates) {
        const db::Field *field = list->Columns(column)->Field();
        auto *box = dialog->findChild<QComboBox *>(s("ComboBox%1").arg(field->index()));
        auto *edit = dialog->findChild<QLineEdit *>(s("Edit%1").arg(field->index()));
        if (!box || !edit || !box->isVisible())
            continue;
        const QString title = list->Columns(column)->Caption();
        m_where = where + u'/' + title + s(" = ") + wanted;
        m_unfiltered.insert(listName, listLooks(list->window()));
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), s("="));
        edit->setFocus();
        type(edit, wanted);
        const qsizetype asked = m_dialogs.messages.size();
        dialog->findChild<QPushButton *>(s("btnApply"))->click();
        QCoreApplication::processEvents();
        if (dialog->isVisible()) {
            fault(m_where, s("the filter refused it: ") + m_dialogs.messages.mid(asked).join(u';'));
        } else if (!alive) {
            fault(m_where, s("the list went"));
        } else {
            QStringList shown;
            for (int row = 0; row < alive->model()->rowCount(); ++row)
                shown << alive->cellText(row, column);
            if (shownTitles(alive) != titles)
                fault(m_where, s("the list's columns became [%1], from [%2]").arg(shownTitles(alive).join(u','), titles.join(u',')));
            if (shown.isEmpty() || shown.count(wanted) != shown.size())
                fault(m_where, s("the list shows [%1]").arg(shown.join(u',')));
        }
        m_where = where;
        return close();
    }
    QStringList offered;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->property("fieldName").isValid())
            offered << label->text();
    fault(where, s("filter offers none of the list's text columns: [%1] of [%2]").arg(offered.join(u','), titles.join(u',')));
    return close();
}

// A dialog answered as the step asks: its OK button, else the button Enter would press;
// or Esc, as the operator cancels.
int CommandWalk::closeDialog(QDialog *dialog)
{
    if (!dialog->isVisible())
        return dialog->result();
    if (confirms(m_dialogs.answer)) {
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
        if (!ok)
            return QDialog::Rejected;
        ok->click();
        QCoreApplication::processEvents();
        return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
    }
    activate(dialog);
    const qsizetype asked = m_dialogs.messages.size();
    ++m_dialogs.refusals;
    // The first Esc may only end the input of a field.
    for (int pressed = 0; pressed < 2 && dialog->isVisible(); ++pressed) {
        QWidget *focus = QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog ? QApplication::focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    if (dialog->isVisible() && m_dialogs.messages.size() == asked)
        fault(m_where, s("Esc does not close the window"));
    return QDialog::Rejected;
}

// A modal window as the walk meets it: its texts judged once, its fields and lists keyed,
// its number rows edited, its commands run; Enter pressed in its fields when it is to be
// accepted; then OK or Cancel as the step asks.
int CommandWalk::walkDialog(QDialog *dialog)
{
    const QString saved = m_where;
    const QString where = m_where + u'>' + dialog->objectName();
    m_where = where;
    ++m_depth;
    // A list's find and filter open over the list that has the focus.
    QPointer<TPlusDBGridCustom> list = qobject_cast<TPlusDBGridCustom *>(QApplication::focusWidget());
    dialog->show();
    activate(dialog);
    QCoreApplication::processEvents();
    judgeOnce(dialog);
    const Answer answer = m_dialogs.answer;
    int result = QDialog::Rejected;
    if ((answer == Answer::Condition || answer == Answer::Reset) && (isFindDialog(dialog) || isFilterDialog(dialog))) {
        result = answerWithCondition(dialog, list);
    } else {
        // The windows a step reaches, three deep; the commands and list keys of those two
        // deep, once for each window, caption and answer.
        if (m_depth <= 3) {
            pressKeysInFields(dialog, where);
            editInspectors(dialog, where);
            applyInputRules(dialog);
        }
        const QString met = dialog->objectName() + u'|' + dialog->windowTitle() + answerName(answer);
        if (m_depth <= 2 && dialog->isVisible() && !m_commandsRun.contains(met)) {
            m_commandsRun.insert(met);
            walkCommands(dialog, where, answer);
            if (dialog->isVisible())
                pressKeysInLists(dialog, where, false);
        }
        if (m_depth <= 3 && dialog->isVisible() && confirms(answer))
            pressEnterInFields(dialog, where);
        m_where = where;
        result = closeDialog(dialog);
    }
    dialog->hide();
    dialog->setResult(result);
    --m_depth;
    m_where = saved;
    return result;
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
    walk.dialogs().login = HostRoad::logIn(road.adminPassword());
    QVERIFY(road.start(road.switches() << s("/langid=") + language));
    // The service from the host's menu, as the operator opens it.
    QWidget *window = road.openService(QLatin1String(walked.window));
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

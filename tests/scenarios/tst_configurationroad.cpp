// The configuration road through the real host, as an operator walks it on a fresh demo
// database of each engine: the import window loads the demo's parameter file of versions
// 1.02 and 1.03 and its software file of 1.02 (which the demo lacks) from the program
// folder, the templates window makes a template of 1.02, the first version of the file,
// the configurations window a configuration of the template and the version's release;
// the demo's own configuration 100 takes a terminal through its terminal-group array,
// beside the two it has; the new configuration's body editor's terminal-group array gets
// two demo terminals of different models, one added as a row, the other chosen in a
// row's terminal list; a value is changed in the body editor and one in the array editor,
// the configuration is cached. Then the load server program of the program folder serves
// each terminal's agent (the kivagent program) over HTTP: each gets its own platform, byte
// order and model, the values as edited after the cache was filled, and nothing of the
// other terminal.

#include "hostroad.h"

#include "MainPultronIMPL.h"
#include "agentserver.h"
#include "loadserveroptions.h"
#include "agentdocument.h"
#include "dataset.h"
#include "loadserverprocess.h"
#include "session.h"
#include "testserver.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>


namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The dialogs as the operator answers them: each modal form by its name, the file
// dialogs from a list, every message box kept and answered with its default button.
class RoadDialogs : public win::Dialogs
{
public:
    RoadDialogs() { win::Dialogs::setInstance(this); }
    ~RoadDialogs() override { win::Dialogs::setInstance(nullptr); }

    QHash<QString, std::function<int(QDialog *)>> Forms;
    QStringList Files;
    QStringList Messages;
    QStringList Unanswered;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override
    {
        Messages << request.caption + QStringLiteral(": ") + request.text;
        return request.defaultButton;
    }
    QString openFileName(const win::FileDialogRequest &request) override
    {
        if (Files.isEmpty()) {
            Unanswered << QStringLiteral("file: ") + request.title;
            return {};
        }
        return Files.takeFirst();
    }
    QString saveFileName(const win::FileDialogRequest &request) override
    {
        Unanswered << QStringLiteral("save: ") + request.title;
        return {};
    }
    QString existingFolder(QWidget *, const QString &title, const QString &) override
    {
        Unanswered << QStringLiteral("folder: ") + title;
        return {};
    }
    bool inputQuery(QWidget *, const QString &caption, const QString &, QString &) override
    {
        Unanswered << QStringLiteral("input: ") + caption;
        return false;
    }
    int exec(QDialog *dialog) override
    {
        const auto handler = Forms.value(dialog->objectName());
        if (!handler) {
            Unanswered << QStringLiteral("form: ") + dialog->objectName();
            return QDialog::Rejected;
        }
        dialog->show();
        const int result = handler(dialog);
        dialog->setResult(result);
        dialog->hide();
        return result;
    }
    QString report() const { return (Unanswered + Messages).join(u'\n'); }
};

QAction *action(QWidget *window, const char *name)
{
    QAction *found = window->findChild<QAction *>(QLatin1String(name));
    if (!found)
        qWarning("no action %s in %s", name, qPrintable(window->objectName()));
    return found;
}

bool trigger(QWidget *window, const char *name)
{
    QAction *a = action(window, name);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

bool click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QPushButton *>(QLatin1String(name));
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// Puts the list's cursor on the first row that shows the text in the column (in any
// column when it is -1).
bool pickRow(QWidget *dialog, const QString &text, int onlyColumn = -1)
{
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!model || qobject_cast<QTreeWidget *>(view))
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                if ((onlyColumn < 0 || column == onlyColumn) && model->index(row, column).data().toString().trimmed() == text) {
                    view->setFocus();
                    view->setCurrentIndex(model->index(row, column));
                    return true;
                }
    }
    return false;
}

// A picker answered by the operator: the row chosen, then its select button.
std::function<int(QDialog *)> pick(const QString &text, bool *picked, int onlyColumn = -1)
{
    return [text, picked, onlyColumn](QDialog *dialog) {
        if (!pickRow(dialog, text, onlyColumn))
            return int(QDialog::Rejected);
        // A picker of two steps (application, then its version) selects before it closes.
        if (!click(dialog, "OkBtn") && trigger(dialog, "acSelect"))
            click(dialog, "OkBtn");
        *picked = dialog->result() == QDialog::Accepted;
        return dialog->result();
    };
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (!found.isEmpty())
        return found.first();
    // Inspector captions carry blanks in front of them (room for a flag).
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).trimmed() == text)
            return *it;
    return nullptr;
}

// Types a value into an inspector row as the operator does.
bool typeValue(QTreeWidget *inspector, const QString &caption, const QString &text)
{
    QTreeWidgetItem *row = findItem(inspector, caption);
    if (!row)
        return false;
    inspector->setCurrentItem(row, 1);
    row->setText(1, text);
    return true;
}

// Types into a cell of the array editor's grid and ends the edit with Enter.
bool typeCell(QTableWidget *grid, int row, int column, const QString &text)
{
    if (row >= grid->rowCount() || column >= grid->columnCount())
        return false;
    // An editor left open by the last Enter is closed first.
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible())
            QTest::keyClick(open, Qt::Key_Escape);
    QCoreApplication::processEvents();
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTableWidgetItem *item = grid->item(row, column);
    if (!item)
        return false;
    grid->editItem(item);
    // The editor of this cell: the one that lies over it.
    const QRect cell = grid->visualItemRect(item);
    QLineEdit *editor = nullptr;
    for (QLineEdit *open : grid->viewport()->findChildren<QLineEdit *>())
        if (open->isVisible() && open->geometry().intersects(cell))
            editor = open;
    if (!editor)
        return false;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The closed editor goes now, so that the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return true;
}

int columnOf(QTableWidget *grid, const QString &caption)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text().trimmed() == caption)
            return c;
    return -1;
}

// What the kivagent program of the program folder saved for a terminal: its parameter
// document and its software list.
struct Fetched
{
    QByteArray parameters;
    QByteArray software;
    QString output;
};

Fetched runAgent(const QString &programFolder, const QUrl &url, int terminal, const QString &credential,
                 const QString &appVer = QStringLiteral("1.02"))
{
    QTemporaryDir out;
    QProcess agent;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("KIV_AGENT_KEY"), credential);
    agent.setProcessEnvironment(env);
    agent.start(QDir(programFolder).filePath(s("kivagent")),
                {s("--server"), url.toString(), s("--regid"), QString::number(terminal), s("--app"), s("Касса Меридиан"),
                 s("--appver"), appVer, s("--out"), out.path()});
    Fetched got;
    if (!agent.waitForFinished(60000))
        return got;
    got.output = QString::fromUtf8(agent.readAllStandardOutput() + agent.readAllStandardError());
    for (const QFileInfo &file : QDir(out.path()).entryInfoList({s("task_*.xml")}, QDir::Files)) {
        QFile f(file.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        (bytes.contains("<file_list") ? got.software : got.parameters) = bytes;
    }
    return got;
}

// The host started as the operator starts it, logging in as the road's administrator.
TfmMain *startHost(HostRoad &road, RoadDialogs &dialogs)
{
    dialogs.Forms.insert(s("condlgConnect"), HostRoad::logIn(road.server().adminPassword()));
    return road.start(road.switches());
}

// The load server program of the road's program folder on the road's database, with
// working folders of its own (other tests run the same program at the same time), and a
// credential issued for each terminal of credentials.
class RoadLoadServer
{
public:
    RoadLoadServer(HostRoad &road, QHash<int, QString> &credentials)
    {
        win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, m_registryDir.path());
        kivtest::taskEnvironment(road.server(), road.programFolder());
        LoadServerSettings settings;
        settings.dbUser = road.server().adminUser();
        settings.dbPassword = road.server().adminPassword();
        settings.port = 0;
        settings.workFolder = QDir(m_registryDir.path()).filePath(s("work"));
        settings.write(QDir(m_registryDir.path()).filePath(s("KivLoadServer.secret")));
        {
            const auto admin = road.server().connectAdmin();
            for (auto it = credentials.begin(); it != credentials.end(); ++it)
                it.value() = AgentCredentials::issue(*admin, it.key());
        }
        m_process = std::make_unique<kivtest::LoadServerProcess>(QDir(road.programFolder()).filePath(s("KivLoadServer")),
                                                                 m_registryDir.path());
        m_url = m_process->waitListening();
    }
    ~RoadLoadServer()
    {
        m_process.reset();
        win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString());
    }
    QUrl url() const { return m_url; }

private:
    QTemporaryDir m_registryDir;
    std::unique_ptr<kivtest::LoadServerProcess> m_process;
    QUrl m_url;
};

// A terminal's row of a configuration's terminal list as the operator sees it.
struct TerminalRow
{
    int cacheState = 0;     // drawn as the cache column's picture
    QString lastParameters;
    QString lastSoftware;
    QString lastMode;
};
using TerminalList = QHash<int, TerminalRow>;

// Opens the terminal list of the configuration under the cursor with its command and
// reads it, by terminal.
TerminalList terminalList(QWidget *configurations, RoadDialogs &dialogs)
{
    TerminalList rows;
    dialogs.Forms.insert(s("fTerminalGoupView"), [&](QDialog *dialog) {
        auto *grid = dialog->findChild<QAbstractItemView *>(s("pdbgrSelectItemVal"));
        // The window's query, of the module's own copy of the framework: found by its name.
        auto *query = dynamic_cast<db::DataSet *>(dialog->findChild<QObject *>(s("qTerminals")));
        if (!grid || !query)
            return int(QDialog::Rejected);
        QAbstractItemModel *model = grid->model();
        auto column = [&](const QString &caption) {
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString().trimmed() == caption)
                    return c;
            return -1;
        };
        const int parameters = column(s("Последняя загрузка параметров"));
        const int software = column(s("Последняя загрузка ПО"));
        const int mode = column(s("Режим последней загрузки"));
        if (parameters < 0 || software < 0 || mode < 0)
            return int(QDialog::Rejected);
        for (int row = 0; row < model->rowCount(); ++row) {
            query->setRecNo(row + 1);
            TerminalRow &shown = rows[model->index(row, 0).data().toInt()];
            shown.cacheState = query->value(s("CACHESTATE")).toInt();
            shown.lastParameters = model->index(row, parameters).data().toString().trimmed();
            shown.lastSoftware = model->index(row, software).data().toString().trimmed();
            shown.lastMode = model->index(row, mode).data().toString().trimmed();
        }
        return int(QDialog::Rejected);
    });
    trigger(configurations, "acViewTerminalGroup");
    dialogs.Forms.remove(s("fTerminalGoupView"));
    return rows;
}

// The demo terminals the road adds, free of any configuration: 1 (KIV-T7 on LINUX-ARM,
// little-endian) as a row of the terminal-group array, 3 (KIV-T8, BIG-ENDIAN) chosen in
// the terminal list of a row first added for terminal 2.
struct Terminal
{
    int id;
    const char *byteOrder;
    const char *platform;
    const char *model;
    const char *header; // its receipt header, typed in the array editor
};
const Terminal s_terminals[] = {
    {1, "Little_Endian", "value=2,ident=LINUX-ARM", "value=7,ident=KIV-T7", "Первая касса"},
    {3, "Big_Endian", "value=4,ident=BIG-ENDIAN", "value=8,ident=KIV-T8", "Касса у окна"},
};
constexpr int s_placeholder = 2;

} // namespace

class tst_ConfigurationRoad : public QObject
{
    Q_OBJECT
private slots:
    void importToAgent_data() { kivtest::addEngineRows(); }
    void importToAgent();
    void hostSeesWhatTheAgentsStore_data() { kivtest::addEngineRows(); }
    void hostSeesWhatTheAgentsStore();
};

void tst_ConfigurationRoad::importToAgent()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    RoadDialogs dialogs;
    TfmMain *main = startHost(road, dialogs);
    QVERIFY2(main, qPrintable(dialogs.report()));
    const QString demo = QDir(road.programFolder()).filePath(s("Demo"));

    // The import window: the parameter file, then the software file, each saved.
    QWidget *imports = road.openService(s("fmViewImportXML"));
    QVERIFY2(imports, qPrintable(dialogs.report()));
    dialogs.Forms.insert(s("fmImportXML"), [&](QDialog *dialog) {
        trigger(dialog, "acSave");
        return int(QDialog::Accepted);
    });
    dialogs.Files << QDir(demo).filePath(s("param_meridian_102.xml"));
    QVERIFY(trigger(imports, "acLoadParam"));
    const QString version = s("SELECT v.APPLICATIONVERSIONID FROM &schema.APPLICATIONVERSION v JOIN &schema.APPLICATION a "
                              "ON a.APPID = v.APPID WHERE a.APPNAME = 'Касса Меридиан' AND v.APPVERSION = '1.02'");
    QVERIFY2(road.committedValue(version).isValid(), qPrintable(dialogs.report()));
    dialogs.Files << QDir(demo).filePath(s("soft/soft_meridian_102.xml"));
    QVERIFY(trigger(imports, "acLoadPO"));
    const QString build = s("SELECT APPBUILDNAME FROM &schema.APPBUILD WHERE BUILDCONFIGID = 5002");
    QVERIFY2(road.committedValue(build).isValid(), qPrintable(dialogs.report()));
    const QString buildName = road.committedValue(build).toString();
    imports->close();

    // A template of the new version.
    QWidget *templates = road.openService(s("fmTemplate"));
    QVERIFY2(templates, qPrintable(dialogs.report()));
    bool pickedApp = false, pickedVersion = false, pickedTemplate = false, pickedBuild = false;
    dialogs.Forms.insert(s("fmSelectApp"), pick(s("Касса Меридиан"), &pickedApp));
    dialogs.Forms.insert(s("fmSelectAppVer"), pick(s("1.02"), &pickedVersion));
    dialogs.Forms.insert(s("fmTemplateEdit"), [&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(s("edTemplateName"))->setText(s("Меридиан 1.02"));
        trigger(dialog, "acSelectApp");
        click(dialog, "OkBtn");
        return dialog->result();
    });
    QVERIFY(trigger(templates, "acInsert"));
    QVERIFY2(pickedApp && pickedVersion, qPrintable(dialogs.report()));
    const QVariant templateId = road.committedValue(s("SELECT TEMPLATECONFIGID FROM &schema.TEMPLATECONFIG "
                                                      "WHERE TEMPLATECONFIGNAME = 'Меридиан 1.02'"));
    QVERIFY2(templateId.isValid(), qPrintable(dialogs.report()));
    templates->close();

    // A configuration of the template with the version's release, loading both.
    QWidget *configurations = road.openService(s("fmConfiguration"));
    QVERIFY2(configurations, qPrintable(dialogs.report()));
    dialogs.Forms.insert(s("fmSelectTemplate"), pick(s("Меридиан 1.02"), &pickedTemplate));
    dialogs.Forms.insert(s("fmSelectBuild"), pick(buildName, &pickedBuild));
    dialogs.Forms.insert(s("fmConfigEdit"), [&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(s("reDesc"))->setText(s("Кассы 1.02"));
        trigger(dialog, "acSelectTemplate");
        trigger(dialog, "acSelectBuild");
        click(dialog, "OkBtn");
        return dialog->result();
    });
    QVERIFY(trigger(configurations, "acInsert"));
    QVERIFY2(pickedTemplate && pickedBuild, qPrintable(dialogs.report()));
    const QVariant config = road.committedValue(s("SELECT TERMINALCONFIGID FROM &schema.TERMINALCONFIG "
                                                  "WHERE TEMPLATECONFIGID = :T"),
                                                {{s("T"), templateId}});
    QVERIFY2(config.isValid(), qPrintable(dialogs.report()));
    QVERIFY(pickRow(configurations, config.toString()));
    dialogs.Forms.insert(s("fmConfigEdit"), [&](QDialog *dialog) {
        auto *mode = dialog->findChild<QComboBox *>(s("cbLoadMode"));
        mode->setCurrentIndex(3);
        click(dialog, "OkBtn");
        return dialog->result();
    });
    QVERIFY(trigger(configurations, "acUpdate"));
    QCOMPARE(road.committedValue(s("SELECT LOADMODE FROM &schema.TERMINALCONFIG WHERE TERMINALCONFIGID = :C"),
                                 {{s("C"), config}}).toInt(), 3);

    // The body: two terminals in the terminal-group array, each with its receipt header,
    // and the server's address.
    bool pickedFirst = false, pickedSecond = false, arrayEdited = false;
    int picks = 0;
    dialogs.Forms.insert(s("fmSelectTerminal"), [&](QDialog *dialog) {
        // The first row's terminal, then a placeholder row's, then the second terminal
        // chosen in that row's terminal list.
        const int terminal = ++picks == 1 ? s_terminals[0].id : picks == 2 ? s_placeholder : s_terminals[1].id;
        bool *picked = picks == 1 ? &pickedFirst : &pickedSecond;
        return pick(QString::number(terminal), picked, 0)(dialog);
    });
    dialogs.Forms.insert(s("fmArray"), [&](QDialog *dialog) {
        auto *grid = dialog->findChild<QTableWidget *>();
        trigger(dialog, "acIns");
        trigger(dialog, "acIns");
        const int terminalColumn = columnOf(grid, s("Терминал"));
        const int headerColumn = columnOf(grid, s("Заголовок чека"));
        if (grid->rowCount() != 2 || terminalColumn < 0 || headerColumn < 0)
            return int(QDialog::Rejected);
        // The second row's terminal list: the edit button of its terminal cell.
        const QRect cell = grid->visualItemRect(grid->item(1, terminalColumn));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        arrayEdited = typeCell(grid, 0, headerColumn, QString::fromUtf8(s_terminals[0].header))
                      && typeCell(grid, 1, headerColumn, QString::fromUtf8(s_terminals[1].header));
        click(dialog, "OkBtn");
        return dialog->result();
    });
    const auto editBody = [&](const QString &address, bool withArray) {
        return [&, address, withArray](QDialog *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>(s("tvTree"));
            auto *inspector = dialog->findChild<QTreeWidget *>(s("dxinspArea"));
            if (withArray) {
                tree->setCurrentItem(findItem(tree, s("Группы")));
                QTreeWidgetItem *row = findItem(inspector, s("Группы терминалов"));
                if (row)
                    emit inspector->itemDoubleClicked(row, 1);
            }
            tree->setCurrentItem(findItem(tree, s("Связь")));
            typeValue(inspector, s("Адрес сервера"), address);
            tree->setFocus();
            click(dialog, "OkBtn");
            return int(QDialog::Accepted);
        };
    };
    dialogs.Forms.insert(s("fmConfigBodyEdit"), editBody(s("10.1.2.3"), true));
    QVERIFY(trigger(configurations, "acEditBody"));
    QVERIFY2(pickedFirst && pickedSecond && arrayEdited, qPrintable(dialogs.report()));
    QCOMPARE(road.committedValue(s("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C "
                                   "AND TERMINALID IN (1, 3)"),
                                 {{s("C"), config}}).toInt(),
             2);

    // Cached, then the address changed once more: the cached documents are outdated.
    QVERIFY(trigger(configurations, "acGroupCacheAdd"));
    QCOMPARE(road.committedValue(s("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C "
                                   "AND CACHESTATE = 1"),
                                 {{s("C"), config}}).toInt(),
             2);
    dialogs.Forms.insert(s("fmConfigBodyEdit"), editBody(s("10.9.8.7"), false));
    QVERIFY(trigger(configurations, "acEditBody"));

    // The demo's configuration: its terminal-group array shows a row per terminal it holds
    // and takes the terminal left free above as a new row.
    QVERIFY(pickRow(configurations, s("100")));
    bool pickedDemo = false;
    QStringList demoTerminals;
    dialogs.Forms.insert(s("fmSelectTerminal"), pick(QString::number(s_placeholder), &pickedDemo, 0));
    dialogs.Forms.insert(s("fmArray"), [&](QDialog *dialog) {
        auto *grid = dialog->findChild<QTableWidget *>();
        const int terminalColumn = columnOf(grid, s("Терминал"));
        for (int row = 0; terminalColumn >= 0 && row < grid->rowCount(); ++row)
            demoTerminals << grid->item(row, terminalColumn)->text().trimmed();
        trigger(dialog, "acIns");
        click(dialog, "OkBtn");
        return dialog->result();
    });
    dialogs.Forms.insert(s("fmConfigBodyEdit"), [&](QDialog *dialog) {
        auto *tree = dialog->findChild<QTreeWidget *>(s("tvTree"));
        auto *inspector = dialog->findChild<QTreeWidget *>(s("dxinspArea"));
        tree->setCurrentItem(findItem(tree, s("Связь")));
        if (QTreeWidgetItem *row = findItem(inspector, s("Группы терминалов")))
            emit inspector->itemDoubleClicked(row, 1);
        tree->setFocus();
        click(dialog, "OkBtn");
        return int(QDialog::Accepted);
    });
    QVERIFY(trigger(configurations, "acEditBody"));
    QCOMPARE(demoTerminals, (QStringList{s("10001"), s("10002")}));
    QVERIFY2(pickedDemo, qPrintable(dialogs.report()));
    QCOMPARE(road.committedValue(s("SELECT COUNT(*) FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = 100 "
                                   "AND TERMINALID IN (10001, 10002, :T)"),
                                 {{s("T"), s_placeholder}}).toInt(),
             3);
    QCOMPARE(road.committedValue(s("SELECT COUNT(*) FROM &schema.CONFIGARRAYROW WHERE TERMINALCONFIGID = 100 "
                                   "AND ARRAYPARAMID = 961 AND CELLVALUE = :T"),
                                 {{s("T"), QString::number(s_placeholder)}}).toInt(),
             1);
    configurations->close();
    road.close();
    QVERIFY2(dialogs.Unanswered.isEmpty(), qPrintable(dialogs.report()));

    // Each terminal's agent, with a credential of its own, from the load server.
    QHash<int, QString> credentials;
    for (const Terminal &t : s_terminals)
        credentials.insert(t.id, QString());
    RoadLoadServer server(road, credentials);
    const QUrl url = server.url();
    QVERIFY(url.isValid());
    for (const Terminal &t : s_terminals) {
        const Terminal &other = &t == &s_terminals[0] ? s_terminals[1] : s_terminals[0];
        const Fetched got = runAgent(road.programFolder(), url, t.id, credentials.value(t.id));
        const kivtest::AgentDocument doc(got.parameters);
        const kivtest::AgentDocument list(got.software);
        QVERIFY2(doc.isValid() && list.isValid(), qPrintable(got.output));
        QCOMPARE(doc.attributes("platform"), s("byte_ordering=%1").arg(QLatin1String(t.byteOrder)));
        QVERIFY2(list.attributes("file_list").endsWith(s(",terminal=%1").arg(t.id)), qPrintable(list.attributes("file_list")));
        QCOMPARE(list.attributes("platform"), QLatin1String(t.platform));
        QCOMPARE(list.attributes("model"), QLatin1String(t.model));
        const QStringList values = doc.parameters();
        QVERIFY2(values.contains(s("102:10.9.8.7")), qPrintable(values.join(u' ')));
        // The terminal-group array's row of this terminal only: its terminal (element 4)
        // and its receipt header (element 2).
        const QString joined = values.join(u' ');
        QVERIFY2(values.contains(s("4:%1").arg(t.id)) && !values.contains(s("4:%1").arg(other.id)), qPrintable(joined));
        QVERIFY2(values.contains(s("2:") + QString::fromUtf8(t.header)), qPrintable(joined));
        QVERIFY2(!joined.contains(QString::fromUtf8(other.header)), qPrintable(joined));
    }
}

// The host on the demo database and the load server with a terminal's agent beside it,
// as they work together: what the agent's cycle stores (the terminal's cached document,
// its last loads) the operator's refresh shows, and the operator's next change is made at
// once, with no "database is locked" from a view the host held since its login.
void tst_ConfigurationRoad::hostSeesWhatTheAgentsStore()
{
    QFETCH(QString, engine);
    HostRoad road(engine);
    KIV_REQUIRE_ROAD(road);
    RoadDialogs dialogs;
    TfmMain *main = startHost(road, dialogs);
    QVERIFY2(main, qPrintable(dialogs.report()));
    QWidget *configurations = road.openService(s("fmConfiguration"));
    QVERIFY2(configurations, qPrintable(dialogs.report()));
    // The services met on the way there were closed unanswered; this road starts here.
    dialogs.Unanswered.clear();
    constexpr int config = 100;
    constexpr int loaded = 10001;
    constexpr int idle = 10002;
    QVERIFY(pickRow(configurations, QString::number(config)));
    const TerminalList before = terminalList(configurations, dialogs);
    QCOMPARE(before.size(), 2);
    QCOMPARE(before.value(loaded).cacheState, 3);
    QCOMPARE(before.value(loaded).lastParameters, QString());

    // The terminal's agent loads its parameters and software.
    QHash<int, QString> credentials{{loaded, QString()}};
    {
        RoadLoadServer server(road, credentials);
        QVERIFY(server.url().isValid());
        const Fetched got = runAgent(road.programFolder(), server.url(), loaded, credentials.value(loaded), s("1.01"));
        QVERIFY2(kivtest::AgentDocument(got.parameters).isValid() && kivtest::AgentDocument(got.software).isValid(),
                 qPrintable(got.output));
    }
    QCOMPARE(road.committedValue(s("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"),
                                 {{s("C"), config}, {s("T"), loaded}}).toInt(),
             1);

    // The operator refreshes the list and looks at the terminals again.
    QVERIFY(trigger(configurations, "pRefresh"));
    QVERIFY(pickRow(configurations, QString::number(config)));
    const TerminalList after = terminalList(configurations, dialogs);
    QCOMPARE(after.value(loaded).cacheState, 1);
    QVERIFY(!after.value(loaded).lastParameters.isEmpty());
    QVERIFY(!after.value(loaded).lastSoftware.isEmpty());
    QCOMPARE(after.value(loaded).lastMode, s("Параметры+ПО"));
    QCOMPARE(after.value(idle).cacheState, before.value(idle).cacheState);
    QCOMPARE(after.value(idle).lastParameters, QString());
    if (engine == s("sqlite")) {
        // Nothing of the host holds the database as it was at some moment: the whole log
        // can be written into the database and emptied.
        QSqlDatabase file = QSqlDatabase::addDatabase(s("QSQLITE"), s("checkpoint"));
        file.setDatabaseName(QDir(road.server().server()).filePath(road.server().schema() + s(".db")));
        QVERIFY(file.open());
        {
            QSqlQuery checkpoint(file);
            QVERIFY(checkpoint.exec(s("PRAGMA wal_checkpoint(TRUNCATE)")) && checkpoint.next());
            QCOMPARE(checkpoint.value(0).toInt(), 0); // not busy
        }
        file.close();
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(s("checkpoint"));
    }

    // The operator's next change: the group's cache run stores the other terminal's
    // document at once, and the terminal whose document is current counts as cached.
    dialogs.Messages.clear();
    QVERIFY(trigger(configurations, "acGroupCacheAdd"));
    QCOMPARE(dialogs.Messages, QStringList{s("Кэширование: Кэширование группы терминалов прошло успешно")});
    QCOMPARE(road.committedValue(s("SELECT CACHESTATE FROM &schema.TERMINALGROUP WHERE TERMINALCONFIGID = :C AND TERMINALID = :T"),
                                 {{s("C"), config}, {s("T"), idle}}).toInt(),
             1);
    configurations->close();
    road.close();
    QVERIFY2(dialogs.Unanswered.isEmpty(), qPrintable(dialogs.report()));
}

QTEST_MAIN(tst_ConfigurationRoad)
#include "tst_configurationroad.moc"

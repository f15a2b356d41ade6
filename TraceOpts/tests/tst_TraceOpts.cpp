#include "inifile.h"
#include "moduleloader.h"
#include "package.h"
#include "packageregistry.h"
#include "query.h"
#include "routinecall.h"
#include "storedproc.h"
#include "scripteddialogs.h"
#include "session.h"
#include "systemfolders.h"
#include "testserver.h"
#include "uFrmCnfTraceOpts.h"
#include "uFrmGridSettings.h"
#include "uFrmODACSettings.h"
#include "uFrmTraceOpts.h"
#include "uSettingsFile.h"
#include "uTraceOptsMessages.h"
#include "uTraceOptsModule.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

// A query placed on a form, as the system's forms hold them.
class TestQuery : public QObject, public db::Query
{
    Q_OBJECT
public:
    TestQuery(QObject *owner, const QString &name, db::Session *session)
        : QObject(owner), db::Query(session)
    {
        setObjectName(name);
        setName(name);
    }
};

// A throw-away server with a session, a monitor window and a query named Q on it; the
// window is made by start(), after the test has written its settings.
struct TracedQuery
{
    explicit TracedQuery(const QString &engine) : server(engine) {}
    void start(const QString &sql)
    {
        session = server.connectAdmin();
        window = std::make_unique<TFrmTraceOpts>();
        query = std::make_unique<TestQuery>(nullptr, QStringLiteral("Q"), session.get());
        query->setSql(sql);
    }

    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    std::unique_ptr<TFrmTraceOpts> window;
    std::unique_ptr<TestQuery> query;
};

// A routine that returns rows through a cursor, and one that returns none.
class TracePack : public db::Package
{
public:
    TracePack() : db::Package("tst_trace")
    {
        addFunction("ROWS", db::FieldType::Cursor, {{"P_N", db::FieldType::Integer}}, [](db::RoutineCall &c) {
            c.setCursor("RESULT", "SELECT :N AS N", {{"N", c.arg("P_N")}});
        });
        addProcedure("NOTHING", {{"P_N", db::FieldType::Integer}}, [](db::RoutineCall &) {});
    }
};

class tst_TraceOpts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    void setting(const QString &key, const QString &value)
    {
        rtl::IniFile(TraceSettings::FileName()).writeString(QStringLiteral("TRACEOPTS_SETTINGS"), key, value);
    }
    QString stored(const QString &key) const
    {
        return rtl::IniFile(TraceSettings::FileName()).readString(QStringLiteral("TRACEOPTS_SETTINGS"), key, QStringLiteral("<none>"));
    }
    void enableTracing(const QString &flags)
    {
        setting(QStringLiteral("CAN"), QStringLiteral("1"));
        setting(QStringLiteral("ENABLE"), QStringLiteral("1"));
        setting(QStringLiteral("TraceFlg"), flags);
    }
    // Tracing of the lists' queries, the walk over their rows pausing Pause milliseconds.
    void traceLists(const QString &pause)
    {
        enableTracing(QStringLiteral("1"));
        setting(QStringLiteral("TpLst"), QStringLiteral("1"));
        setting(QStringLiteral("TmOutALst"), pause);
    }

    // Opens the traced query; its window shows the copy's rows and check runs on it.
    static void showRows(TestQuery &q, const std::function<void(TFrmTraceOpts *)> &check)
    {
        win::ScriptedDialogs dialogs;
        dialogs.runDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFrmTraceOpts *>(d);
            w->show();
            w->actOpenWorkDS->trigger();
            check(w);
            w->hide();
            return int(QDialog::Accepted);
        });
        q.open();
        QCOMPARE(dialogs.remaining(), 0);
    }
    // Rows x = 1..n with the given columns.
    static QString countTo(int n, const QString &columns = QStringLiteral("x AS A, 'x' AS B"))
    {
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT %2 FROM c")
            .arg(n)
            .arg(columns);
    }

private slots:
    void initTestCase()
    {
        if (!db::PackageRegistry::instance().contains("TST_TRACE"))
            db::PackageRegistry::instance().add(std::make_unique<TracePack>());
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        win::setProgramFolder(m_dir->path());
        TraceSettings::EnsureFile();
    }
    void cleanup()
    {
        delete TraceOptsModule::MonitorWindow(false);
        win::setProgramFolder(QString());
        m_dir.reset();
    }

    void newSettingsFileForbidsTracing()
    {
        QCOMPARE(stored(QStringLiteral("CAN")), QStringLiteral("0"));
        setting(QStringLiteral("ENABLE"), QStringLiteral("1"));
        setting(QStringLiteral("BfrRep"), QStringLiteral("1"));
        QVERIFY(!TraceSettings::IsTraceEnable());
        QVERIFY(!TraceSettings::IsBeforeReport());
        setting(QStringLiteral("CAN"), QStringLiteral("1"));
        QVERIFY(TraceSettings::IsTraceEnable());
        QVERIFY(TraceSettings::IsBeforeReport());
    }

    void traceFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("bad entries skipped, order and repeats") << "3,1,x,20,1" << "1,3";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("kinds above 10 are read but not written") << "15,0" << "0";
    }
    void traceFlags()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        setting(QStringLiteral("TraceFlg"), text);
        TraceSettings::WriteTraceFlags(TraceSettings::ReadTraceFlags());
        QCOMPARE(stored(QStringLiteral("TraceFlg")), written);
    }

    void gridSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("stepRule");
        QTest::addColumn<int>("recCntFix");
        QTest::newRow("TpLst 256") << "TpLst" << "256" << 0 << 25;
        QTest::newRow("TpLst 257") << "TpLst" << "257" << 1 << 25;
        QTest::newRow("TpLst 2") << "TpLst" << "2" << 0 << 25;
        QTest::newRow("RecCntFix low 16 bits") << "RecCntFix" << "65636" << 0 << 100;
        QTest::newRow("RecCntFix above 10000") << "RecCntFix" << "20000" << 0 << 10000;
        QTest::newRow("RecCntFix -1") << "RecCntFix" << "-1" << 0 << 10000;
    }
    void gridSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, stepRule);
        QFETCH(int, recCntFix);
        setting(key, value);
        const TraceSettings::GridSettings g = TraceSettings::ReadGridSettings();
        QCOMPARE(g.StepRule, stepRule);
        QCOMPARE(g.RecCntFix, recCntFix);
        QCOMPARE(TraceSettings::FixedBlock(g), 200);
    }

    void shortCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ctrlAltD");
        QTest::newRow("default") << "" << true;
        QTest::newRow("other") << "Ctrl+F12" << false;
        QTest::newRow("unparsable") << "Ctrl+Nonsense" << false;
    }
    void shortCut()
    {
        QFETCH(QString, text);
        QFETCH(bool, ctrlAltD);
        if (!text.isEmpty())
            setting(QStringLiteral("ShortCut"), text);
        TTraceOptsShortCut hook(this);
        QCOMPARE(hook.Matches(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier), ctrlAltD);
        QVERIFY(!hook.Matches(Qt::Key_D, Qt::ControlModifier));
    }

    void shortCutWithoutTheLibraryDoesNothing()
    {
        win::ScriptedDialogs dialogs; // any dialog fails the test
        CallCnfDebugOptions();
        QVERIFY(!LoadTraceOptsLib());
    }

    void optionsWithoutCan()
    {
        setting(QStringLiteral("ENABLE"), QStringLiteral("1"));
        win::ScriptedDialogs dialogs;
        int value = 7;
        TraceOptsModule::Initialize(nullptr);
        QVERIFY(!TraceOptsModule::CnfDebugOptions(&value));
        QCOMPARE(value, 7);
        QVERIFY(!TraceOptsModule::MonitorWindow(false));
    }

    void optionsDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("cancelReport");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("enable");
        QTest::newRow("OK with the report cancelled") << true << true << false << true << 2 << "<none>";
        QTest::newRow("OK with nothing changed") << true << false << false << false << 0 << "<none>";
        QTest::newRow("OK switching tracing on") << true << false << true << true << 0 << "1";
        QTest::newRow("Cancel") << false << true << true << false << 0 << "<none>";
    }
    void optionsDialog()
    {
        QFETCH(bool, accept);
        QFETCH(bool, cancelReport);
        QFETCH(bool, debug);
        QFETCH(bool, result);
        QFETCH(int, value);
        QFETCH(QString, enable);
        setting(QStringLiteral("CAN"), QStringLiteral("1"));
        win::ScriptedDialogs dialogs;
        dialogs.runDialog([&](QDialog *d) {
            auto *form = qobject_cast<TFrmCnfTraceOpts *>(d);
            if (!form)
                return int(QDialog::Rejected);
            if (form->windowTitle() != QStringLiteral("Debugger (Ctrl+Alt+D)"))
                qWarning() << "caption" << form->windowTitle();
            form->chkCancelRep->setChecked(cancelReport);
            form->chkDebug->setChecked(debug);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        int v = 7;
        QCOMPARE(TraceOptsModule::CnfDebugOptions(&v), result);
        QCOMPARE(v, value);
        QCOMPARE(stored(QStringLiteral("ENABLE")), enable);
        QCOMPARE(TraceOptsModule::MonitorWindow(false) != nullptr, enable == QLatin1String("1"));
    }

    // The options dialog as the operator opens it (the library's own dialog service): as
    // wide as its title on a window manager's bar, the title in a bold face beside the
    // window's icon and three buttons.
    void optionsDialogShowsItsTitleWhole()
    {
        setting(QStringLiteral("CAN"), QStringLiteral("1"));
        QString title;
        int shown = 0;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            title = dialog->windowTitle();
            shown = dialog->frameGeometry().width();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        int v = 0;
        QVERIFY(!TraceOptsModule::CnfDebugOptions(&v));
        QCOMPARE(title, QStringLiteral("Debugger (Ctrl+Alt+D)"));
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 100;
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 of %2 pixels").arg(shown).arg(needed)));
    }

    void optionsDialogWithoutResultHidesCancelReport()
    {
        TFrmCnfTraceOpts dialog(nullptr, nullptr, nullptr);
        QVERIFY(dialog.grbxExtResult->isHidden());
        QVERIFY(!dialog.chkDebug->isEnabled()); // CAN is off
    }

    void traceFlagsDialog_data()
    {
        QTest::addColumn<int>("tick");     // -1: change nothing
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("confirmed unchanged") << -1 << false << "3,1,x,20,1";
        QTest::newRow("Fetch added") << 2 << true << "1,2,3";
    }
    void traceFlagsDialog()
    {
        QFETCH(int, tick);
        QFETCH(bool, changed);
        QFETCH(QString, stored);
        setting(QStringLiteral("TraceFlg"), QStringLiteral("3,1,x,20,1"));
        win::ScriptedDialogs dialogs;
        dialogs.runDialog([&](QDialog *d) {
            auto *form = qobject_cast<TFrmODACSettings *>(d);
            if (form && tick >= 0)
                form->chklstTraceFlags->item(tick)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        });
        QCOMPARE(EditTraceFlags(), changed);
        QCOMPARE(this->stored(QStringLiteral("TraceFlg")), stored);
    }

    void monitorShowsTracedCalls_data() { kivtest::addEngineRows(); }
    void monitorShowsTracedCalls()
    {
        QFETCH(QString, engine);
        kivtest::TestServer server(engine);
        KIV_REQUIRE_SERVER(server);
        auto session = server.connectAdmin();
        enableTracing(QStringLiteral("1"));
        TFrmTraceOpts window;
        QObject form;
        form.setObjectName(QStringLiteral("F1"));
        TestQuery q1(&form, QStringLiteral("Q1"), session.get());
        q1.setSql(QStringLiteral("SELECT 1 AS A"));
        TestQuery q2(nullptr, QStringLiteral("Q2"), session.get());
        q2.setSql(QStringLiteral("SELECT 2 AS B"));

        win::ScriptedDialogs dialogs;
        QStringList shown;
        dialogs.runDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFrmTraceOpts *>(d);
            shown << w->windowTitle() << w->pnlTxt->text() << w->memInfo1->toPlainText();
            if (!w->actOpenWorkDS->isEnabled())
                shown << QStringLiteral("no result");
            // A call made while this one is shown opens a nested window.
            q2.open();
            return int(QDialog::Accepted);
        });
        dialogs.runDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFrmTraceOpts *>(d);
            shown << w->windowTitle();
            w->actOpenWorkDS->trigger();
            shown << w->DBGRD->model()->index(0, 1).data().toString();
            return int(QDialog::Accepted);
        });
        q1.open();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(shown.value(0), QStringLiteral("ODAC Debug: (TestQuery) F1.Q1"));
        QCOMPARE(shown.value(1), QStringLiteral("  Перед исполнением [Execute]"));
        QVERIFY(shown.value(2).contains(QStringLiteral("SELECT 1")));
        QCOMPARE(shown.value(3), QStringLiteral("[2] ODAC Debug: (TestQuery) nil.Q2"));
        QCOMPARE(shown.value(4), QStringLiteral("2"));
        QCOMPARE(q1.value(QStringLiteral("A")).toInt(), 1);
        QCOMPARE(q2.value(QStringLiteral("B")).toInt(), 2);
        QVERIFY(window.IsMonitorActive());
    }

    void monitorIgnoresUntracedKindsAndStopsWhenSwitchedOff_data() { kivtest::addEngineRows(); }
    void monitorIgnoresUntracedKindsAndStopsWhenSwitchedOff()
    {
        QFETCH(QString, engine);
        enableTracing(QStringLiteral("0"));
        TracedQuery t(engine);
        KIV_REQUIRE_SERVER(t.server);
        t.start(QStringLiteral("SELECT 1 AS A"));
        TFrmTraceOpts &window = *t.window;
        TestQuery &q = *t.query;
        win::ScriptedDialogs dialogs; // no window may open
        q.open();
        q.close();
        // Unticking the switch writes ENABLE off: nothing is traced afterwards.
        setting(QStringLiteral("TraceFlg"), QStringLiteral("1"));
        window.ReloadTraceFlags();
        window.chkDebugOn->setChecked(false);
        QCOMPARE(stored(QStringLiteral("ENABLE")), QStringLiteral("0"));
        window.ApplyTraceEnable();
        QVERIFY(!window.IsMonitorActive());
        q.open();
        QCOMPARE(dialogs.remaining(), 0);
    }

    void resultPaging_data() { kivtest::addEngineRows(); }
    void resultPaging()
    {
        QFETCH(QString, engine);
        traceLists(QStringLiteral("500"));
        TracedQuery t(engine);
        KIV_REQUIRE_SERVER(t.server);
        t.start(countTo(1000));
        TFrmTraceOpts &window = *t.window;
        TestQuery &q = *t.query;
        struct Seen
        {
            int step = 0;
            QString nextHint, repeatHint, count;
            bool walked = false, endReached = false, prior = false, next = true;
            int recNo = 0;
        } seen;
        showRows(q, [&](TFrmTraceOpts *w) {
            seen.step = w->spnedtRecCountOfFixed->value();
            seen.nextHint = w->actNextPage->toolTip();
            seen.repeatHint = w->actCreateThreadFetch->toolTip();
            // The walk itself runs without a pause.
            setting(QStringLiteral("TmOutALst"), QStringLiteral("0"));
            w->ApplyGridSettings();
            w->actCreateThreadFetchExecute();
            seen.walked = QTest::qWaitFor([w] { return !w->IsFetching(); }, 60000);
            seen.endReached = w->EndReached();
            seen.count = w->StatusPanels[1]->text();
            w->actListUpdate();
            seen.prior = w->actPriorPage->isEnabled();
            seen.next = w->actNextPage->isEnabled();
            seen.recNo = w->WorkDS()->recNo();
        });
        QCOMPARE(seen.step, 200);
        QCOMPARE(seen.nextHint, QStringLiteral("Перейти: +200 зп."));
        QCOMPARE(seen.repeatHint, QStringLiteral("Перейти: +200*n зп.\nделать паузу: 500 млсек."));
        QVERIFY(seen.walked);
        QVERIFY(seen.endReached);
        QCOMPARE(seen.count, QStringLiteral(" Кол-во записей: 1000"));
        QVERIFY(seen.prior);
        QVERIFY(!seen.next);
        QCOMPARE(seen.recNo, 1000);
        QVERIFY(!window.WorkDS()); // the copy goes with the closed statement
    }

    void fixedWidthsAndStoppingTheWalk_data() { kivtest::addEngineRows(); }
    void fixedWidthsAndStoppingTheWalk()
    {
        QFETCH(QString, engine);
        traceLists(QStringLiteral("3000"));
        TracedQuery t(engine);
        KIV_REQUIRE_SERVER(t.server);
        t.start(countTo(300));
        TFrmTraceOpts &window = *t.window;
        TestQuery &q = *t.query;
        struct Seen
        {
            QList<int> widths;
            int numberWidth = 0;
            QString hint;
            bool walking = false, stopped = false;
        } seen;
        showRows(q, [&](TFrmTraceOpts *w) {
            const int numberWidth = w->DBGRD->columnWidth(0);
            w->menuitemGrdResultAlignClick(w->FixedWidths[1]);
            seen.widths = {w->DBGRD->columnWidth(1), w->DBGRD->columnWidth(2)};
            seen.numberWidth = w->DBGRD->columnWidth(0) - numberWidth;
            seen.hint = w->actGrdResultAlign->toolTip();
            // A step of one with a long pause: stopping ends the walk at once.
            w->spnedtRecCountOfFixed->setValue(1);
            w->actCreateThreadFetchExecute();
            QTest::qWait(50);
            seen.walking = w->IsFetching();
            w->actCancelThreadFetchExecute();
            seen.stopped = !w->IsFetching() && w->StopFetch();
        });
        QCOMPARE(seen.widths, QList<int>({60, 60}));
        QCOMPARE(seen.numberWidth, 0);
        QCOMPARE(seen.hint, QStringLiteral("Выровнять: 60"));
        QVERIFY(seen.walking);
        QVERIFY(seen.stopped);
    }

    void numberColumnShowsTheLargestNumber_data() { kivtest::addEngineRows(); }
    // The record numbers' column shows every number whole: as the walk brings the rows up
    // to 500, and after the operator's "align the columns" button.
    void numberColumnShowsTheLargestNumber()
    {
        QFETCH(QString, engine);
        traceLists(QStringLiteral("0"));
        TracedQuery t(engine);
        KIV_REQUIRE_SERVER(t.server);
        t.start(countTo(500));
        struct Seen
        {
            int afterWalk = 0, afterAlign = 0, needed = 0;
            bool walked = false;
        } seen;
        showRows(*t.query, [&](TFrmTraceOpts *w) {
            w->actCreateThreadFetchExecute();
            seen.walked = QTest::qWaitFor([w] { return !w->IsFetching(); }, 60000);
            QAbstractItemModel *rows = w->DBGRD->model();
            seen.needed = w->DBGRD->sizeHintForIndex(rows->index(rows->rowCount() - 1, 0)).width();
            seen.afterWalk = w->DBGRD->columnWidth(0);
            w->DBGRD->setColumnWidth(0, 20);
            QTest::mouseClick(w->tlbtnClmnAlign, Qt::LeftButton);
            seen.afterAlign = w->DBGRD->columnWidth(0);
        });
        QVERIFY(seen.walked);
        QVERIFY(seen.needed > 20);
        QVERIFY2(seen.afterWalk >= seen.needed, qPrintable(QStringLiteral("%1 of %2").arg(seen.afterWalk).arg(seen.needed)));
        QVERIFY2(seen.afterAlign >= seen.needed, qPrintable(QStringLiteral("%1 of %2").arg(seen.afterAlign).arg(seen.needed)));
    }

    void gridKeysAndNulls_data() { kivtest::addEngineRows(); }
    void gridKeysAndNulls()
    {
        QFETCH(QString, engine);
        enableTracing(QStringLiteral("1"));
        TracedQuery t(engine);
        KIV_REQUIRE_SERVER(t.server);
        t.start(countTo(50, QStringLiteral("x AS A, CASE WHEN x = 2 THEN NULL ELSE 'v' END AS B")));
        TFrmTraceOpts &window = *t.window;
        TestQuery &q = *t.query;
        struct Seen
        {
            QString nullText;
            QColor nullColour;
            int homeRecNo = 0, homeColumn = 0, leftColumn = -1, wheelRecNo = 0, bottomRecNo = 0, bottomRows = 0;
        } seen;
        showRows(q, [&](TFrmTraceOpts *w) {
            const QModelIndex nullCell = w->DBGRD->model()->index(1, 2);
            seen.nullText = nullCell.data().toString();
            seen.nullColour = nullCell.data(Qt::ForegroundRole).value<QColor>();
            w->MoveWorkDS(10);
            w->RestorePosition(2);
            QTest::keyClick(w->DBGRD, Qt::Key_Home);
            seen.homeRecNo = w->WorkDS()->recNo();
            seen.homeColumn = w->DBGRD->currentIndex().column();
            QTest::keyClick(w->DBGRD, Qt::Key_Left);
            seen.leftColumn = w->DBGRD->currentIndex().column();
            w->MoveWorkDS(4);
            QWheelEvent up(QPointF(5, 5), w->DBGRD->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w->DBGRD->viewport(), &up);
            seen.wheelRecNo = w->WorkDS()->recNo();
            w->DBGRD->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
            seen.bottomRecNo = w->WorkDS()->recNo();
            seen.bottomRows = w->DBGRD->model()->rowCount();
        });
        QCOMPARE(seen.nullText, QStringLiteral("<NULL>"));
        QCOMPARE(seen.nullColour, QColor(192, 192, 192));
        QCOMPARE(seen.homeRecNo, 1);
        QCOMPARE(seen.homeColumn, 1);
        QCOMPARE(seen.leftColumn, 1);
        QCOMPARE(seen.wheelRecNo, 4);
        QCOMPARE(seen.bottomRecNo, 50);
        QCOMPARE(seen.bottomRows, 50);
    }

    void exportsOfTheLibrary()
    {
        // The library as a program loads it: by name, from the program folder.
        QVERIFY(QFile::copy(QStringLiteral(KIV_BIN_DIR "/TraceOpts.so"), m_dir->filePath(QStringLiteral("TraceOpts.so"))));
        QVERIFY(LoadTraceOptsLib());
        auto &loader = win::ModuleLoader::instance();
        const auto module = loader.handleOf(QStringLiteral("TraceOpts.dll"));
        auto isEnable = reinterpret_cast<bool (*)()>(loader.resolve(module, "_TraceOptsIsEnable"));
        auto setBeforeReport = reinterpret_cast<void (*)(bool)>(loader.resolve(module, "_SetTraceOptsIsBeforeReport"));
        auto optionsExt = reinterpret_cast<bool (*)(qint32 *)>(loader.resolve(module, "_CnfDebugOptionsExt"));
        QVERIFY(isEnable && setBeforeReport && optionsExt);
        setting(QStringLiteral("ENABLE"), QStringLiteral("1"));
        QVERIFY(!isEnable());
        qint32 value = 7;
        QVERIFY(!optionsExt(&value));
        QCOMPARE(value, 7);
        setting(QStringLiteral("CAN"), QStringLiteral("1"));
        QVERIFY(isEnable());
        setBeforeReport(true);
        QCOMPARE(stored(QStringLiteral("BfrRep")), QStringLiteral("1"));
        // The shortcut's call reaches the library's options dialog.
        win::ScriptedDialogs dialogs;
        dialogs.runDialog([](QDialog *) { return int(QDialog::Rejected); });
        setting(QStringLiteral("ENABLE"), QStringLiteral("0"));
        CallCnfDebugOptions();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(dialogs.log().value(0), QStringLiteral("form: TFrmCnfTraceOpts"));
    }

    void gridSettingsDialog()
    {
        setting(QStringLiteral("UsedDefRecCntFix"), QStringLiteral("1"));
        int applied = 0;
        TFrmGridSettings dialog([&] { ++applied; });
        QVERIFY(!dialog.spnRecCntFix->isEnabled());
        dialog.chkDefault->setChecked(false);
        QVERIFY(dialog.spnRecCntFix->isEnabled());
        QVERIFY(dialog.laRecCntFix->isEnabled());
        QTest::keyClick(dialog.spnRecCntFix, Qt::Key_Minus);
        QCOMPARE(dialog.spnRecCntFix->value(), 25);
        dialog.spnRecCntFix->setValue(40);
        dialog.trkPause->setValue(600);
        QCOMPARE(dialog.spnPause->value(), 600);
        dialog.rbFixedBlock->setChecked(true);
        dialog.btnApply->click();
        QCOMPARE(applied, 1);
        const TraceSettings::GridSettings g = TraceSettings::ReadGridSettings();
        QCOMPARE(g.StepRule, 1);
        QCOMPARE(g.RecCntFix, 40);
        QVERIFY(!g.UsedDefRecCntFix);
        QCOMPARE(g.TmOutALst, 600);
        QCOMPARE(TraceSettings::FixedBlock(g), 40);
    }

    void updateStatementGetsNoResult_data() { kivtest::addEngineRows(); }
    void updateStatementGetsNoResult()
    {
        QFETCH(QString, engine);
        kivtest::TestServer server(engine);
        KIV_REQUIRE_SERVER(server);
        auto session = server.connectOwner();
        session->setSchema(server.schema());
        session->execute(QStringLiteral("CREATE TABLE &schema.T_TRACE (ID INTEGER)"));
        enableTracing(QStringLiteral("1"));
        TFrmTraceOpts window;
        TestQuery q(nullptr, QStringLiteral("U"), session.get());
        q.setSql(QStringLiteral("UPDATE &shema.T_TRACE SET ID = 1"));
        win::ScriptedDialogs dialogs;
        bool openable = true;
        dialogs.runDialog([&](QDialog *d) {
            openable = qobject_cast<TFrmTraceOpts *>(d)->actOpenWorkDS->isEnabled();
            return int(QDialog::Accepted);
        });
        q.execSql();
        QCOMPARE(dialogs.remaining(), 0);
        QVERIFY(!openable);
    }

    void routineWithCursorGetsRows_data()
    {
        kivtest::addEngineColumn();
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("firstValue"); // empty: no result grid
        QTest::newRow("sqlite:cursor") << "sqlite" << "TST_TRACE.ROWS" << "7";
        QTest::newRow("postgres:cursor") << "postgres" << "TST_TRACE.ROWS" << "7";
        QTest::newRow("sqlite:no cursor") << "sqlite" << "TST_TRACE.NOTHING" << "";
        QTest::newRow("postgres:no cursor") << "postgres" << "TST_TRACE.NOTHING" << "";
    }
    void routineWithCursorGetsRows()
    {
        QFETCH(QString, engine);
        QFETCH(QString, routine);
        QFETCH(QString, firstValue);
        enableTracing(QStringLiteral("1"));
        kivtest::TestServer server(engine);
        KIV_REQUIRE_SERVER(server);
        auto session = server.connectAdmin();
        TFrmTraceOpts window;
        db::StoredProc proc(session.get());
        proc.setStoredProcName(routine);
        proc.setParamValue(QStringLiteral("P_N"), 7);
        win::ScriptedDialogs dialogs;
        QString shown;
        dialogs.runDialog([&](QDialog *d) {
            auto *w = qobject_cast<TFrmTraceOpts *>(d);
            if (w->actOpenWorkDS->isEnabled()) {
                w->actOpenWorkDS->trigger();
                shown = w->DBGRD->model()->index(0, 1).data().toString();
            }
            return int(QDialog::Accepted);
        });
        proc.execProc();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(shown, firstValue);
    }

    void savedBoundsOutsideTheScreenCentre_data()
    {
        QTest::addColumn<QString>("rect");
        QTest::addColumn<bool>("restored");
        QTest::newRow("on screen") << "10,20,300,400" << true;
        QTest::newRow("left beyond the screen") << "100000,20,300,400" << false;
        QTest::newRow("negative top") << "10,-5,300,400" << false;
        QTest::newRow("zero width") << "10,20,300,0" << false;
        QTest::newRow("not four numbers") << "10,20,300" << false;
    }
    void savedBoundsOutsideTheScreenCentre()
    {
        QFETCH(QString, rect);
        QFETCH(bool, restored);
        setting(QStringLiteral("Rect"), rect);
        TFrmTraceOpts window;
        QCOMPARE(window.geometry() == QRect(10, 20, 400, 300), restored);
    }
};

QTEST_MAIN(tst_TraceOpts)
#include "tst_TraceOpts.moc"

// The forms library as its callers use it: loaded from the program folder, bound by
// export name, each dialog driven offscreen through the dialog seam over real rows.

#include "GridDialogsExports.h"
#include "IProgress_001.h"
#include "gdfixture.h"
#include "registry.h"
#include "scripteddialogs.h"
#include "shell.h"
#include "systemfolders.h"
#include "textcodec.h"
#include "datetime.h"
#include "uGridDialogsLib.h"
#include "versioninfo.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QPicture>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

using win::DialogAnswer;

namespace {

// Takes the desktop's opener's place for one test: records what would have been opened.
struct ShellOpenCapture
{
    // Kept in the order of the calls, each entry the exact text the library passed on. Tests
    // compare the whole list, so an extra or repeated opening fails as surely as a missing one.
    QStringList opened;
    ShellOpenCapture()
    {
        // The callback holds this object's address, so a capture must stay where it was built
        // while it is installed. The tests keep it as a local that outlives the library call.
        win::setShellOpener([this](const QString &what) {
            opened << what;
            // Reports success, so the library goes on as if the desktop had opened the document
            // and has no failure to tell the operator about.
            return true;
        });
    }
    // Hands back an empty function, so that no callback is left pointing at the destroyed object
    // when the next test runs.
    ~ShellOpenCapture() { win::setShellOpener({}); }
};

} // namespace

namespace {

// Looks an export up by name and gives it the signature the caller asks for. Nothing here compares
// that signature with the library's own, so the aliases below have to follow the exported
// declarations parameter by parameter. Most tests call the result at once; whether a name resolves
// at all is checked separately in exports().
template<typename Proc>
Proc proc(const char *name)
{
    return TGridDialogsLibrary::procedure<Proc>(name);
}

using SortIniProc = void (*)(db::DataSet *, const QString &, db::Session *, const QString &, bool, int);
using FindExIniProc = void (*)(db::DataSet *, QWidget *, const QString &, db::Session *, const QString &, int *, bool,
                               int);
using FilterIniProc = SortIniProc;
using ProgressProc = bool (*)(IProgress_001 **, const QString &, int);
using InputQueryProc = bool (*)(const QString &, const QString &, const QString &, const QString &, QString *, int);
using DescProc = bool (*)(QString *, const QString &, int);
using CurrencyStrProc = bool (*)(const QString &, const QString &, QString *);
using StringListProc = bool (*)(QStringList *, const QString &);
using FileNameProc = void (*)(QString *, const QString &);
using RepViewProc = void (*)(const QString &, db::Session *, const QString &, int);
using RepPrintProc = void (*)(const QString &);

// Finds a control by type and object name at any depth below the dialog. Object names are thus
// part of what the tests rely on: renaming a control in a form breaks them. The warning puts the
// missing name in the log before the caller gets the null pointer.
template<typename W>
W *child(QWidget *dialog, const QString &name)
{
    W *w = dialog->findChild<W *>(name);
    if (!w)
        qWarning("no %s", qPrintable(name));
    return w;
}

// Asks for the common button base class, so push buttons and tool buttons can both be pressed by
// name. Qt ignores click() on a disabled button, so pressing one leaves the dialog's result as it
// was.
void click(QWidget *dialog, const QString &button)
{
    if (auto *b = child<QAbstractButton>(dialog, button))
        b->click();
}

// Gives access to windows that the library opens itself and does not hand to its caller, such as
// the progress window. Hidden windows are passed over, so a leftover of the same name is not taken
// for the one on screen.
QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Opens without text translation, so the \r\n line ends stay in the string and can be compared. A
// missing file and an empty one both give an empty string; report() uses that to tell that nothing
// was written.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString amountText(double v)
{
    return QString::number(v, 'g', 15);
}

// A value at midnight counts as a plain date: 01.02.2024 00:00 gives "01.02.2024", while
// 01.02.2024 10:05 gives "01.02.2024 10:05:00".
QString dateText(const QDateTime &dt)
{
    return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// The key under which the find dialog keeps its past texts and its settings between openings. The
// find tests delete it first, because a setting left by one of them would change what the next one
// finds.
const QString FindKey = QStringLiteral("SOFTWARE\\Zav\\FindForm");

// How many pixels of Edit's text lie outside its line: 0 when the whole text shows.
int hiddenPixels(const QLineEdit *edit)
{
    const QMargins margins = edit->textMargins();
    // The frame takes its width on the left and on the right, hence twice; a line drawn without a
    // frame loses nothing.
    const int frame = edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    // The line keeps two pixels free on each side of its text.
    const int room = edit->width() - margins.left() - margins.right() - frame - 4;
    // With a width of 100, no margins and a frame of 2 the room is 100 - 4 - 4 = 92 pixels, so a
    // text 95 wide gives 3 and one 80 wide gives 0. The width must be the laid-out one, which is
    // why callers show the dialog and process events first.
    return qMax(0, edit->fontMetrics().horizontalAdvance(edit->text()) - room);
}

// The least width of a window whose title a window manager shows whole: the title in the
// bar's bold face beside the window's icon and three buttons.
int titleRoom(const QString &title)
{
    // Qt keeps a font of its own for title bars under this class name. Measuring in the ordinary
    // dialog font could give too small a width.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    // A title 200 pixels wide asks for 300. The cap keeps a very long title from asking for a
    // window wider than the desktop: on a screen 800 wide, a title of 900 asks for 800.
    return qMin(QFontMetrics(bold).horizontalAdvance(title) + 100,
                QGuiApplication::primaryScreen()->availableGeometry().width());
}

} // namespace

// Qt Test runs the slots in the order of their declaration: initTestCase once before the rest,
// then each test once per row of its _data function. A test queues its reactions in
// ScriptedDialogs, calls an export by name and checks that no reaction is left over. Tests that
// run on each engine build their own ListFixture; many others share m_bind, so they set the
// filter, marks or order they depend on instead of expecting them to be untouched.
class tst_GridDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exports_data();
    void exports();
    void languageTexts_data();
    void languageTexts();
    void languageFilesByName();
    void everyTextFromLanguageFile_data();
    void everyTextFromLanguageFile();
    void filterMenusAndLabels();
    void versionBlock();
    void showJpg_data();
    void showJpg();
    void showJpgRefusesBadStreams();
    void tallPictureShownAndClosed_data();
    void tallPictureShownAndClosed();
    void dataSetViewerKeys_data();
    void dataSetViewerKeys();
    void messageWindowWidth();
    void sort_data();
    void sort();
    void sortOfAllFields();
    void filter_data();
    void filter();
    void filterRowLimit_data();
    void filterRowLimit();
    void filterFailureRestores_data();
    void filterFailureRestores();
    void filterShowOnOpen_data();
    void filterShowOnOpen();
    void period_data();
    void period();
    void periodFieldsShowSeconds_data();
    void periodFieldsShowSeconds();
    void folderLineShowsThePath_data();
    void folderLineShowsThePath();
    void findMoves_data();
    void findMoves();
    void findHistory_data();
    void findHistory();
    void findNotFound();
    void pickers_data();
    void pickers();
    void progressGauge_data();
    void progressGauge();
    void progressEscape();
    void progressTitleWhole_data();
    void progressTitleWhole();
    void report_data();
    void report();
    void smallDialogs();
    void amountInSessionLocale_data();
    void amountInSessionLocale();
    void storedReports_data();
    void storedReports();
    void storedReportsRefused_data();
    void storedReportsRefused();

private:
    // Opens the sort dialog once over the fixture's items and lets the given function play the
    // operator. That function returns the dialog's result.
    void runSort(ListFixture &f, const std::function<int(QDialog *)> &drive);
    QString sortDialogTitle(int langId);
    // Holds the registry store, the reports and the other files of the run. Declared before
    // m_bind, so it is destroyed after it and the folder still exists while the shared fixture is
    // taken down.
    QTemporaryDir m_tmp;
    // The fixture shared by tests that need no particular engine. It is a pointer because it can
    // be built only in initTestCase, after the library is loaded.
    std::unique_ptr<ListFixture> m_bind;
};

void tst_GridDialogs::initTestCase()
{
    // A failure in this function stops the whole run: Qt Test then skips the tests, which would
    // have neither library nor fixture to work with.
    QVERIFY(m_tmp.isValid());
    // The folder must be set before load(), since the library is looked for there. The registry
    // store is moved to the temporary folder early as well, so the find dialog's history does not
    // touch the settings of whoever runs the tests.
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, m_tmp.filePath(QStringLiteral("registry")));
    TGridDialogsLibrary::load();
    // The first session-bound call creates the library's translation module.
    m_bind = std::make_unique<ListFixture>(QStringLiteral("sqlite"), kivtest::TestServer::Install);
    QVERIFY2(m_bind->ready(), qPrintable(m_bind->server.failure()));
    // The operator works in Russian: texts pass unchanged.
    m_bind->session->execute(QStringLiteral("INSERT INTO &schema.LANG_USER (USER_NAME, APL_LANG_ID, APL_LANG_SUB_ID, "
                                            "REP_LANG_ID, REP_LANG_SUB_ID) VALUES (:U, 25, 0, 25, 0)"),
                             {{QStringLiteral("U"), m_bind->session->userName().toUpper()}});
    // Committed at once, so that a later rollback on this shared session cannot take the
    // operator's language away again.
    m_bind->session->commit();
    win::ScriptedDialogs script;
    script.answerMessage(DialogAnswer::Ok, QStringLiteral("DataSet = nil"));
    // Called without a data set on purpose: the library answers with a message instead of a sort
    // dialog, which is enough for a first call with a session. The empty script afterwards shows
    // that this message did come.
    proc<SortDBGridBProc>("_SortDBGridB")(nullptr, QStringLiteral("x"), m_bind->session.get(), m_bind->server.schema());
    QCOMPARE(script.remaining(), 0);
}

void tst_GridDialogs::exports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    // The names are spelled exactly as callers look them up, leading underscores and letter case
    // included.
    const QStringList names = {
        "_GetIGifProgress", "_ShowMsg", "_SelectDir", "_GetPeriod", "_GetPeriodEx", "ShowJPG", "GetIProgress_1",
        "GetIProgress", "GetIProgressEx", "zavInputQuery", "GetCurrencyStr", "GetCurrency", "GetDescNotEmptyEx",
        "GetDescNotEmpty", "GetDescEx", "GetDesc", "ShowDataSetDescRC", "ShowDataSetRC", "ShowDataSetDesc",
        "ShowDataSetA", "ShowDataSet", "EditStringList", "ShowFileList1", "ShowFileList", "GetSHFileName",
        "GetFileName", "RepPrint", "RepView", "RunMySelect", "RunSelectGrid", "RunSelectDS", "RSelectEx", "RSelect",
        "GridReportIni", "GridReport", "_FilterByDBGridBIni", "FilterByDBGridIni", "_FilterByDBGridC",
        "_FilterByDBGridB", "FilterByDBGrid", "_FindByDBGridExBIni", "_FindByDBGridBIni", "_FindByDBGridExB",
        "_FindByDBGridB", "FindByDBGridExIni", "FindByDBGridIni", "FindByDBGridEx", "FindByDBGrid", "_SortDBGridBIni",
        "_SortDBGridB", "SortDBGridIni", "SortDBGrid", "ResetProgress", "ResetProgressEx", "SetProgressCaption",
        "SetProgress", "SetProgressName", "AdvanceProgress", "ShowGIFEx", "ShowGIF", "ShowProgressEx", "ShowProgress",
        "_SetApplicationHandle"};
    // Guards the list itself: a name dropped or added by accident while editing would otherwise
    // only change the number of rows, and nobody would notice.
    QCOMPARE(names.size(), 63);
    for (const QString &n : names)
        QTest::newRow(qPrintable(n)) << n << true;
    // Names that must not resolve. They go through the same check with the expectation turned
    // round, so an export that comes back is noticed too.
    for (const char *n : {"SetDebugOptions", "_DlgSendingFilesByEMail_A", "_GetIntSendFilesByEMail_A"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

void tst_GridDialogs::exports()
{
    QFETCH(QString, name);
    QFETCH(bool, present);
    // Uses find(), which gives null for an unknown name, so one comparison serves both the present
    // and the absent rows.
    QCOMPARE(TGridDialogsLibrary::find(name.toLatin1().constData()) != nullptr, present);
}

// The title the sort dialog shows in a language, its texts read from the language files.
QString tst_GridDialogs::sortDialogTitle(int langId)
{
    // Stays empty if no dialog opens, so a comparison with any expected title then fails.
    QString shown;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        shown = d->windowTitle();
        // Rejected leaves the order of the shared items alone, so this helper can be called any
        // number of times.
        return int(QDialog::Rejected);
    });
    // The true before langId asks for the texts of that language's file. runSort passes false
    // here, as it is not about texts.
    proc<SortIniProc>("_SortDBGridBIni")(m_bind->items.get(), QStringLiteral("Список"), m_bind->session.get(),
                                         m_bind->server.schema(), true, langId);
    return shown;
}

void tst_GridDialogs::runSort(ListFixture &f, const std::function<int(QDialog *)> &drive)
{
    // The script has to exist before the export is called, because the call returns only once the
    // dialog is over. What the callback captures by reference is therefore filled in when the next
    // line runs.
    win::ScriptedDialogs script;
    script.runDialog(drive);
    proc<SortIniProc>("_SortDBGridBIni")(f.items.get(), QStringLiteral("Список"), f.session.get(), f.server.schema(),
                                         false, 25);
    // A failing comparison leaves only runSort, not the test that called it. The caller goes on to
    // its own comparisons, so one cause can show up as several failures.
    QCOMPARE(script.remaining(), 0);
}

// The all-fields sort offers every data field of an untagged query but the check field.
void tst_GridDialogs::sortOfAllFields()
{
    // A fixture of its own, because the fields must be untagged here and other tests call tagAll()
    // on the shared one.
    ListFixture f(QStringLiteral("sqlite"));
    KIV_REQUIRE_SERVER(f.server);
    QStringList offered;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        auto *available = child<QListWidget>(d, QStringLiteral("lbAvailable"));
        for (int i = 0; i < available->count(); ++i)
            offered << available->item(i)->text();
        return int(QDialog::Rejected);
    });
    using AllFieldsSortProc = void (*)(db::DataSet *, const QString &, bool, int);
    // This export takes no session or schema, so it has a signature of its own and cannot be
    // called through SortIniProc.
    proc<AllFieldsSortProc>("SortDBGrid")(f.items.get(), QStringLiteral("Список"), false, 25);
    QCOMPARE(script.remaining(), 0);
    // ID is in the current order already; the check field is never offered.
    QStringList expected;
    // The labels are read from the fields rather than written out, so the test follows the data
    // set if a label changes.
    for (const char *name : {"NAME", "AMOUNT", "DT"})
        expected << f.items->fieldByName(QString::fromLatin1(name))->displayLabel();
    // Both lists are sorted because only the set of offered fields matters here, not the order in
    // which the dialog lists them.
    offered.sort();
    expected.sort();
    QCOMPARE(offered, expected);
}

// Each title is the word for sorting, a colon and the caller's caption. Language 9 has a shipped
// file. Language 12 has none, so the built-in Russian word shows, unless a row writes a file for
// it. A file without rstrLANGID counts as language 25, and a key the file lacks falls back on its
// own: a file holding just rstrFiltr leaves the sort title built in.
void tst_GridDialogs::languageTexts_data()
{
    QTest::addColumn<QString>("extraFile");
    QTest::addColumn<int>("langId");
    QTest::addColumn<QString>("title");
    QTest::newRow("English file") << QString() << 9 << "Sort: Список";
    QTest::newRow("no file for the language") << QString() << 12 << "Сортировка: Список";
    QTest::newRow("file without language id is Russian")
        << "[WORDS]\r\nrstrSort=Порядок\r\n" << 25 << "Порядок: Список";
    QTest::newRow("missing key keeps the built-in text")
        << "[TITLE]\r\nrstrLANGID=12\r\n[WORDS]\r\nrstrFiltr=Filtre\r\n" << 12 << "Сортировка: Список";
}

void tst_GridDialogs::languageTexts()
{
    QFETCH(QString, extraFile);
    QFETCH(int, langId);
    QFETCH(QString, title);
    // Written beside the shipped language files, where the dialogs look for them. The process
    // number in the name keeps two runs in the same folder from overwriting each other's file.
    const QString extra = QStringLiteral(KIV_BIN_DIR "/GridDialogs_tst%1.ini").arg(QCoreApplication::applicationPid());
    if (!extraFile.isEmpty()) {
        // The file object lives only in this block, so the text is flushed and the file closed
        // before the dialog reads it.
        QFile f(extra);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(rtl::toCp1251(extraFile)); // language files are Windows-1251 text
    }
    // Runs also when the comparison fails. A file left behind would be read by later tests and
    // could change their texts. Rows that wrote no file lose nothing by the removal.
    const auto cleanup = qScopeGuard([&] { QFile::remove(extra); });
    QCOMPARE(sortDialogTitle(langId), title);
}

// Two files for one language: they are read by name, so the one whose name sorts last
// gives the dialogs' texts on every machine, whatever order the folder keeps.
void tst_GridDialogs::languageFilesByName()
{
    // The first arg() fills %1 with the letter and the second fills %2 with the process number,
    // giving names such as GridDialogs_tstb4711.ini that differ only in the letter.
    const QString pattern = QStringLiteral(KIV_BIN_DIR "/GridDialogs_tst%1%2.ini");
    const qint64 pid = QCoreApplication::applicationPid();
    // Written in the order b, c, a, so that reading by time of creation would end with a and
    // reading backwards would end with b. Only reading by name ends with c.
    const QStringList files{pattern.arg(QStringLiteral("b")).arg(pid), pattern.arg(QStringLiteral("c")).arg(pid),
                            pattern.arg(QStringLiteral("a")).arg(pid)};
    // Set before the first file is written, so files already made are removed even if a later one
    // cannot be opened.
    const auto cleanup = qScopeGuard([&] {
        for (const QString &file : files)
            QFile::remove(file);
    });
    for (const QString &file : files) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Takes the one letter after the fixed part of the name: "GridDialogs_tstb4711" gives "b",
        // and that file's text becomes "Orden b". The title then tells which file was read last.
        const QString letter = QFileInfo(file).baseName().mid(QStringLiteral("GridDialogs_tst").size(), 1);
        f.write(rtl::toCp1251(QStringLiteral("[TITLE]\r\nrstrLANGID=12\r\n[WORDS]\r\nrstrSort=Orden ") + letter
                              + QStringLiteral("\r\n")));
    }
    QCOMPARE(sortDialogTitle(12), QStringLiteral("Orden c: Список"));
}

namespace {

// A language file for language 12 holding every key of the shipped English file, each
// text being "@" and its key, so any text a dialog did not take from it stands out.
class MarkedLanguageFile
{
public:
    // Turns each line such as "rstrSort=Sort" into "rstrSort=@rstrSort". The keys come from the
    // shipped file, so a key added there is covered without a change here. The object must exist
    // before the dialog opens and live until it has closed.
    MarkedLanguageFile()
        : m_path(QStringLiteral(KIV_BIN_DIR "/GridDialogs_tstmarked%1.ini").arg(QCoreApplication::applicationPid()))
    {
        QStringList lines = {QStringLiteral("[TITLE]"), QStringLiteral("rstrLANGID=12"), QStringLiteral("[WORDS]")};
        // Only what stands before the "=" is used, so the encoding of the English texts plays no
        // part.
        const QStringList english = readFile(QStringLiteral(KIV_BIN_DIR "/GridDialogs_En.ini")).split(QStringLiteral("\r\n"));
        for (const QString &line : english) {
            const QString key = line.section(u'=', 0, 0);
            // A line without "=" comes back whole from section(), so headings such as "[WORDS]"
            // fall out by not starting with "rstr". The shipped language id is left out because
            // the heading above already declares language 12.
            if (key.startsWith(QLatin1String("rstr")) && key != QLatin1String("rstrLANGID"))
                lines << key + QStringLiteral("=@") + key;
        }
        // If the file cannot be written, nothing is reported here. The dialog then shows texts
        // without the "@" mark, and the test fails on the first of them that has letters.
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly))
            f.write(rtl::toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    ~MarkedLanguageFile() { QFile::remove(m_path); }

private:
    QString m_path;
};

// The words a dialog shows: captions, titles, hints and list items.
QStringList shownTexts(QWidget *dialog)
{
    // Walks all descendants whether visible or not, so texts on hidden controls are collected too.
    // Empty tool tips and captions stay in the list; the caller's test for letters lets them pass.
    QStringList texts = {dialog->windowTitle()};
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        texts << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        else if (auto *menu = qobject_cast<QMenu *>(w))
            texts << menu->title();
        // Stands outside the chain above because it adds a box's items rather than a caption.
        // Editable boxes, such as the operator boxes of the filter, are left out: their items are
        // values to be typed over.
        if (auto *box = qobject_cast<QComboBox *>(w); box && !box->isEditable())
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    }
    // A menu item's caption is the condition text it inserts; its hint is a word.
    for (QAction *action : dialog->findChildren<QAction *>())
        texts << action->toolTip();
    return texts;
}

} // namespace

void tst_GridDialogs::everyTextFromLanguageFile_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *d : {"filter", "find", "sort", "report"})
        QTest::newRow(d) << QString::fromLatin1(d);
}

void tst_GridDialogs::everyTextFromLanguageFile()
{
    QFETCH(QString, dialog);
    // The shared fixture will do, because each run ends with Rejected and no sort, filter or
    // report is applied.
    ListFixture &f = *m_bind;
    f.tagAll();
    // Must be built before the dialog is opened, since the texts are read then, and is removed
    // again when the test function ends.
    const MarkedLanguageFile file;
    QStringList shown;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        // Showing runs the framework's form translation, which must leave the texts alone.
        d->show();
        shown = shownTexts(d);
        d->hide();
        return int(QDialog::Rejected);
    });
    const QString caption = QStringLiteral("Список");
    // The four exports take different parameters, but each gets true and 12 at the end, which
    // makes the marked file the source of the texts.
    if (dialog == QLatin1String("filter"))
        proc<FilterIniProc>("_FilterByDBGridBIni")(f.items.get(), caption, f.session.get(), f.server.schema(), true, 12);
    else if (dialog == QLatin1String("sort"))
        proc<SortIniProc>("_SortDBGridBIni")(f.items.get(), caption, f.session.get(), f.server.schema(), true, 12);
    else if (dialog == QLatin1String("report"))
        proc<GridReportIniProc>("GridReportIni")(f.items.get(), nullptr, caption, caption, QString(), true, 12);
    else {
        int index = 1;
        proc<FindExIniProc>("_FindByDBGridExBIni")(f.items.get(), nullptr, caption, f.session.get(), f.server.schema(),
                                                   &index, true, 12);
    }
    QCOMPARE(script.remaining(), 0);
    QVERIFY(!shown.isEmpty());
    // Besides the file's texts: the caller's caption, the fields' names, the fixed format
    // names of the report and texts without a letter (operators, arrows, numbers).
    const QStringList ownTexts = {caption, QStringLiteral("Номер"), QStringLiteral("Имя"), QStringLiteral("Сумма"),
                                  QStringLiteral("Дата"), QStringLiteral("RCHECK"), QStringLiteral("HTML"),
                                  QStringLiteral("MS Excel")};
    // Counts the texts that carry the mark, since a dialog showing nothing but empty strings would
    // get through the loop below without a complaint.
    int fromFile = 0;
    for (QString text : std::as_const(shown)) {
        // Titles join a word and the caller's caption: "@rstrSort: Список" is cut to "@rstrSort"
        // and counted as a text from the file.
        text.remove(QStringLiteral(": ") + caption);
        if (text.startsWith(u'@')) {
            ++fromFile;
            continue;
        }
        const bool hasLetter = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        QVERIFY2(!hasLetter || ownTexts.contains(text), qPrintable(QStringLiteral("not from the language file: ") + text));
    }
    // A low floor that fits all four dialogs. It proves that the file was read at all, while the
    // loop proves that nothing else slipped in.
    QVERIFY(fromFile >= 5);
}

void tst_GridDialogs::filterMenusAndLabels()
{
    ListFixture &f = *m_bind;
    f.tagAll();
    QString memo;
    QStringList hints;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        auto *functions = child<QMenu>(d, QStringLiteral("sbFunctionsMenu"));
        // If a menu is missing the dialog is left at once; hints and memo then stay empty and the
        // comparisons at the end report it.
        auto *operators = child<QMenu>(d, QStringLiteral("sbOperatorsMenu"));
        if (!functions || !operators)
            return int(QDialog::Rejected);
        // The operator groups come before the function groups, and the expected list below relies
        // on that order.
        for (QMenu *menu : {operators, functions})
            for (QAction *group : menu->actions())
                hints << group->menu()->title();
        // A field's label, then an operator and a function, each at the caret.
        auto *label = child<QLabel>(d, QStringLiteral("Label1"));
        // The label reacts when the button is released. As in a real release, the left button is
        // the one that changed and no button is held any longer. Both the local and the global
        // position are given, as Qt's mouse events need them.
        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), label->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &press);
        // Triggering the action does what choosing the menu item does, without opening the menu.
        // Each insertion lands behind the one before, so the memo reads field, operator, function.
        child<QAction>(d, QStringLiteral("rstrBigger"))->trigger();
        child<QAction>(d, QStringLiteral("rstrLENGTH2"))->trigger();
        // Pointing at an item shows its hint in the dialog's status bar.
        child<QAction>(d, QStringLiteral("rstrLENGTH2"))->showStatusText(child<QWidget>(d, QStringLiteral("sbFunctions")));
        hints << child<QStatusBar>(d, QStringLiteral("StatusBar"))->currentMessage();
        memo = child<QPlainTextEdit>(d, QStringLiteral("Memo"))->toPlainText();
        return int(QDialog::Rejected);
    });
    proc<FilterIniProc>("_FilterByDBGridBIni")(f.items.get(), QStringLiteral("Список"), f.session.get(),
                                               f.server.schema(), true, 9);
    QCOMPARE(script.remaining(), 0);
    // The spaces belong to the expected text: they keep inserted parts from running into each
    // other when the operator goes on building a condition.
    QCOMPARE(memo, QStringLiteral("NAME  >  LENGTH(char) "));
    QCOMPARE(hints, (QStringList{"Arithmetic", "Logical", "Comparison", "String", "Other", "Dates", "Conversion",
                                 "Character", "Numeric", "Other", "Length of the string in characters"}));
}

void tst_GridDialogs::versionBlock()
{
    // Reads the version block out of the library file on disk, not out of the loaded module. The
    // number stands in three places, the two binary fields and the FileVersion string, and all
    // three have to move together.
    const win::VersionInfo version = win::VersionInfo::fromFile(QStringLiteral(KIV_BIN_DIR "/GridDialogs.so"));
    QVERIFY2(!version.isEmpty(), qPrintable(version.errorString()));
    QCOMPARE(version.fileVersion(), QStringLiteral("10.0.4.0"));
    QCOMPARE(version.productVersion(), QStringLiteral("10.0.4.0"));
    const QString table = QStringLiteral("041904E3");
    QCOMPARE(version.value(table, QStringLiteral("FileDescription")), QStringLiteral("Библиотека общих функций"));
    QCOMPARE(version.value(table, QStringLiteral("CompanyName")), QStringLiteral("Zav"));
    QCOMPARE(version.value(table, QStringLiteral("ProductName")), QStringLiteral("Pultron"));
    QCOMPARE(version.value(table, QStringLiteral("FileVersion")), QStringLiteral("10.0.4.0"));
}

namespace {

// A plain one-colour picture will do, as the tests look only at its proportions and size. The
// bytes are complete once save() has returned.
QByteArray jpegOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// The maximised column follows from the height alone. The rows assume a test screen with room for
// 400 pixels and well short of 3000.
void tst_GridDialogs::showJpg_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("wide picture") << QSize(300, 150) << false;
    QTest::newRow("tall picture within the screen") << QSize(200, 400) << false;
    QTest::newRow("3000 pixels high") << QSize(400, 3000) << true;
}

void tst_GridDialogs::showJpg()
{
    QFETCH(QSize, picture);
    QFETCH(bool, maximised);
    QByteArray bytes = jpegOf(picture);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(bytes.size()); // the window reads from the start whatever the position
    QString title;
    bool wasMaximised = false;
    QRect frame;
    QRect client;
    win::ScriptedDialogs script;
    // The window is shown by hand and read while it is up, because the frame and the maximised
    // state are settled only on showing. It is hidden again before the callback returns.
    script.runDialog([&](QDialog *d) {
        title = d->windowTitle();
        d->show();
        wasMaximised = d->windowState().testFlag(Qt::WindowMaximized);
        frame = d->frameGeometry();
        client = d->geometry();
        d->hide();
        return int(QDialog::Rejected);
    });
    proc<void (*)(QIODevice *, const QString &)>("ShowJPG")(&stream, QStringLiteral("Фото"));
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(title, QStringLiteral("Фото"));
    QCOMPARE(wasMaximised, maximised);
    // The size of a maximised window comes from the screen, so the checks of proportion and place
    // below would not apply to it.
    if (maximised)
        return;
    // The picture keeps its proportions; the window is centred across and placed
    // (screen height - height - 60) / 2 from the top.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The width follows the height: a 300x150 picture in a client area 160 high must be 320 wide.
    // The height may exceed the picture's, but the proportion has to hold to the pixel after
    // rounding.
    QCOMPARE(client.width(), int(std::lround(client.height() * double(picture.width()) / picture.height())));
    QVERIFY(client.height() >= picture.height());
    QCOMPARE(frame.x(), (screen.width() - frame.width()) / 2);
    // The vertical place is reckoned from the client height and the horizontal one from the frame
    // width. On a screen 800 high, a client area of 400 starts at (800 - 400 - 60) / 2 = 170.
    QCOMPARE(frame.y(), (screen.height() - client.height() - 60) / 2);
}

void tst_GridDialogs::showJpgRefusesBadStreams()
{
    // No script is set up, since no window should open: a null stream and one that holds no
    // picture both end in an exception that reaches the caller. It has to derive from
    // std::exception to pass.
    const auto show = proc<void (*)(QIODevice *, const QString &)>("ShowJPG");
    QVERIFY_THROWS_EXCEPTION(std::exception, show(nullptr, QStringLiteral("Фото")));
    QByteArray notAPicture("plain text, no picture");
    QBuffer stream(&notAPicture);
    stream.open(QIODevice::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(std::exception, show(&stream, QStringLiteral("Фото")));
}

void tst_GridDialogs::tallPictureShownAndClosed_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("the window's close button") << false;
}

// A picture taller than the screen, as the operator meets it through the library's own
// dialog service: the window shows within the screen, large, the picture in proportion,
// and the operator closes it; its caller goes on.
void tst_GridDialogs::tallPictureShownAndClosed()
{
    QFETCH(bool, escape);
    const QSize picture(400, 3000);
    QByteArray bytes = jpegOf(picture);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect normal;
    QRect frame;
    bool exposed = false;
    // There is no script here, so the export blocks in its own event loop. The zero timer is
    // queued beforehand and fires inside that loop, once the window is up. A failed QVERIFY in it
    // leaves only the lambda; the guard timer then ends the window.
    QTimer::singleShot(0, [&] {
        QWidget *window = topLevel(QStringLiteral("ShowJPG"));
        QVERIFY(window);
        exposed = QTest::qWaitForWindowExposed(window);
        // The normal geometry is the one the window would have if it were not maximised. Read
        // together with the frame, it lets the test judge both states from one showing.
        normal = window->normalGeometry();
        frame = window->frameGeometry();
        if (escape)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
    });
    // Should the window stay, the test ends it rather than wait for ever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *window = topLevel(QStringLiteral("ShowJPG")))
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->done(-1);
    });
    // Ten seconds is ample for a working window. The timer is still active after the call only if
    // it never fired, so the check below tells a window closed by the operator from one the test
    // had to end.
    guard.start(10000);
    proc<void (*)(QIODevice *, const QString &)>("ShowJPG")(&stream, QStringLiteral("Фото"));
    QVERIFY2(guard.isActive(), "the picture window was not closed");
    QVERIFY(exposed);
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // Shown within the screen also where the window manager does not maximise it.
    QVERIFY2(screen.contains(normal) && normal.height() >= screen.height() / 2,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height())));
}

void tst_GridDialogs::dataSetViewerKeys_data()
{
    // Both Enter keys are listed because Qt reports the main one as Key_Return and the keypad one
    // as Key_Enter. A form that handles only one of them fails a row.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(QDialog::Accepted);
}

// The data-set viewer as the operator meets it: shown at the width asked for, closed by
// Esc or Enter pressed in its grid, its Report button opening the report.
void tst_GridDialogs::dataSetViewerKeys()
{
    QFETCH(int, key);
    QFETCH(int, result);
    ListFixture &f = *m_bind;
    int width = 0;
    // Different from all later outcomes: 0 for Rejected, 1 for Accepted and -1 for the time limit
    // below. A result of -2 thus means that the dialog never ran.
    int closedWith = -2;
    QString report;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        // The callback runs the dialog's real event loop through exec(), and this timer plays the
        // operator inside it. The dialog is the timer's context object, so the timer cannot fire
        // once the dialog is gone.
        QTimer::singleShot(0, d, [&, d] {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            width = d->width();
            // The Report button opens a second dialog while the first is still running. It takes
            // the next reaction in the script, so click() returns only when the report form has
            // been rejected.
            d->findChild<QAbstractButton *>(QStringLiteral("btnReport"))->click();
            auto *grid = d->findChild<QAbstractItemView *>(QStringLiteral("grdData"));
            // The key is sent to the grid and not to the dialog: an item view handles some keys
            // itself, and the viewer has to close all the same.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key(key));
        });
        // Ends a viewer that did not react to the key, so that the run goes on; the result -1 then
        // fails the comparison.
        QTimer::singleShot(5000, d, [d] { d->done(-1); });
        closedWith = d->exec();
        return closedWith;
    });
    script.runDialog([&](QDialog *d) {
        report = d->objectName();
        return int(QDialog::Rejected);
    });
    proc<ShowDataSetRCProc>("ShowDataSetRC")(f.items.get(), QStringLiteral("Список"), -1, 300);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(width, 300);
    QCOMPARE(report, QStringLiteral("FReportForm"));
    QCOMPARE(closedWith, result);
}

// The message window is as wide as its text up to half the screen, not a narrow column.
void tst_GridDialogs::messageWindowWidth()
{
    const QString text = QStringLiteral("Запись не найдена: проверьте условие поиска и повторите его ещё раз");
    int labelWidth = 0;
    int lines = 0;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        // The label gets its final size only when the window has been shown and the layout has
        // run, hence the events processed before measuring.
        d->show();
        QCoreApplication::processEvents();
        auto *label = d->findChild<QLabel *>(QStringLiteral("lbText"));
        labelWidth = label->width();
        // Whole lines, rounded down: a label 34 pixels high with a line spacing of 16 counts as 2.
        lines = label->height() / label->fontMetrics().lineSpacing();
        d->hide();
        return int(QDialog::Accepted);
    });
    // The export takes bare UTF-16 pointers, so the text must stay alive and unchanged until the
    // call returns. QString's own buffer already ends with a zero.
    proc<void (*)(const char16_t *, quintptr, const char16_t *, const char16_t *)>("_ShowMsg")(
        reinterpret_cast<const char16_t *>(text.utf16()), 0, u"Поиск", u"Поиск");
    QCOMPARE(script.remaining(), 0);
    const int halfScreen = QGuiApplication::primaryScreen()->size().width() / 2;
    // A text narrower than half the screen must get its full width; a longer one must get at least
    // half the screen before it wraps.
    QVERIFY2(labelWidth >= qMin(QFontMetrics(QApplication::font()).horizontalAdvance(text), halfScreen),
             qPrintable(QString::number(labelWidth)));
    QVERIFY2(lines <= 2, qPrintable(QString::number(lines)));
}

void tst_GridDialogs::sort_data()
{
    QTest::addColumn<QString>("preset");
    // The actions are a small script: "-Номер" takes a field out of the order, "+Дата" adds one,
    // and " desc" at the end ticks it as descending. They run from left to right, and added fields
    // go to the end. In the first row ID is removed, then Имя and Дата desc are added, which gives
    // "NAME,DT DESC".
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("orderShown");
    // An empty string means that the first row is not checked, as in the orders by name; it does
    // not mean that an empty name is expected.
    QTest::addColumn<QString>("firstName");
    kivtest::addEngineColumn();
    const QList<QPair<QString, QList<QVariant>>> rows = {
        {"name then date descending",
         {"ID", QStringList{"-Номер", "+Имя", "+Дата desc"}, true, "NAME,DT DESC", QStringList{"Имя", "Дата desc"}, ""}},
        {"amount descending",
         {"ID", QStringList{"-Номер", "+Сумма desc"}, true, "AMOUNT DESC", QStringList{"Сумма desc"}, "Beta two"}},
        {"empty list switches the macros off", {"ID", QStringList{"-Номер"}, true, "", QStringList{}, ""}},
        {"cancel keeps the order", {"ID", QStringList{"-Номер", "+Имя"}, false, "ID", QStringList{"Имя"}, "Alpha"}},
        {"lower-case desc is read", {"name desc", QStringList{}, true, "NAME DESC", QStringList{"Имя desc"}, ""}},
    };
    // Each case is run on each engine, with the engine put before the case name to keep the row
    // names apart. The values of a row stand in the order of the columns above.
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, v] : rows)
            QTest::newRow(qPrintable(engine + ":" + tag)) << v[0].toString() << v[1].toStringList() << v[2].toBool()
                                                          << v[3].toString() << v[4].toStringList() << v[5].toString()
                                                          << engine;
}

void tst_GridDialogs::sort()
{
    QFETCH(QString, engine);
    QFETCH(QString, preset);
    QFETCH(QStringList, actions);
    QFETCH(bool, apply);
    QFETCH(QString, field);
    QFETCH(QStringList, orderShown);
    QFETCH(QString, firstName);
    ListFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    f.tagAll();
    // The macro is a part of the query's text, so the data set is closed, given its starting order
    // and opened again before the dialog reads it.
    f.items->close();
    f.items->setMacro(QStringLiteral("FIELD"), preset, true);
    f.items->open();
    QStringList shown;
    runSort(f, [&](QDialog *d) {
        auto *available = child<QListWidget>(d, QStringLiteral("lbAvailable"));
        auto *order = child<QListWidget>(d, QStringLiteral("lbOrder"));
        for (QString action : actions) {
            // For "+Дата desc" this gives add and descending, and the lines below cut the action
            // down to "Дата", the label to look for.
            const bool add = action.startsWith(QLatin1Char('+'));
            const bool desc = action.endsWith(QStringLiteral(" desc"));
            action = action.mid(1).remove(QStringLiteral(" desc"));
            QListWidget *from = add ? available : order;
            const auto found = from->findItems(action, Qt::MatchExactly);
            // A label that is not in the list ends the run as a cancel. The starting order then
            // stays in place, and the comparisons after the dialog show the difference.
            if (found.isEmpty())
                return int(QDialog::Rejected);
            from->setCurrentItem(found.first());
            click(d, add ? QStringLiteral("spdAdd") : QStringLiteral("spdRemove"));
            // A field just added is the last one in the order, so the tick goes to the last item.
            if (desc)
                order->item(order->count() - 1)->setCheckState(Qt::Checked);
        }
        // Read before the button is pressed, so the list is checked for cancelled runs too: the
        // cancel row shows Имя here while the macro still says ID.
        for (int i = 0; i < order->count(); ++i)
            shown << order->item(i)->text() + (order->item(i)->checkState() == Qt::Checked ? " desc" : "");
        click(d, apply ? QStringLiteral("btnApply") : QStringLiteral("btnCancel"));
        return d->result();
    });
    QCOMPARE(shown, orderShown);
    QCOMPARE(f.items->macroByName(QStringLiteral("FIELD")).value(), field);
    // With no fields left, the macro that brings in the ordering must be switched off as well, or
    // the query would be left with an ordering clause that names nothing.
    QCOMPARE(f.items->macroByName(QStringLiteral("ORDER")).isActive(), !field.isEmpty());
    QVERIFY(f.items->isActive());
    if (!firstName.isEmpty())
        QCOMPARE(f.column(QStringLiteral("NAME")).first(), firstName);
}

void tst_GridDialogs::filter_data()
{
    QTest::addColumn<QStringList>("rows"); // "<field index>:<operator>:<value>", "Up3:>=:01.02.2024"
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("orJoin");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("ids");
    kivtest::addEngineColumn();
    // The condition joins two halves, the field rows and the memo, and a half left empty becomes
    // 1=1. That is why a memo alone is joined by AND even when OR was chosen: 1=1 OR anything
    // would let all rows through. With both halves present OR is kept, so NAME='Alpha' or ID=5
    // gives the items 1 and 5. The odd letter case of the joining word is part of the compared
    // text.
    const QList<QPair<QString, QList<QVariant>>> rows = {
        {"two rows",
         {QStringList{"1:=:Beta", "2:>:5"}, "", false, "((NAME='Beta' AND AMOUNT>5)aNd(1=1))", QStringList{"2"}}},
        {"memo only with OR presses AND", {QStringList{}, "ID>3", true, "((1=1)aNd(ID>3))", QStringList{"4", "5"}}},
        {"date range",
         {QStringList{"Up3:>=:01.02.2024", "Lw3:<:01.04.2024"}, "", false,
          "((DT>='2024-02-01 00:00:00' AND DT<'2024-04-01 00:00:00')aNd(1=1))", QStringList{"2", "3"}}},
        {"rows or memo", {QStringList{"1:=:Alpha"}, "ID=5", true, "((NAME='Alpha')oR(ID=5))", QStringList{"1", "5"}}},
        {"memo with menu functions and operators",
         {QStringList{}, "UPPER(NAME) = 'BETA' OR ID * 2 IN (8, 10)", false,
          "((1=1)aNd(UPPER(NAME) = 'BETA' OR ID * 2 IN (8, 10)))", QStringList{"2", "4", "5"}}},
    };
    for (const QString &engine : kivtest::engines())
        for (const auto &[tag, v] : rows)
            QTest::newRow(qPrintable(engine + ":" + tag)) << v[0].toStringList() << v[1].toString() << v[2].toBool()
                                                          << v[3].toString() << v[4].toStringList() << engine;
}

void tst_GridDialogs::filter()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, rows);
    QFETCH(QString, memo);
    QFETCH(bool, orJoin);
    QFETCH(QString, condition);
    QFETCH(QStringList, ids);
    ListFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    f.tagAll();
    // Each call opens the dialog once with a script of its own, so the second opening cannot use
    // up a reaction meant for the first.
    auto run = [&](const std::function<int(QDialog *)> &drive) {
        win::ScriptedDialogs script;
        script.runDialog(drive);
        proc<FilterIniProc>("_FilterByDBGridBIni")(f.items.get(), QStringLiteral("Список"), f.session.get(),
                                                   f.server.schema(), false, 25);
        QCOMPARE(script.remaining(), 0);
    };
    // Turns a row into its controls. "1:=:Beta" gives ComboBox1 and Edit1 with "=" and "Beta";
    // "Up3:>=:01.02.2024" gives UpComboBox3 and UpEdit3, the upper of the two lines of a range.
    // The rest is joined with colons again, so a value that holds a time stays whole.
    auto controls = [](QDialog *d, const QString &row) {
        const QStringList p = row.split(QLatin1Char(':'));
        const bool side = p[0].startsWith(QLatin1String("Up")) || p[0].startsWith(QLatin1String("Lw"));
        const QString prefix = side ? p[0].left(2) : QString();
        const QString index = side ? p[0].mid(2) : p[0];
        return std::make_tuple(child<QComboBox>(d, prefix + "ComboBox" + index), child<QLineEdit>(d, prefix + "Edit" + index),
                               p[1], p.mid(2).join(QLatin1Char(':')));
    };
    run([&](QDialog *d) {
        for (const QString &row : rows) {
            auto [box, edit, op, value] = controls(d, row);
            box->setEditText(op);
            edit->setText(value);
        }
        child<QPlainTextEdit>(d, QStringLiteral("Memo"))->setPlainText(memo);
        child<QToolButton>(d, orJoin ? QStringLiteral("sbOr") : QStringLiteral("sbAnd"))->setChecked(true);
        click(d, QStringLiteral("btnApply"));
        return d->result();
    });
    QCOMPARE(f.items->filterSql(), condition);
    QCOMPARE(f.column(QStringLiteral("ID")), ids);
    // Opened again, the dialog shows the same rows, memo and join.
    run([&](QDialog *d) {
        for (const QString &row : rows) {
            auto [box, edit, op, value] = controls(d, row);
            // QCOMPARE ends its function with a bare return, which does not compile in a callback
            // that returns an int. The inner lambda returns nothing, so the macro can be used
            // there.
            [&] {
                QCOMPARE(box->currentText(), op);
                // The dialog may show a value with quotes or with a midnight time added, so both
                // are taken off before comparing: 'Beta' becomes Beta.
                QCOMPARE(edit->text().remove(QLatin1Char('\'')).remove(QStringLiteral(" 00:00:00")), value);
            }();
        }
        // With a memo alone the stored join is AND, as in the condition, so the OR button must be
        // up when the dialog is opened again.
        const bool memoOnly = rows.isEmpty();
        [&] {
            QCOMPARE(child<QPlainTextEdit>(d, QStringLiteral("Memo"))->toPlainText(), memo);
            QCOMPARE(child<QToolButton>(d, QStringLiteral("sbOr"))->isChecked(), orJoin && !memoOnly);
        }();
        click(d, QStringLiteral("btnCancel"));
        return d->result();
    });
    // The second opening was cancelled, so the condition must be the one applied the first time.
    QCOMPARE(f.items->filterSql(), condition);
}

void tst_GridDialogs::filterRowLimit_data()
{
    QTest::addColumn<QString>("typed");
    // The refused row uses -1 because 0 already has a meaning: no limit.
    QTest::addColumn<int>("limit");  // -1: refused
    QTest::addColumn<QString>("shown"); // in the box when opened again
    QTest::addColumn<QStringList>("ids");
    kivtest::addEngineColumn();
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + ":a number")) << "2" << 2 << "2" << QStringList{"2", "3"} << engine;
        QTest::newRow(qPrintable(engine + ":all rows")) << "Все" << 0 << "Все" << QStringList{"2", "3", "4", "5"} << engine;
        QTest::newRow(qPrintable(engine + ":empty")) << "" << 0 << "Все" << QStringList{"2", "3", "4", "5"} << engine;
        QTest::newRow(qPrintable(engine + ":no number")) << "50 OR 1=1" << -1 << "Все"
                                                         << QStringList{"1", "2", "3", "4", "5"} << engine;
    }
}

void tst_GridDialogs::filterRowLimit()
{
    QFETCH(QString, typed);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QFETCH(QStringList, ids);
    QFETCH(QString, engine);
    ListFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    f.tagAll();
    auto run = [&](const std::function<int(QDialog *)> &drive) {
        win::ScriptedDialogs script;
        script.runDialog(drive);
        // Only the refused row expects a message, and the message has to quote what was typed.
        // Queued in another row, it would be left over and fail the check of remaining().
        if (limit < 0)
            script.answerMessage(DialogAnswer::Ok, typed);
        proc<FilterIniProc>("_FilterByDBGridBIni")(f.items.get(), QStringLiteral("Список"), f.session.get(),
                                                   f.server.schema(), false, 25);
        QCOMPARE(script.remaining(), 0);
    };
    run([&](QDialog *d) {
        child<QComboBox>(d, QStringLiteral("cbRowLimit"))->setEditText(typed);
        // The condition gives the limit something to cut: items 2 to 5 match, so a limit of 2
        // leaves 2 and 3. In the refused row neither limit nor condition is applied, and all five
        // items stay.
        child<QPlainTextEdit>(d, QStringLiteral("Memo"))->setPlainText(QStringLiteral("ID > 1"));
        click(d, QStringLiteral("btnApply"));
        // After a refusal the dialog is still open with its old result, so it has to be cancelled
        // here to come to an end.
        if (d->result() != QDialog::Accepted)
            click(d, QStringLiteral("btnCancel"));
        return d->result();
    });
    QCOMPARE(f.items->rowLimit(), qMax(limit, 0));
    QCOMPARE(f.column(QStringLiteral("ID")), ids);
    if (limit < 0)
        return;
    // Opened again, the box shows the limit; a limit of none shows the all-rows item.
    run([&](QDialog *d) {
        [&] { QCOMPARE(child<QComboBox>(d, QStringLiteral("cbRowLimit"))->currentText(), shown); }();
        click(d, QStringLiteral("btnCancel"));
        return d->result();
    });
}

void tst_GridDialogs::filterFailureRestores_data()
{
    kivtest::addEngineRows();
}

void tst_GridDialogs::filterFailureRestores()
{
    QFETCH(QString, engine);
    ListFixture f(engine);
    KIV_REQUIRE_SERVER(f.server);
    f.tagAll();
    f.items->close();
    // A working filter is set first, so there is something to go back to: items 1 and 2.
    f.items->setFilterSql(QStringLiteral("((1=1)aNd(ID<3))"));
    f.items->open();
    win::ScriptedDialogs script;
    QStringList idsWhileOpen;
    script.runDialog([&](QDialog *d) {
        child<QPlainTextEdit>(d, QStringLiteral("Memo"))->setPlainText(QStringLiteral("NOSUCH = 1"));
        click(d, QStringLiteral("btnApply"));
        // Had the bad condition been accepted, the test would stop here; idsWhileOpen stays empty
        // and the comparison below fails.
        if (d->result() == QDialog::Accepted)
            return int(QDialog::Accepted);
        // Read while the dialog is still open. The old rows must be back as soon as the failure
        // has been reported, not just after closing.
        idsWhileOpen = f.column(QStringLiteral("ID"));
        child<QPlainTextEdit>(d, QStringLiteral("Memo"))->setPlainText(QStringLiteral("ID = 4"));
        // The same dialog is applied a second time, which shows that a failed attempt leaves it
        // usable and that the new condition replaces the old one completely.
        click(d, QStringLiteral("btnApply"));
        return d->result();
    });
    // The message comes up while the dialog callback is still running, so it is the second
    // reaction in the script. It has to contain the condition that failed.
    script.answerMessage(DialogAnswer::Ok, QStringLiteral("NOSUCH = 1"));
    proc<FilterIniProc>("_FilterByDBGridBIni")(f.items.get(), QStringLiteral("Список"), f.session.get(),
                                               f.server.schema(), false, 25);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(script.messages().first().caption, QStringLiteral("Неверные условия фильтрации"));
    QCOMPARE(idsWhileOpen, (QStringList{"1", "2"}));
    QCOMPARE(f.items->filterSql(), QStringLiteral("((1=1)aNd(ID = 4))"));
    QCOMPARE(f.column(QStringLiteral("ID")), QStringList{"4"});
}

void tst_GridDialogs::filterShowOnOpen_data()
{
    // One integer carries two facts in and out: 0 and 1 are the state of the box, and 2 hides the
    // box and comes back unchanged.
    QTest::addColumn<int>("given");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<int>("returned");
    QTest::newRow("hidden keeps the value") << 2 << false << false << 2;
    QTest::newRow("unchecked, then ticked") << 0 << true << true << 1;
    QTest::newRow("checked, left") << 1 << false << true << 1;
}

void tst_GridDialogs::filterShowOnOpen()
{
    QFETCH(int, given);
    QFETCH(bool, tick);
    QFETCH(bool, boxShown);
    QFETCH(int, returned);
    ListFixture &f = *m_bind;
    f.tagAll();
    bool shown = false;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        auto *box = child<QCheckBox>(d, QStringLiteral("cbShowOnOpen"));
        // isVisible() would also depend on whether the dialog itself is on the screen; isHidden()
        // tells about the box alone.
        shown = !box->isHidden();
        if (tick)
            box->setChecked(true);
        // The dialog is cancelled in all three rows, yet the ticked row returns 1: the box counts
        // even when the filter is not applied.
        click(d, QStringLiteral("btnCancel"));
        return d->result();
    });
    int value = given;
    proc<FilterByDBGridCProc>("_FilterByDBGridC")(&value, f.items.get(), QStringLiteral("Список"), f.session.get(),
                                                  f.server.schema());
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(shown, boxShown);
    QCOMPARE(value, returned);
}

void tst_GridDialogs::period_data()
{
    QTest::addColumn<QDateTime>("begin");
    QTest::addColumn<QDateTime>("min");
    QTest::addColumn<bool>("openBegin");
    QTest::addColumn<QDateTime>("lower");
    // The lower bound that applies when the caller gives none. Dates travel as day numbers counted
    // from 30.12.1899, so this is day 1, and 0.0 stays free to mean that no limit was given.
    const QDateTime open(QDate(1899, 12, 31), QTime(0, 0));
    QTest::newRow("no limits") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << QDateTime() << false << open;
    QTest::newRow("begin on the lower limit") << open << QDateTime() << true << open;
    // The begin lies before the caller's own limit, so it counts as open and the field starts at
    // the limit.
    QTest::newRow("own lower limit") << QDateTime(QDate(2020, 1, 1), QTime(0, 0))
                                     << QDateTime(QDate(2021, 1, 1), QTime(0, 0)) << true
                                     << QDateTime(QDate(2021, 1, 1), QTime(0, 0));
}

void tst_GridDialogs::period()
{
    QFETCH(QDateTime, begin);
    QFETCH(QDateTime, min);
    QFETCH(bool, openBegin);
    QFETCH(QDateTime, lower);
    double b = rtl::toDelphiDateTime(begin);
    double e = rtl::toDelphiDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    bool checked = false;
    QDateTime minimum;
    QDateTime maximum;
    win::ScriptedDialogs script;
    QString hint;
    QStringList periods;
    script.runDialog([&](QDialog *d) {
        // The starting state is recorded first, because the steps below change the box and both
        // fields.
        checked = child<QCheckBox>(d, QStringLiteral("cbOpenBegin"))->isChecked();
        hint = child<QCheckBox>(d, QStringLiteral("cbOpenEnd"))->toolTip();
        // The begin and the end are the selectors of one period control.
        auto *period = child<QWidget>(d, QStringLiteral("sdtPeriod"));
        for (QAction *item : period->findChild<QMenu *>()->actions())
            periods << item->text();
        auto *dtBegin = child<QDateTimeEdit>(period, QStringLiteral("BeginPeriod"));
        auto *dtEnd = child<QDateTimeEdit>(period, QStringLiteral("EndPeriod"));
        minimum = dtBegin->minimumDateTime();
        maximum = dtEnd->maximumDateTime();
        // An end before the begin is refused; the dialog stays open.
        child<QCheckBox>(d, QStringLiteral("cbOpenBegin"))->setChecked(false);
        dtBegin->setDateTime(minimum.addDays(10));
        dtEnd->setDateTime(minimum.addDays(1));
        click(d, QStringLiteral("btnOk"));
        // After the refusal the dialog is still open and has not been accepted, so the callback
        // itself ends it as rejected.
        return d->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    script.answerMessage(DialogAnswer::Ok, QStringLiteral("Дата начала должна быть меньше даты окончания"));
    const bool ok = proc<GetPeriodExProc>("_GetPeriodEx")(&b, &e, m_bind->session.get(), m_bind->server.schema(),
                                                         nullptr, nullptr,
                                                         min.isValid() ? rtl::toDelphiDateTime(min) : 0.0, 0.0, true,
                                                         u"Период");
    QCOMPARE(script.remaining(), 0);
    QVERIFY(!ok);
    QCOMPARE(checked, openBegin);
    QCOMPARE(minimum, lower);
    QCOMPARE(maximum, QDateTime(QDate(3000, 1, 1), QTime(0, 0)));
    // A rejected dialog must leave the caller's value alone, even though the begin field was
    // changed in it.
    QCOMPARE(b, rtl::toDelphiDateTime(begin));
    // The bound's hint in the operator's language: the month in Russian, whatever the
    // system's locale.
    QVERIFY2(hint.startsWith(QStringLiteral("01 января 3000 г.")), qPrintable(hint));
    QCOMPARE(periods, (QStringList{QStringLiteral("День"), QStringLiteral("Месяц"), QStringLiteral("Квартал"), QStringLiteral("Год")}));
}

void tst_GridDialogs::periodFieldsShowSeconds_data()
{
    QTest::addColumn<bool>("openEnds");
    QTest::newRow("period") << false;
    QTest::newRow("period with open ends") << true;
}

// Both fields of the period dialog show their whole value, seconds included.
void tst_GridDialogs::periodFieldsShowSeconds()
{
    QFETCH(bool, openEnds);
    // Uneven seconds are chosen on purpose: the values pass through a floating-point day number,
    // and a loss there would show in the last digits.
    double b = rtl::toDelphiDateTime(QDateTime(QDate(2026, 12, 18), QTime(4, 27, 10)));
    double e = rtl::toDelphiDateTime(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58)));
    QStringList shown;
    QList<int> hidden;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        d->show();
        QCoreApplication::processEvents();
        for (const char *name : {"BeginPeriod", "EndPeriod"}) {
            auto *field = child<QDateTimeEdit>(d, QString::fromLatin1(name));
            // The date field draws its text in a line edit of its own, and that inner line decides
            // how much of the text can be seen.
            auto *line = field->findChild<QLineEdit *>();
            shown << line->text();
            hidden << hiddenPixels(line);
        }
        d->hide();
        return int(QDialog::Rejected);
    });
    proc<GetPeriodExProc>("_GetPeriodEx")(&b, &e, m_bind->session.get(), m_bind->server.schema(), nullptr, nullptr, 0.0,
                                          0.0, openEnds, u"Период");
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(shown, (QStringList{QStringLiteral("18.12.2026 04:27:10"), QStringLiteral("28.12.2026 23:59:58")}));
    QCOMPARE(hidden, (QList<int>{0, 0}));
}

void tst_GridDialogs::folderLineShowsThePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("a folder to make") << QStringLiteral("/home/operator/kiv/export/terminals");
    // The temporary folder already exists here: Qt Test calls the _data functions after
    // initTestCase has run.
    QTest::newRow("an existing folder") << m_tmp.filePath(QStringLiteral("home/operator/kiv/export/terminals"));
}

// The folder dialog's line shows a folder of a usual depth whole.
void tst_GridDialogs::folderLineShowsThePath()
{
    QFETCH(QString, folder);
    // Only the folder below the temporary one is created. The other path is just passed in, to see
    // that the line shows it unchanged.
    if (folder.startsWith(m_tmp.path()))
        QVERIFY(QDir().mkpath(folder));
    QString shown;
    // Starts at -1 so that a dialog that never opened is not mistaken for a line that fits, which
    // gives 0.
    int hidden = -1;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        d->show();
        QCoreApplication::processEvents();
        auto *line = child<QLineEdit>(d, QStringLiteral("edDir"));
        shown = line->text();
        hidden = hiddenPixels(line);
        d->hide();
        return int(QDialog::Rejected);
    });
    QString dir = folder;
    proc<SelectDirProc>("_SelectDir")(&dir, m_bind->session.get(), m_bind->server.schema(), u"Каталог выгрузки",
                                      u"Выбор каталога");
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(shown, folder);
    QCOMPARE(hidden, 0);
}

void tst_GridDialogs::findMoves_data()
{
    // The match column is the position in the dialog's list: 0 for the whole value, 1 for its
    // beginning, 2 for any part. The names column holds the current record's name after each
    // button, not just at the end. In the inverted row the empty name is the first without an "a",
    // since the four before it all have one.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match");
    QTest::addColumn<bool>("inversion");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("beginning, then down") << "Имя" << "beta" << 1 << false << QStringList{"btnFirst", "btnDown"}
                                          << QStringList{"Beta", "Beta two"};
    QTest::newRow("up from the last") << "Имя" << "Beta" << 1 << false << QStringList{"btnLast", "btnUp"}
                                      << QStringList{"", "Beta two"};
    QTest::newRow("empty text finds the empty field") << "Имя" << "" << 0 << false << QStringList{"btnFirst"}
                                                      << QStringList{""};
    QTest::newRow("inverted any part") << "Имя" << "a" << 2 << true << QStringList{"btnFirst"} << QStringList{""};
    QTest::newRow("number, whole value") << "Сумма" << "7.25" << 0 << false << QStringList{"btnFirst"}
                                         << QStringList{"<b>Gamma</b>"};
    QTest::newRow("date, whole value") << "Дата" << "01.02.2024" << 0 << false << QStringList{"btnFirst"}
                                       << QStringList{"Beta"};
}

void tst_GridDialogs::findMoves()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(int, match);
    QFETCH(bool, inversion);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, names);
    win::Registry(win::RegistryRoot::CurrentUser).deleteKey(FindKey);
    ListFixture &f = *m_bind;
    f.tagAll();
    // The shared data set may stand anywhere after earlier tests, so the search starts from a
    // known record.
    f.items->first();
    QStringList seen;
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        auto *fields = child<QComboBox>(d, QStringLiteral("cbFields"));
        fields->setCurrentIndex(fields->findText(entry));
        child<QComboBox>(d, QStringLiteral("cbMatch"))->setCurrentIndex(match);
        child<QCheckBox>(d, QStringLiteral("cbInversion"))->setChecked(inversion);
        child<QComboBox>(d, QStringLiteral("cbText"))->setEditText(text);
        for (const QString &button : buttons) {
            // "btnLast" is not a button of the dialog but a word of this test: it moves the data
            // set to its last record, so that the search upwards has somewhere to start.
            if (button == QLatin1String("btnLast"))
                f.items->last();
            else
                click(d, button);
            seen << f.items->fieldByName(QStringLiteral("NAME"))->asString();
        }
        return int(QDialog::Accepted);
    });
    // Passed in as -1, which names no field, and filled by the dialog with the field that was
    // searched.
    int fieldIndex = -1;
    proc<FindExIniProc>("_FindByDBGridExBIni")(f.items.get(), nullptr, QStringLiteral("Список"), f.session.get(),
                                               f.server.schema(), &fieldIndex, false, 25);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(seen, names);
    QCOMPARE(f.items->field(fieldIndex)->displayLabel(), entry);
}

void tst_GridDialogs::findHistory_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Fifteen is the full length of the history. A new text pushes the oldest out, so old14
    // disappears. A text already known moves to the top without making the list longer.
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QStringLiteral("old%1").arg(i);
    QTest::newRow("new text on top of fifteen")
        << fifteen << "Alpha" << (QStringList{"Alpha"} + fifteen.mid(0, 14));
    QTest::newRow("known text moves to the top")
        << QStringList{"Beta", "Alpha", "Gamma"} << "Gamma" << QStringList{"Gamma", "Beta", "Alpha"};
    QTest::newRow("empty history") << QStringList{} << "Beta" << QStringList{"Beta"};
}

void tst_GridDialogs::findHistory()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    win::Registry registry(win::RegistryRoot::CurrentUser);
    registry.deleteKey(FindKey);
    {
        // The key is held only in this block, so what was written is closed before the dialog
        // reads it.
        win::RegistryKey key = registry.openKey(FindKey, true);
        for (int i = 0; i < stored.size(); ++i)
            key.writeString(QStringLiteral("Item%1").arg(i), stored[i]);
        // The only value that is not 0 is the fourth, and the callback finds the case-sensitive
        // box ticked by it. After the search the line must read "1;0;0;1;0", so this setting has
        // to survive the run.
        key.writeString(QStringLiteral("Settings"), QStringLiteral("0;0;0;1;0"));
    }
    ListFixture &f = *m_bind;
    f.tagAll();
    win::ScriptedDialogs script;
    QStringList offered;
    script.runDialog([&](QDialog *d) {
        auto *box = child<QComboBox>(d, QStringLiteral("cbText"));
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        [&] { QVERIFY(child<QCheckBox>(d, QStringLiteral("cbCaseSensitive"))->isChecked()); }();
        auto *fields = child<QComboBox>(d, QStringLiteral("cbFields"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("Имя")));
        child<QComboBox>(d, QStringLiteral("cbMatch"))->setCurrentIndex(1);
        box->setEditText(text);
        click(d, QStringLiteral("btnFirst"));
        return int(QDialog::Accepted);
    });
    // Queued second, as the not-found window opens while the find dialog is still running. The
    // text enters the history even though nothing was found.
    if (text == QLatin1String("Gamma"))
        script.runDialog([](QDialog *) { return int(QDialog::Accepted); }); // no name starts with Gamma
    proc<FindExIniProc>("_FindByDBGridExBIni")(f.items.get(), nullptr, QStringLiteral("Список"), f.session.get(),
                                               f.server.schema(), nullptr, false, 25);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(offered, stored);
    const win::RegistryKey key = registry.openKeyReadOnly(FindKey);
    QStringList items;
    // Reads up to the first missing number, so a gap in the numbering would show as a list that is
    // too short.
    for (int i = 0; i < 15 && key.valueExists(QStringLiteral("Item%1").arg(i)); ++i)
        items << key.readString(QStringLiteral("Item%1").arg(i));
    QCOMPARE(items, expected);
    QCOMPARE(key.readString(QStringLiteral("Settings")), QStringLiteral("1;0;0;1;0"));
}

void tst_GridDialogs::findNotFound()
{
    win::Registry(win::RegistryRoot::CurrentUser).deleteKey(FindKey);
    ListFixture &f = *m_bind;
    f.tagAll();
    // From the last record there is nothing further down, so the search must fail although Alpha
    // does stand at the top of the list.
    f.items->last();
    const int last = f.items->recNo();
    win::ScriptedDialogs script;
    bool downEnabledAfter = true;
    script.runDialog([&](QDialog *d) {
        auto *fields = child<QComboBox>(d, QStringLiteral("cbFields"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("Имя")));
        child<QComboBox>(d, QStringLiteral("cbText"))->setEditText(QStringLiteral("Alpha"));
        click(d, QStringLiteral("btnDown"));
        // After a failed search downwards the button is switched off; pressing it again from the
        // same record could give no other result.
        downEnabledAfter = child<QPushButton>(d, QStringLiteral("btnDown"))->isEnabled();
        return int(QDialog::Accepted);
    });
    QString header;
    QString body;
    script.runDialog([&](QDialog *d) {
        header = child<QLabel>(d, QStringLiteral("lbHeader"))->text();
        body = child<QLabel>(d, QStringLiteral("lbText"))->text();
        return int(QDialog::Accepted);
    });
    proc<FindExIniProc>("_FindByDBGridExBIni")(f.items.get(), nullptr, QStringLiteral("Список"), f.session.get(),
                                               f.server.schema(), nullptr, false, 25);
    QCOMPARE(script.remaining(), 0);
    // The search may visit other records on its way, but when it finds nothing the data set must
    // stand where it stood.
    QCOMPARE(f.items->recNo(), last);
    QCOMPARE(header, QStringLiteral("<Имя>"));
    QCOMPARE(body, QStringLiteral("Полных \"совпадений\" не найдено\r\n      <Alpha>      "));
    QVERIFY(!downEnabledAfter);
}

void tst_GridDialogs::pickers_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    // Each character is the mark of one of the five items in order. Mode 0 marks, 1 clears and 3
    // inverts. A filter limits the work to the rows it lets through: marking among the marked ones
    // changes nothing. In the last two rows each changed record drops out of its own filter, and
    // the run still has to reach the remaining ones.
    QTest::newRow("mark all") << "+-+--" << "" << 0 << "+++++";
    QTest::newRow("clear all") << "+-+--" << "" << 1 << "-----";
    QTest::newRow("invert") << "+-+--" << "" << 3 << "-+-++";
    QTest::newRow("mark all, filtered to marked") << "+-+--" << "RCHECK='+'" << 0 << "+-+--";
    QTest::newRow("invert, filtered to unmarked") << "+-+--" << "RCHECK='-'" << 3 << "+++++";
    QTest::newRow("clear, filtered to marked") << "+-+--" << "RCHECK='+'" << 1 << "-----";
}

void tst_GridDialogs::pickers()
{
    QFETCH(QString, preset);
    QFETCH(QString, filter);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    ListFixture &f = *m_bind;
    // Any filter from an earlier test is lifted first, or the loop would skip records and put the
    // marks on the wrong items.
    f.items->setFiltered(false);
    db::Field *mark = f.items->fieldByName(QStringLiteral("RCHECK"));
    int i = 0;
    for (f.items->first(); !f.items->isEof(); f.items->next()) {
        f.items->edit();
        mark->setValue(QString(preset[i++]));
        f.items->post();
    }
    f.items->setFilter(filter);
    f.items->setFiltered(!filter.isEmpty());
    proc<RunSelectDSProc>("RunSelectDS")(f.items.get(), mode, QStringLiteral("ignored"), true);
    // Lifted again before reading, so that all five marks are compared and not only those that
    // pass the filter.
    f.items->setFiltered(false);
    QCOMPARE(f.column(QStringLiteral("RCHECK")).join(QString()), expected);
}

void tst_GridDialogs::progressGauge_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("gauge"); // after positions 1, 2, ...
    QList<int> tens;
    // With a step of 10 the gauge moves only on full tens: position 9 still shows 0, 10 to 19 show
    // 10, and 100 shows 100. Integer division gives just that.
    for (int p = 1; p <= 100; ++p)
        tens << (p / 10) * 10;
    QTest::newRow("step 10 of 100") << 100 << 10 << tens;
    QTest::newRow("step 1 of 4") << 4 << 1 << QList<int>{25, 50, 75, 100};
    QTest::newRow("maximum 0") << 0 << 1 << QList<int>{0, 0, 0};
}

void tst_GridDialogs::progressGauge()
{
    QFETCH(int, max);
    QFETCH(int, step);
    QFETCH(QList<int>, gauge);
    IProgress_001 *progress = nullptr;
    QVERIFY(proc<GetIProgressExProc>("GetIProgressEx")(&progress, QStringLiteral("Загрузка"), QStringLiteral("start"),
                                                       max, step));
    QWidget *window = topLevel(QStringLiteral("ManagerInd"));
    QVERIFY(window);
    auto *bar = child<QProgressBar>(window, QStringLiteral("Gauge"));
    // With a maximum of 0 there is no share of the work to show, so the bar must be hidden.
    QCOMPARE(bar->isVisible(), max > 0);
    QList<int> seen;
    for (int p = 1; p <= gauge.size(); ++p) {
        QVERIFY(progress->AdvanceProgress(QStringLiteral("row %1").arg(p)));
        // A Qt progress bar that has not been given a value reports one below its minimum, that is
        // -1; it is counted as 0 here.
        seen << qMax(0, bar->value());
    }
    QCOMPARE(seen, gauge);
    // The guarded pointer turns null when the window is destroyed. The caller owns the progress
    // object, and deleting it must take the window along at once, without waiting for the event
    // loop.
    QPointer<QWidget> guard(window);
    delete progress;
    QVERIFY(guard.isNull());
}

void tst_GridDialogs::progressEscape()
{
    IProgress_001 *progress = nullptr;
    QVERIFY(proc<ProgressProc>("GetIProgress")(&progress, QStringLiteral("Загрузка данных..."), 10));
    QWidget *window = topLevel(QStringLiteral("ManagerInd"));
    QVERIFY(window);
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Загрузка  (")));
    // After Esc the calls return false, which is how the working code learns that it should stop.
    // The second call shows that merely asking does not clear the state.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!progress->AdvanceProgress(QStringLiteral("next")));
    QVERIFY(!progress->SetProgressName(QStringLiteral("still")));
    QVERIFY(window->windowTitle().endsWith(QStringLiteral("Выполнение прервано")));
    // Any key but Esc stands for going on; here it is the letter A, and the next step returns true
    // again.
    QTest::keyClick(window, Qt::Key_A);
    QVERIFY(progress->AdvanceProgress(QStringLiteral("again")));
    delete progress;
}

void tst_GridDialogs::progressTitleWhole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("loading") << QStringLiteral("Загрузка") << QStringLiteral("ESC для отмены");
    QTest::newRow("loading the services") << QStringLiteral("Загрузка модулей обслуживания") << QStringLiteral("ESC для отмены");
}

// The progress window's title holds the caption and its Esc hint: the window is as wide
// as that title when shown and when a later step gives it a longer caption.
void tst_GridDialogs::progressTitleWhole()
{
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    IProgress_001 *progress = nullptr;
    QVERIFY(proc<GetIProgressExProc>("GetIProgressEx")(&progress, caption, QStringLiteral("start"), 10, 1));
    // Deletes the progress object, and its window with it, also when a check below ends the test
    // early.
    const auto done = qScopeGuard([&] { delete progress; });
    QWidget *window = topLevel(QStringLiteral("ManagerInd"));
    QVERIFY(window);
    // The frame has its real width only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), caption + QStringLiteral("  (") + hint + u')');
    QVERIFY2(window->frameGeometry().width() >= titleRoom(window->windowTitle()),
             qPrintable(QString::number(window->frameGeometry().width())));
    // More than twice the first caption, for example "Загрузка: Загрузка", so a window that kept
    // its first width would be measured against a wider title.
    const QString longer = caption + QStringLiteral(": ") + caption;
    QVERIFY(progress->ResetProgressEx(longer, QStringLiteral("next"), 10));
    QCOMPARE(window->windowTitle(), longer + QStringLiteral("  (") + hint + u')');
    QVERIFY2(window->frameGeometry().width() >= titleRoom(window->windowTitle()),
             qPrintable(QString::number(window->frameGeometry().width())));
}

void tst_GridDialogs::report_data()
{
    // The position in the dialog's format list: 0 for HTML, 1 for text and 2 for the spreadsheet.
    // It also picks the file extension in report().
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("withChild");
    QTest::addColumn<bool>("onlyMarked");
    QTest::newRow("text with details") << 1 << true << false;
    QTest::newRow("spreadsheet, marked only") << 2 << false << true;
    QTest::newRow("html with details") << 0 << true << false;
    QTest::newRow("html, marked only") << 0 << false << true;
}

void tst_GridDialogs::report()
{
    QFETCH(int, format);
    QFETCH(bool, withChild);
    QFETCH(bool, onlyMarked);
    ListFixture &f = *m_bind;
    // Undoes what earlier tests may have left on the shared data set, a filter, a condition or an
    // order, because the expected report lists all items by ID.
    f.items->setFiltered(false);
    f.items->close();
    f.items->setFilterSql(QString());
    f.items->macroByName(QStringLiteral("FIELD")).setValue(QStringLiteral("ID"));
    f.items->open();
    // Items 2, 4 and 5 are marked. Item 3, whose name holds HTML tags, is not, which is used
    // further down.
    const QString marks = QStringLiteral("-+-++");
    int i = 0;
    for (f.items->first(); !f.items->isEof(); f.items->next()) {
        f.items->edit();
        f.items->fieldByName(QStringLiteral("RCHECK"))->setValue(QString(marks[i++]));
        f.items->post();
    }
    // The report walks through all records and must come back to this one; the check after the
    // call relies on it.
    f.items->setRecNo(2);
    std::unique_ptr<db::Query> lines = withChild ? f.detail() : nullptr;
    const QString base = m_tmp.filePath(QStringLiteral("my report"));
    static const QStringList ext = {".html", ".txt", ".xls"};
    // The dialog is given "my report" without an extension. The file must appear with the space
    // replaced by an underscore and the extension of the chosen format.
    const QString file = m_tmp.filePath(QStringLiteral("my_report") + ext[format]);
    // Two rows write the same HTML name, so a file from the row before could pass for the result
    // of this one.
    QFile::remove(file);
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        child<QComboBox>(d, QStringLiteral("rgFormat"))->setCurrentIndex(format);
        child<QLineEdit>(d, QStringLiteral("edFile"))->setText(base);
        child<QCheckBox>(d, QStringLiteral("cbOnlyMarked"))->setChecked(onlyMarked);
        click(d, QStringLiteral("btnCreate"));
        return d->result();
    });
    script.answerMessage(DialogAnswer::Ok, QStringLiteral("Отчет сохранен"));
    proc<GridReportIniProc>("GridReportIni")(f.items.get(), lines.get(), QStringLiteral("Товары & цены"),
                                             QStringLiteral("Строки"), QString(), false, 25);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(f.items->recNo(), 2);
    const QString written = readFile(file);
    QVERIFY2(!written.isEmpty(), qPrintable(file));
    QStringList expected;
    const QList<ItemRow> rows = itemRows();
    if (format == 0) {
        QVERIFY(written.contains(QStringLiteral("charset=utf-8")));
        // True for exactly one of the two cases: the full report must hold the escaped name, and
        // the report of marked items must not, as that item is unmarked.
        QVERIFY(written.contains(QStringLiteral("&lt;b&gt;Gamma&lt;/b&gt;")) != onlyMarked);
        QVERIFY(!written.contains(QStringLiteral("<b>Gamma")));
        QVERIFY(written.contains(QStringLiteral("Товары &amp; цены")));
        // With details the heading of the items is repeated for each item, so there are five such
        // tables; without them there is one.
        const int parentSections = withChild ? rows.size() : 1;
        QCOMPARE(written.count(QStringLiteral("<TABLE border=1 ")), parentSections);
        int valueRows = 0;
        for (int r = 0; r < rows.size(); ++r)
            if (!onlyMarked || marks[r] == u'+')
                valueRows += 1 + (withChild ? rows[r].id % 3 : 0);
        QCOMPARE(written.count(QStringLiteral("<TR>\r\n<TD")), valueRows);
        // Only the fifth item's name is empty, and that item is marked.
        QCOMPARE(written.count(QStringLiteral("<FONT size=2><BR></FONT>")), 1);
        return;
    }
    // The text and the spreadsheet share this expectation: both are lines of values with a tab
    // after each one, the last included.
    expected << QStringLiteral("Отчет");
    const QString parentHead = QStringLiteral("Номер\tИмя\tСумма\tДата\t");
    if (!withChild)
        expected << QString() << QStringLiteral("Товары & цены") << parentHead;
    for (int r = 0; r < rows.size(); ++r) {
        if (onlyMarked && marks[r] != u'+')
            continue;
        if (withChild)
            expected << QString() << QStringLiteral("Товары & цены") << parentHead;
        expected << QStringLiteral("%1\t%2\t%3\t%4\t").arg(rows[r].id).arg(rows[r].name, amountText(rows[r].amount),
                                                             dateText(rows[r].dt));
        if (withChild) {
            // An item without detail lines, such as the one with id 3, still gets the caption and
            // heading of the detail part.
            expected << QString() << QStringLiteral("Строки") << QStringLiteral("Строка\t");
            for (int line = 1; line <= rows[r].id % 3; ++line)
                expected << QStringLiteral("line %1.%2\t").arg(rows[r].id).arg(line);
        }
    }
    QCOMPARE(written, expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void tst_GridDialogs::amountInSessionLocale_data()
{
    // Each locale has one row where the amount is typed and one where the given amount is only
    // confirmed. The result has two decimals in both, so "7,5" comes back as "7,50".
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("returned");
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("ru typed") << russian << QString() << QStringLiteral("1234,5") << QStringLiteral("0,00")
                              << QStringLiteral("1234,50");
    QTest::newRow("ru kept") << russian << QStringLiteral("7,5") << QString() << QStringLiteral("7,50")
                             << QStringLiteral("7,50");
    QTest::newRow("en typed") << english << QString() << QStringLiteral("1234.5") << QStringLiteral("0.00")
                              << QStringLiteral("1234.50");
    QTest::newRow("en kept") << english << QStringLiteral("7.5") << QString() << QStringLiteral("7.50")
                             << QStringLiteral("7.50");
}

// The amount dialog in the session's locale (the operator's language sets the default
// one): it shows the amount with the session's decimal separator, takes that separator
// as typed, and an amount given or typed comes back as it was, never as 0.
void tst_GridDialogs::amountInSessionLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, returned);
    // Remembers the default locale, which holds for the whole process. The guard puts it back even
    // if a comparison fails, as later tests format amounts with it.
    const QLocale session;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&] { QLocale::setDefault(session); });
    win::ScriptedDialogs script;
    QString opened;
    script.runDialog([&](QDialog *d) {
        auto *edit = child<QLineEdit>(d, QStringLiteral("edValue"));
        opened = edit->text();
        if (!typed.isEmpty()) {
            // Typed key by key over the selected text, so the input passes the checks the field
            // makes while typing, which setText() would go round.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        click(d, QStringLiteral("btnOk"));
        return d->result();
    });
    QString value = given;
    QVERIFY(proc<CurrencyStrProc>("GetCurrencyStr")(QStringLiteral("Сумма"), QString(), &value));
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(opened, shown);
    QCOMPARE(value, returned);
}

void tst_GridDialogs::smallDialogs()
{
    // The description's optional group caption and the refused empty text.
    {
        win::ScriptedDialogs script;
        QString group;
        script.runDialog([&](QDialog *d) {
            group = child<QGroupBox>(d, QStringLiteral("gbText"))->title();
            child<QPlainTextEdit>(d, QStringLiteral("mmText"))->setPlainText(QStringLiteral("one\ntwo"));
            click(d, QStringLiteral("btnOk"));
            return d->result();
        });
        QString text;
        QVERIFY(proc<DescProc>("GetDesc")(&text, QStringLiteral("Причина"), 100));
        QCOMPARE(group, QStringLiteral("Описание причины (необязательно)"));
        // Line ends go out as \r\n, with one more after the last line.
        QCOMPARE(text, QStringLiteral("one\r\ntwo\r\n"));
    }
    {
        win::ScriptedDialogs script;
        bool stayed = false;
        script.runDialog([&](QDialog *d) {
            // Two spaces count as no text. The dialog reports that, stays open and has to be
            // cancelled, and the caller's text is left as it was.
            child<QPlainTextEdit>(d, QStringLiteral("mmText"))->setPlainText(QStringLiteral("  "));
            click(d, QStringLiteral("btnOk"));
            stayed = d->result() != QDialog::Accepted;
            click(d, QStringLiteral("btnCancel"));
            return d->result();
        });
        script.answerMessage(DialogAnswer::Ok, QStringLiteral("Введите текст"));
        QString text = QStringLiteral("kept");
        QVERIFY(!proc<DescProc>("GetDescNotEmpty")(&text, QStringLiteral("Причина"), 100));
        QVERIFY(stayed);
        QCOMPARE(text, QStringLiteral("kept"));
        QCOMPARE(script.remaining(), 0);
    }
    // The name dialog trims; the amount dialog shows 0.00 for an empty value.
    {
        win::ScriptedDialogs script;
        script.runDialog([&](QDialog *d) {
            child<QLineEdit>(d, QStringLiteral("edName"))->setText(QStringLiteral("  Новая  "));
            click(d, QStringLiteral("btnOk"));
            return d->result();
        });
        QString value = QStringLiteral("old");
        QVERIFY(proc<InputQueryProc>("zavInputQuery")(QStringLiteral("Схема"), QStringLiteral("Имя"),
                                                     QStringLiteral("Да"), QStringLiteral("Нет"), &value, 5));
        QCOMPARE(value, QStringLiteral("Новая"));
    }
    {
        win::ScriptedDialogs script;
        QString shown;
        script.runDialog([&](QDialog *d) {
            shown = child<QLineEdit>(d, QStringLiteral("edValue"))->text();
            return int(QDialog::Rejected);
        });
        // The empty value shows as zero with two decimals in the field, but cancelling must not
        // write that zero back.
        QString value;
        QVERIFY(!proc<CurrencyStrProc>("GetCurrencyStr")(QStringLiteral("Сумма"), QString(), &value));
        QCOMPARE(shown, QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("00"));
        QVERIFY(value.isEmpty());
    }
    // The list editor replaces the list only when accepted.
    for (bool accept : {false, true}) {
        win::ScriptedDialogs script;
        script.runDialog([&](QDialog *d) {
            child<QPlainTextEdit>(d, QStringLiteral("mmList"))->appendPlainText(QStringLiteral("c"));
            click(d, accept ? QStringLiteral("btnAccept") : QStringLiteral("btnCancel"));
            return d->result();
        });
        QStringList list{"a", "b"};
        QCOMPARE(proc<StringListProc>("EditStringList")(&list, QStringLiteral("Список")), accept);
        QCOMPARE(list, accept ? QStringList({"a", "b", "c"}) : QStringList({"a", "b"}));
    }
    // Free names.
    const QString taken = m_tmp.filePath(QStringLiteral("report.txt"));
    // Opening for writing creates the file, and the temporary object closes it again at the end of
    // the statement. Only its existence matters here.
    QFile(taken).open(QIODevice::WriteOnly);
    QString result;
    proc<FileNameProc>("GetFileName")(&result, taken);
    // The two exports number differently: GetFileName puts a number from 0 behind the name, while
    // GetSHFileName puts "копия (n)" before it and takes the first free n. A name that is free
    // comes back unchanged.
    QCOMPARE(result, m_tmp.filePath(QStringLiteral("report0.txt")));
    QFile(m_tmp.filePath(QStringLiteral("копия (1) report.txt"))).open(QIODevice::WriteOnly);
    proc<FileNameProc>("GetSHFileName")(&result, taken);
    QCOMPARE(result, m_tmp.filePath(QStringLiteral("копия (2) report.txt")));
    proc<FileNameProc>("GetFileName")(&result, m_tmp.filePath(QStringLiteral("free.txt")));
    QCOMPARE(result, m_tmp.filePath(QStringLiteral("free.txt")));
    // The viewer refuses an empty data set; the one that shows empty ones does not.
    {
        ListFixture &f = *m_bind;
        // No item has a negative id, so this filter makes the shared data set empty without
        // touching its records.
        f.items->setFilter(QStringLiteral("ID < 0"));
        f.items->setFiltered(true);
        win::ScriptedDialogs script;
        script.answerMessage(DialogAnswer::Ok, QStringLiteral("Нет записей"));
        proc<ShowDataSetProc>("ShowDataSet")(f.items.get(), QStringLiteral("Список"));
        int width = 0;
        // Queued only after the first call, so had ShowDataSet opened a dialog for the empty set,
        // there would have been no reaction for it.
        script.runDialog([&](QDialog *d) {
            width = d->width();
            return int(QDialog::Accepted);
        });
        proc<ShowDataSetDescRCProc>("ShowDataSetA")(f.items.get(), QStringLiteral("Список"), QString(), -1, 300);
        // Lifted before the comparisons, so a failure in them does not leave the shared data set
        // filtered for the tests that follow.
        f.items->setFiltered(false);
        QCOMPARE(script.remaining(), 0);
        QCOMPARE(width, 300);
    }
}

void tst_GridDialogs::storedReports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("view");
    QTest::addColumn<bool>("shell");
    // The same content is written for all three rows, so the file's extension alone decides
    // between the desktop's opener and the built-in preview.
    QTest::newRow("view pdf: shell") << "a.pdf" << true << true;
    QTest::newRow("print .qr: shell") << "a.qr" << false << true;
    QTest::newRow("view .qrp: preview") << "a.qrp" << true << false;
}

void tst_GridDialogs::storedReports()
{
    QFETCH(QString, file);
    QFETCH(bool, view);
    QFETCH(bool, shell);
    const QString path = m_tmp.filePath(file);
    {
        // One page holding a line of text, in the stored report format.
        QPicture page;
        QPainter painter(&page);
        painter.drawText(10, 10, QStringLiteral("page"));
        painter.end();
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QDataStream stream(&out);
        // The order and width of these values are the file format, so they must match what the
        // preview reads. The fixed-size integers keep the layout the same on all platforms. The
        // file is closed at the end of the block, before the export opens it.
        stream << QByteArrayLiteral("KIVREPORT") << qint32(1) << QSizeF(210, 297) << qint32(1)
               << QByteArray(page.data(), int(page.size()));
    }
    ShellOpenCapture opener;
    const QStringList &opened = opener.opened;
    win::ScriptedDialogs script;
    QString title;
    // A dialog is expected only for the preview. In the other rows the script stays empty and the
    // captured path is the evidence.
    if (!shell)
        script.runDialog([&](QDialog *d) {
            title = d->windowTitle();
            return int(QDialog::Rejected);
        });
    if (view)
        proc<RepViewProc>("RepView")(path, m_bind->session.get(), m_bind->server.schema(), 0);
    else
        proc<RepPrintProc>("RepPrint")(path);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(opened, shell ? QStringList{path} : QStringList{});
    if (!shell)
        QCOMPARE(title, QStringLiteral("Отчет из файла ") + path);
}

void tst_GridDialogs::storedReportsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("message");
    QTest::newRow("view of a missing file") << "gone.pdf" << QByteArray() << false << true << "не найден";
    QTest::newRow("print of a missing file") << "gone.doc" << QByteArray() << false << false << "не найден";
    QTest::newRow("launcher") << "report.desktop" << QByteArray("[Desktop Entry]\nType=Application\nExec=xterm\n")
                              << false << true << "это программа";
    QTest::newRow("script named as a text") << "report.txt" << QByteArray("#!/bin/sh\necho\n") << true << true
                                            << "это программа";
    // A copy of this test program, named as a document and not marked executable.
    QTest::newRow("program") << "report.pdf" << QByteArray("@self") << false << false << "это программа";
}

// Only documents reach the desktop's opener; a missing file is reported, not passed on.
void tst_GridDialogs::storedReportsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(bool, view);
    QFETCH(QString, message);
    const QString path = m_tmp.filePath(file);
    QFile::remove(path);
    // The first 4096 bytes of the running program are enough to be recognised by their content.
    // The name says pdf and the executable flag is not set, so neither of those can give it away.
    if (content == "@self") {
        QFile self(QCoreApplication::applicationFilePath());
        QVERIFY(self.open(QIODevice::ReadOnly));
        content = self.read(4096);
    }
    // A row without content leaves the path without a file; the removal above makes sure that none
    // is left from an earlier row.
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        if (executable)
            QVERIFY(out.setPermissions(out.permissions() | QFile::ExeOwner));
    }
    ShellOpenCapture opener;
    const QStringList &opened = opener.opened;
    win::ScriptedDialogs script;
    // Each row expects exactly one message, and its text must tell a missing file from a program.
    script.answerMessage(DialogAnswer::Ok, message);
    if (view)
        proc<RepViewProc>("RepView")(path, m_bind->session.get(), m_bind->server.schema(), 0);
    else
        proc<RepPrintProc>("RepPrint")(path);
    QCOMPARE(script.remaining(), 0);
    QVERIFY(opened.isEmpty());
}

// Supplies main() with the widget application the dialogs need. The include after it brings in the
// meta-object code for the test class, which is declared in this source and not in a header.
QTEST_MAIN(tst_GridDialogs)
#include "tst_griddialogs.moc"

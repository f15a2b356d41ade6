// The host's windows that need no database: file version lists and their exports, the
// table layout of data-set printing, plug-ins, and the registration dialog's probe of
// the program folder's modules.

#include "DLLLoaderIMPL.h"
#include "UnitReport.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "textcodec.h"
#include "uHostBeep.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uPultronPlugins.h"
#include "uShowVer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// Resizing a newly written file fills it with zero bytes up to the size, so the file has the
// wanted length but no version block. An existing file of that name is replaced.
QString writeFile(const QString &folder, const QString &name, qint64 size)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.resize(size);
    return path;
}

// Resolving the symbol loads the library if needed, and a library already loaded from this path
// shares its memory, so the log is the one the running plug-in writes. The reference points into
// the library and must not be used after an unload. Without a PluginLog function the shared empty
// list is returned.
QStringList &pluginLog(const QString &path)
{
    QLibrary library(path);
    auto log = reinterpret_cast<QStringList *(*)()>(library.resolve("PluginLog"));
    static QStringList none;
    return log ? *log() : none;
}

// The name serves as the label too; a test that needs another title sets Label afterwards.
TReportField field(const char *name, db::FieldType type, int width, bool visible = true)
{
    return {QString::fromLatin1(name), QString::fromLatin1(name), type, width, visible};
}

} // namespace

// Every test and data row gets its own temporary program folder, which is filled with generated
// files or with copies of the fixture modules before the code under test looks at it. Windows are
// built directly and their lines compared, while modal dialogs and messages are answered from a
// queue of scripted replies. Libraries, the beeper and the current directory are global to the
// process, so the tests that touch them put them back themselves.
class tst_HostWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileVersion_data();
    void fileVersion();
    void versionBlock();
    void missingFile();
    void exportCells();
    void uploadList();
    void emptyList();
    void reportLayout_data();
    void reportLayout();
    void reportColumnsHoldTitles();
    void reportAlignment_data();
    void reportAlignment();
    void plugins();
    void pluginRebuilds();
    void registration_data();
    void registration();
    void registrationRefusesEmptyChoice();
    void registrationProgress_data();
    void registrationProgress();
    void notLoadedList();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs once before the other tests. File sizes are shown with group separators, and a fixed locale
// makes 1234567 read 1,234,567 on any machine.
void tst_HostWindows::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// The folder is made known before the configuration is reset, so that what follows starts from
// this empty folder.
void tst_HostWindows::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    win::setProgramFolder(m_folder->path());
    ResetPultronCfg();
}

// The temporary folder is destroyed last, when the program folder no longer names it.
void tst_HostWindows::cleanup()
{
    ResetPultronCfg();
    win::setProgramFolder(QString());
    m_folder.reset();
}

void tst_HostWindows::fileVersion_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("sizeText");
    // A size of 0 gives an empty text, not "0".
    QTest::newRow("empty file") << qint64(0) << QString();
    QTest::newRow("seven digits") << qint64(1234567) << QStringLiteral("1,234,567");
}

// A file without a version block: its size and times, empty version columns.
void tst_HostWindows::fileVersion()
{
    QFETCH(qint64, size);
    QFETCH(QString, sizeText);
    const TFileVersion file(writeFile(m_folder->path(), QStringLiteral("plain.bin"), size));
    // Seven entries in the form Key=value are present even without a version block; Value looks
    // one up by its key, and FileName comes first.
    QCOMPARE(file.Count(), 7);
    QCOMPARE(file.Data.first(), QStringLiteral("FileName=plain.bin"));
    QCOMPARE(file.Value(QStringLiteral("FileSize")), sizeText);
    // The time starts with a blank, which makes it 15 characters long: 1 + 8 for the date + 1 + 5
    // for the time. The column widths in uploadList build on that.
    QCOMPARE(file.Value(QStringLiteral("LastChange")), u' ' + file.Changed.toString(QStringLiteral("dd.MM.yy hh:mm")));
    for (const char *key : {"FileDescription", "ProductVersion", "ProductName"})
        QVERIFY(file.Value(QString::fromLatin1(key)).isEmpty());
    QCOMPARE(file.BuildFlag, quint8(0));
}

// The test program serves as the sample, so it has to be built with these version strings. They
// are Cyrillic and so cover the decoding as well; the product version is left empty, and the build
// flag is 1 where a file without the block has 0.
void tst_HostWindows::versionBlock()
{
    const TFileVersion file(QCoreApplication::applicationFilePath());
    QCOMPARE(file.Value(QStringLiteral("FileDescription")), QStringLiteral("Проверочный модуль"));
    QCOMPARE(file.Value(QStringLiteral("ProductName")), QStringLiteral("Проверка"));
    QCOMPARE(file.Value(QStringLiteral("ProductVersion")), QString());
    QCOMPARE(file.BuildFlag, quint8(1));
}

// The constructor itself reports the absent file, so the reply is queued before the object is
// made. After that the data stops at the name, with no size or time entries.
void tst_HostWindows::missingFile()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok);
    const TFileVersion file(QDir(m_folder->path()).filePath(QStringLiteral("absent.dll")));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(file.Data, QStringList{QStringLiteral("FileName=absent.dll")});
}

// A name of exactly the column's export width touches the next column; a longer one
// is cut to one character less and followed by a blank.
void tst_HostWindows::exportCells()
{
    // 21 + 4 characters make exactly 25, the width of the name column; the longer name has 26 + 4
    // = 30 and keeps its first 24.
    const QString exact = QString(21, u'a') + QStringLiteral(".txt");
    const QString longer = QString(26, u'b') + QStringLiteral(".txt");
    // The caption also becomes the file name, with the colon, the quotes and the slash each
    // replaced by an underscore: "/x" in its quotes turns into __x_.
    TShowVer window(QStringLiteral("Список: Каталог \"/x\""), QStringLiteral("Список"),
                    {writeFile(m_folder->path(), exact, 1), writeFile(m_folder->path(), longer, 1)}, false);
    window.Fill();
    const QStringList lines = window.ExportLines();
    // A title line, a rule of asterisks as long as the title line, and one line for each of the
    // two files.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).size(), 165);
    QCOMPARE(lines.at(1), QString(165, u'*'));
    QCOMPARE(lines.at(2).left(26), exact + u' ');
    QCOMPARE(lines.at(3).left(26), QString(24, u'b') + QStringLiteral("  "));

    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral(".txt\""));
    // The export is written to the current directory, so that is moved to the test's folder for
    // the one call. It is put back before any check that could end the test early, as cleanup
    // deletes the folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_folder->path());
    window.actExportToFile->trigger();
    QDir::setCurrent(previous);
    QCOMPARE(dialogs.remaining(), 0);
    // The caption's folder and quotes do not make a path.
    QFile saved(QDir(m_folder->path()).filePath(QStringLiteral("Список_ Каталог __x_.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved text is in code page 1251 with CR LF line ends, so it has to be decoded before it
    // can be compared.
    QCOMPARE(rtl::fromCp1251(saved.readAll()).split(QStringLiteral("\r\n")).first(), lines.first());
}

void tst_HostWindows::uploadList()
{
    // 30 characters fill the upload list's name column exactly, and still the name is cut to 28.
    // Two blanks of padding and the separator make the 31 characters compared below.
    const QString name = QString(30, u'c');
    TShowVer window(QStringLiteral("Все"), QStringLiteral("Все"), {writeFile(m_folder->path(), name, 5)}, true);
    window.Fill();
    const QStringList lines = window.UploadLines();
    // The title line and one file; unlike the export there is no rule between them.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).left(31), QString(28, u'c') + QStringLiteral("   "));
    // Size "5" padded to 11; each date of 15 characters padded to 17.
    QCOMPARE(lines.at(1).size(), 30 + 10 + 30 + 50 + 11 + 17 + 17 + 6);
    // The size column starts at 30 + 10 + 30 + 50 plus four separators = 124. The 12 characters
    // are the digit, 10 blanks of padding and the next separator.
    QCOMPARE(lines.at(1).mid(124, 12), QStringLiteral("5           "));

    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("ListOfLib.txt"));
    // The list lands in the test's folder although the current directory is not changed here,
    // unlike the export above.
    window.acUploadList->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QFile saved(QDir(m_folder->path()).filePath(QStringLiteral("ListOfLib.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The last line is closed with a line end as well, hence the extra CR LF after the join.
    QCOMPARE(rtl::fromCp1251(saved.readAll()), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The titles are ordinary cells in row 0, and an empty list still keeps one row below them.
void tst_HostWindows::emptyList()
{
    TShowVer window(QStringLiteral("Пусто"), QStringLiteral("Пусто"), {}, false);
    window.Fill();
    QCOMPARE(window.Grid->rowCount(), 2);
    QCOMPARE(window.Grid->item(0, 0)->text(), QStringLiteral("Модуль"));
    QCOMPARE(window.Grid->item(0, 6)->text(), QStringLiteral("Последнее изменение"));
}

// The first column starts at 1 and the next one 3 after the end of the one before: 1 + 100 + 3 =
// 104. A set without a printable column gives no columns and leaves the page upright.
void tst_HostWindows::reportLayout_data()
{
    using db::FieldType;
    QTest::addColumn<QList<TReportField>>("fields");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("only memos") << QList<TReportField>{field("A", FieldType::Memo, 20), field("B", FieldType::Blob, 20)} << false
                                << QStringList() << QList<int>();
    QTest::newRow("fits in portrait") << QList<TReportField>{field("A", FieldType::String, 100), field("B", FieldType::Integer, 80)}
                                      << false << QStringList{"A", "B"} << QList<int>{1, 104};
    // The second column would end at 104 + 100 = 204, too far for the upright page, where the 184
    // of the row above still fits.
    QTest::newRow("turns the page once") << QList<TReportField>{field("A", FieldType::String, 100), field("B", FieldType::String, 100)}
                                         << true << QStringList{"A", "B"} << QList<int>{1, 104};
    // B would start at 154 and end at 304, which is too wide even for the turned page. The list
    // ends there: C with its width of 10 is not moved up into the free space.
    QTest::newRow("the rest is left out")
        << QList<TReportField>{field("A", FieldType::String, 150), field("B", FieldType::String, 150), field("C", FieldType::String, 10)}
        << true << QStringList{"A"} << QList<int>{1};
    // Skipped fields take no room, so C starts at 1 as if it were the first field.
    QTest::newRow("width 0 and hidden fields never print")
        << QList<TReportField>{field("A", FieldType::String, 0), field("B", FieldType::String, 10, false), field("C", FieldType::Date, 10)}
        << false << QStringList{"C"} << QList<int>{1};
}

void tst_HostWindows::reportLayout()
{
    QFETCH(QList<TReportField>, fields);
    QFETCH(bool, landscape);
    QFETCH(QStringList, columns);
    QFETCH(QList<int>, lefts);
    const TReportLayout layout = LayoutReport(fields);
    QCOMPARE(layout.Landscape, landscape);
    QStringList names;
    QList<int> shownLefts;
    for (const TReportColumn &c : layout.Columns) {
        names.append(c.Name);
        shownLefts.append(c.Left);
    }
    QCOMPARE(names, columns);
    QCOMPARE(shownLefts, lefts);
}

// A column narrower than its title widens to it, and the columns after it move along;
// one wide enough keeps its width.
void tst_HostWindows::reportColumnsHoldTitles()
{
    using db::FieldType;
    QList<TReportField> fields{field("SRVNAME", FieldType::String, 63), field("DLLNAME", FieldType::String, 30),
                               field("CREATEBTN", FieldType::Integer, 8), field("AFTER", FieldType::String, 5)};
    // The title is now shorter than the field's name: 6 letters need 12, while CREATEBTN would
    // need 18. The expected 12 shows that the label is measured, not the name.
    fields[2].Label = QStringLiteral("Button");
    // Two millimetres a letter.
    const TReportLayout layout = LayoutReport(fields, [](const QString &label) { return int(label.size()) * 2; });
    QList<int> widths, lefts;
    for (const TReportColumn &c : layout.Columns) {
        widths << c.Width;
        lefts << c.Left;
    }
    // The first two titles need 14 each and fit into 63 and 30. Button widens its column from 8 to
    // 12, and AFTER, with 5 letters, widens from 5 to 10.
    QCOMPARE(widths, (QList<int>{63, 30, 12, 10}));
    // Computed from the widened columns: 1 + 63 + 3 = 67, 67 + 30 + 3 = 100, 100 + 12 + 3 = 115.
    QCOMPARE(lefts, (QList<int>{1, 67, 100, 115}));
}

// Text goes to the left, numbers to the right, and dates and booleans to the middle. The enum
// values travel as int, so the columns need no further registered types.
void tst_HostWindows::reportAlignment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("align");
    QTest::newRow("string") << int(db::FieldType::String) << int(Qt::AlignLeft);
    QTest::newRow("integer") << int(db::FieldType::Integer) << int(Qt::AlignRight);
    QTest::newRow("float") << int(db::FieldType::Float) << int(Qt::AlignRight);
    QTest::newRow("date-time") << int(db::FieldType::DateTime) << int(Qt::AlignHCenter);
    QTest::newRow("boolean") << int(db::FieldType::Boolean) << int(Qt::AlignHCenter);
}

void tst_HostWindows::reportAlignment()
{
    QFETCH(int, type);
    QFETCH(int, align);
    QCOMPARE(int(ReportAlignment(db::FieldType(type))), align);
}

// A file that is no library and one without plgStop stay inactive; a missing folder
// gives no plug-ins.
void tst_HostWindows::plugins()
{
    QVERIFY(CreatePluginList(QDir(m_folder->path()).filePath(QStringLiteral("Plugins"))).empty());
    const QString folder = QDir(m_folder->path()).filePath(QStringLiteral("Plugins"));
    QDir().mkpath(folder);
    for (const char *name : {"full.plg", "nocaption.plg", "nostop.plg"})
        QFile::copy(QDir(QStringLiteral(PLUGINS_DIR)).filePath(QString::fromLatin1(name)), QDir(folder).filePath(QString::fromLatin1(name)));
    writeFile(folder, QStringLiteral("junk.plg"), 10);
    TPlgList &list = CreatePluginList(folder);
    // The file that is no library is listed too, so the list has four entries. They are in name
    // order, which the indexes below rely on: full, junk, nocaption, nostop.
    QCOMPARE(list.size(), size_t(4));
    QStringList active;
    for (const auto &item : list) {
        if (item->Active())
            active.append(QFileInfo(item->FileName).fileName());
        // Called on inactive entries as well, on purpose: Start has to pass over them by itself.
        item->Start(QStringLiteral("KIV"), nullptr);
    }
    QCOMPARE(active, (QStringList{"full.plg", "nocaption.plg"}));
    const TPlgItem &full = *list[0];
    QVERIFY(full.HasMenu());
    QVERIFY(full.AdminOnly());
    QCOMPARE(full.Caption(), QStringLiteral("Настройка модуля"));
    const TPlgItem &noCaption = *list[2];
    QVERIFY(noCaption.HasMenu());
    QVERIFY(noCaption.Caption().isEmpty());
    QVERIFY(!noCaption.HasConfig());
    list[0]->Configure();
    QStringList &log = pluginLog(list[0]->FileName);
    // The log holds exactly one start, with the schema name passed above, followed by the
    // configuration call.
    QCOMPARE(log, (QStringList{"start KIV none", "config"}));
    // Inactive plug-ins are never started.
    QVERIFY(pluginLog(list[3]->FileName).isEmpty());
    // Invalidates the list, the items and the log referred to above, so nothing of them is read
    // after this call.
    FreePluginList();
    QVERIFY(PluginList().empty());
}

// Each build starts and stops the plug-in once; the plug-in logs to a file, as its
// memory goes with each unload.
void tst_HostWindows::pluginRebuilds()
{
    const QString folder = QDir(m_folder->path()).filePath(QStringLiteral("Plugins"));
    QDir().mkpath(folder);
    QFile::copy(QDir(QStringLiteral(PLUGINS_DIR)).filePath(QStringLiteral("full.plg")), QDir(folder).filePath(QStringLiteral("full.plg")));
    const QString logFile = m_folder->filePath(QStringLiteral("plugin.log"));
    // The variable tells the plug-in where to log and must be set before it is loaded and started.
    // It is removed after the loop so that other tests do not write there.
    qputenv("KIV_PLUGIN_LOG", logFile.toLocal8Bit());
    // The second round shows that a freed list can be built again: the stop of the first build
    // must stand in the log before the second start.
    for (int build = 0; build < 2; ++build) {
        for (const auto &item : CreatePluginList(folder))
            item->Start(QStringLiteral("S"), nullptr);
        FreePluginList();
    }
    qunsetenv("KIV_PLUGIN_LOG");
    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"start S none", "stop", "start S none", "stop"}));
}

void tst_HostWindows::registration_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("listed");
    const QString first = QStringLiteral("{6F1D2C3B-0A4E-4F5A-9B8C-7D6E5F4A3B21}");
    QTest::newRow("nothing registered") << QStringList() << QStringList{"Тестовый сервис", "Второй сервис"};
    // The module offers two services, and the filter works on the single service: registering the
    // first leaves the other one of the same file in the list.
    QTest::newRow("one registered") << QStringList{first} << QStringList{"Второй сервис"};
    // Registration compares identifiers exactly: another letter case is new.
    QTest::newRow("letter case differs") << QStringList{first.toLower()} << QStringList{"Тестовый сервис", "Второй сервис"};
}

// The shared forms library (any case), the debug options module and the memory
// manager are never probed; the memory manager's name in capitals is probed and
// passed over, as it has no service list.
void tst_HostWindows::registration()
{
    QFETCH(QStringList, registered);
    QFETCH(QStringList, listed);
    const QString service = QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureService.so");
    const QString old = QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureOldService.so");
    // The excluded names are copies of the working service module, so probing one by mistake would
    // add rows to the list. The last file is the old fixture instead.
    for (const auto &[from, to] : {std::pair{service, "KivFixtureService.so"}, std::pair{service, "gridDIALOGS.so"},
                                   std::pair{service, "TraceOpts.so"}, std::pair{old, "BORLNDMM.so"}})
        QVERIFY(QFile::copy(from, m_folder->filePath(QString::fromLatin1(to))));
    win::ScriptedDialogs dialogs;
    QStringList shown;
    QStringList files;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *loader = qobject_cast<TLoader *>(dialog);
        for (int i = 0; i < loader->ListView1->topLevelItemCount(); ++i) {
            shown.append(loader->ListView1->topLevelItem(i)->text(0));
            files.append(loader->ListView1->topLevelItem(i)->text(1));
        }
        // The choice is left as it was when the dialog opened, and the size check below expects
        // each listed service to be taken over.
        loader->btnOk->click();
        return loader->result();
    });
    TBaseServiceList list;
    QVERIFY(RegisterServices(list, [&](const QString &guid) { return registered.contains(guid); }));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(shown, listed);
    // The file column gives the module's name with .dll, although the file in the folder ends in
    // .so.
    QCOMPARE(files, QStringList(listed.size(), QStringLiteral("KivFixtureService.dll")));
    QCOMPARE(int(list.size()), int(listed.size()));
    const TBaseService &last = *list.back();
    QCOMPARE(last.SourceName, QStringLiteral("Второй сервис"));
    QCOMPARE(last.AccessList.Count(), 1);
    QVERIFY(!last.TranslateCaption());
}

// OK with nothing selected must bring up a message and keep the dialog open. Inverting the empty
// selection then selects both services, so the second OK succeeds and two services are returned.
void tst_HostWindows::registrationRefusesEmptyChoice()
{
    QVERIFY(QFile::copy(QStringLiteral(KIV_TEST_MODULE_DIR "/KivFixtureService.so"), m_folder->filePath(QStringLiteral("KivFixtureService.so"))));
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *loader = qobject_cast<TLoader *>(dialog);
        loader->acDeSellAll->trigger();
        loader->btnOk->click();
        const bool stayedOpen = loader->result() != QDialog::Accepted;
        loader->acInvSell->trigger();
        loader->btnOk->click();
        // Had the first OK closed the dialog, Rejected would be returned here, so that the check
        // of RegisterServices fails.
        return stayedOpen ? loader->result() : int(QDialog::Rejected);
    });
    // Queued after the dialog but used while its callback is still running, at the first click on
    // OK.
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Сервис не выбран"));
    TBaseServiceList list;
    // An empty function stands for no registration at all, so both services count as new.
    QVERIFY(RegisterServices(list, {}));
    QCOMPARE(list.size(), size_t(2));

    // Nothing new: said so.
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Новые сервисы не обнаружены"));
    QVERIFY(!RegisterServices(list, [](const QString &) { return true; }));
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_HostWindows::registrationProgress_data()
{
    QTest::addColumn<QStringList>("modules");
    QTest::addColumn<QStringList>("log");
    // The 6 is the number of steps given to the window: five modules plus the forms library.
    const QString open = QStringLiteral("open:Загрузка списка сервисов:6");
    auto steps = [](const QStringList &names) {
        QStringList lines;
        for (const QString &name : names)
            lines << QStringLiteral("name:%1.dll").arg(name) << QStringLiteral("advance:%1.dll").arg(name);
        return lines;
    };
    // Four modules plus the forms library make five, which is still below the limit, so the log
    // stays empty.
    QTest::newRow("five libraries") << QStringList{"A1", "A2", "A3", "A4"} << QStringList();
    QTest::newRow("six libraries") << QStringList{"A1", "A2", "A3", "A4", "A5"}
                                   << QStringList{open} + steps({"A1", "A2", "A3", "A4", "A5", "GridDialogs"}) + QStringList{"closed"};
    // The scan goes by name, so A4 and A5 come before Esc3 and GridDialogs after it. The step
    // during which Esc is pressed is still completed, then the window closes and GridDialogs is
    // never reached.
    QTest::newRow("Esc stops the scan") << QStringList{"A1", "A2", "Esc3", "A4", "A5"}
                                        << QStringList{open} + steps({"A1", "A2", "A4", "A5", "Esc3"}) + QStringList{"closed"};
}

// With more than five libraries in the folder (the forms library counted) the scan
// shows its progress in the forms library's window, one step per library, and stops
// when the operator presses Esc there.
void tst_HostWindows::registrationProgress()
{
    QFETCH(QStringList, modules);
    QFETCH(QStringList, log);
    // One fake library plays both parts: it is the forms library that records the progress calls,
    // and under the other names it fills the folder with modules to scan.
    const QString fake = QStringLiteral(FAKE_DIALOGS_DIR "/GridDialogs.so");
    QVERIFY(QFile::copy(fake, m_folder->filePath(QStringLiteral("GridDialogs.so"))));
    for (const QString &name : modules)
        QVERIFY(QFile::copy(fake, m_folder->filePath(name + QStringLiteral(".so"))));
    // Loaded by the test itself so that the log can be reached and is still in memory after
    // RegisterServices returns.
    GridDialogsLoad();
    void *proc = nullptr;
    QVERIFY(GetGridDialogsProc(proc, "fakeProgressLog"));
    QStringList &progress = *reinterpret_cast<QStringList *(*)()>(proc)();
    progress.clear();
    win::ScriptedDialogs dialogs;
    // The fake modules bring no services, so each row ends with this message and a false result,
    // including the scan that was stopped.
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Новые сервисы не обнаружены"));
    TBaseServiceList list;
    QVERIFY(!RegisterServices(list, {}));
    // Deep copies: the library's literal texts go away with it.
    QStringList shown;
    for (const QString &line : std::as_const(progress))
        shown << QString(line.constData(), line.size());
    GridDialogsUnload();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(shown, log);
}

// One row per service that failed to load: its name, the reason kept as its
// description, its file and identifier; the list comes up with two sounds.
void tst_HostWindows::notLoadedList()
{
    TBaseServiceList services;
    auto service = std::make_unique<TBaseService>();
    service->SetCaption(QStringLiteral("Нет модуля"));
    service->SetDescription(QStringLiteral("файл не найден"));
    service->DLLName = QStringLiteral("NoSuchModule.dll");
    service->GUID = QStringLiteral("{X}");
    services.push_back(std::move(service));
    win::ScriptedDialogs dialogs;
    QList<TBeepKind> beeps;
    // Installed before ShowNotLoaded, because the sounds are made before the dialog's callback
    // gets control; heard keeps what had sounded up to that moment.
    SetHostBeeper([&](TBeepKind kind) { beeps << kind; });
    QStringList row;
    QList<TBeepKind> heard;
    // -1 can't come out of the count below, so a callback that never ran is noticed.
    int hiddenColumns = -1;
    dialogs.runDialog([&](QDialog *dialog) {
        QTreeWidget *list = qobject_cast<TSrvList *>(dialog)->ListView;
        QTreeWidgetItem *item = list->topLevelItem(0);
        for (int c = 0; c < 4; ++c)
            row.append(item->text(c));
        heard = beeps;
        // At the size it opens at, the reason, the library and the GUID are in sight.
        dialog->show();
        QApplication::processEvents();
        hiddenColumns = 0;
        for (int c = 0; c < list->columnCount(); ++c)
            hiddenColumns += list->header()->sectionViewportPosition(c) + list->header()->sectionSize(c) > list->viewport()->width();
        dialog->hide();
        return int(QDialog::Accepted);
    });
    ShowNotLoaded(services);
    // The callback refers to the local list of beeps, so it is taken out before the first
    // comparison that could leave the function.
    SetHostBeeper({});
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(row, (QStringList{"Нет модуля", "файл не найден", "NoSuchModule.dll", "{X}"}));
    QCOMPARE(hiddenColumns, 0);
    // The list comes up with a beep and the warning sound.
    QCOMPARE(heard, (QList<TBeepKind>{TBeepKind::Plain, TBeepKind::Warning}));
    // The list can't be built without services: a null pointer is refused with an exception, not
    // shown as an empty list.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, TSrvList(nullptr));
}

// Supplies main with an application object, which the widgets need. The moc include has to stand
// below the class, as Q_OBJECT is used in this .cpp file.
QTEST_MAIN(tst_HostWindows)
#include "tst_HostWindows.moc"

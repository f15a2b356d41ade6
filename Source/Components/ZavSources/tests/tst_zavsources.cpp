#include "IInterfaceZavSources.h"
#include "uZavComFunctions.h"
#include "uZavSourcesComponent.h"
#include "zavsourceslink.h"

#include "shell.h"
#include "testing/scripteddialogs.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <stdexcept>

// A minimal control taking part in the text sources: it records every update.
class LinkedControl : public QObject, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit LinkedControl(QList<QPair<QObject *, TZavSources *>> *log = nullptr)
        : m_link(this), m_log(log) {}
    ~LinkedControl() override { m_link.release(); }

    void UpdateSource(TZavSources *sources) override
    {
        ++updates;
        lastSources = sources;
        caption = GetTextOfID(sources, 136);
        if (m_log)
            m_log->append({this, sources});
    }
    void SetSourcesReference(TZavSourcesReference *value) override { m_link.assign(value); }
    TZavSourcesReference *SourceReference() const { return m_link.reference(); }

    int updates = 0;
    TZavSources *lastSources = nullptr;
    QString caption;

private:
    TZavSourcesLink m_link;
    QList<QPair<QObject *, TZavSources *>> *m_log;
};

class tst_ZavSources : public QObject
{
    Q_OBJECT
private slots:
    void defaultTable_data();
    void defaultTable();
    void setSource_data();
    void setSource();
    void valueWithEquals();
    void plainSourcesRefuseNewIds();
    void colors_data();
    void colors();
    void reverseLookupIgnoresCase();

    void linkTwiceKeepsOneLink();
    void newReferenceReplacesOld();
    void changingSourcesPushesInLinkOrder();
    void freeingReferenceRestoresDefaults();
    void destroyedControlIsUnlinked();
    void noReferenceShowsDefaults();

    void pathNames_data();
    void pathNames();
    void fillText_data();
    void fillText();
    void fullPath();
    void openFolderBlank();
    void openFolderMissing();
    void openFolderCreate_data();
    void openFolderCreate();
    void openFolderOpensChosenFile();
    void openFolderCannotCreate();
    void localeTimeFormat();
};

void tst_ZavSources::defaultTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 99 << "clHotLight";
    QTest::newRow("autoprint") << 108 << "Автопечать";
    QTest::newRow("range") << 107 << "Значение должно находиться между %s и %s";
    QTest::newRow("quarter") << 145 << "Квартал";
    QTest::newRow("base") << 100 << "ID_BASE + 0 = Source is not found";
    QTest::newRow("above") << 150 << "ID_BASE + 50 = Source is not found";
    QTest::newRow("below") << 97 << "ID_BASE - 3 = Source is not found";
    QTest::newRow("gap 120") << 120 << "ID_BASE + 20 = Source is not found";
}

void tst_ZavSources::defaultTable()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(GetTextOfID(nullptr, id), text);
}

void tst_ZavSources::setSource_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("addedLines");
    QTest::newRow("empty keeps default") << 108 << "" << "Автопечать" << 0;
    QTest::newRow("replace") << 108 << "Autoprint" << "Autoprint" << 0;
    QTest::newRow("missing id with text") << 120 << "x" << "x" << 1;
    QTest::newRow("missing id without text")
        << 120 << "" << "ID_BASE + 20 = Source is not found" << 1;
}

void tst_ZavSources::setSource()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, addedLines);
    TZavDefSources sources;
    const qsizetype before = sources.lines().size();
    QCOMPARE(before, qsizetype(46));
    sources.SetSource(id, text);
    QCOMPARE(sources.GetSource(id), expected);
    QCOMPARE(sources.lines().size(), before + addedLines);
    QCOMPARE(sources.lines().at(sources.GetLocalId(id)), QString::number(id) + "=" + expected);
    QCOMPARE(GetTextOfID(&sources, id), expected);
}

void tst_ZavSources::valueWithEquals()
{
    TZavDefSources sources;
    sources.SetSource(110, "a=b=c");
    QCOMPARE(sources.GetSource(110), QString("a=b=c"));
    QCOMPARE(sources.GetSource(555), QString());
    QCOMPARE(GetTextOfID(&sources, 555), QString());
}

void tst_ZavSources::plainSourcesRefuseNewIds()
{
    TZavSources sources;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, sources.SetSource(108, "x"));
    QVERIFY(sources.lines().isEmpty());
}

void tst_ZavSources::colors_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<quint32>("color");
    QTest::addColumn<bool>("throws");
    QTest::newRow("empty") << "" << quint32(ZavColor::clNone) << false;
    QTest::newRow("name") << "clRed" << quint32(0x0000FF) << false;
    QTest::newRow("hex is BGR") << "$FF0000" << quint32(0xFF0000) << false;
    QTest::newRow("decimal") << "255" << quint32(255) << false;
    QTest::newRow("system") << "clHotLight" << quint32(ZavColor::clHotLight) << false;
    QTest::newRow("not a colour") << "reddish" << quint32(0) << true;
}

void tst_ZavSources::colors()
{
    QFETCH(QString, value);
    QFETCH(quint32, color);
    QFETCH(bool, throws);
    TZavDefSources sources;
    sources.SetSource(98, "clBlue");
    if (value.isEmpty()) {
        // An empty text cannot be written through SetSource; a source without the
        // identifier's text reads as empty too.
        QCOMPARE(GetColorOfID(&sources, 777), TColor(color));
        return;
    }
    sources.SetSource(99, value);
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GetColorOfID(&sources, 99));
        return;
    }
    QCOMPARE(GetColorOfID(&sources, 99), TColor(color));
    QCOMPARE(GetColorOfID(nullptr, 98), ZavColor::clHotLight);
}

void tst_ZavSources::reverseLookupIgnoresCase()
{
    int id = 0;
    QVERIFY(ValueToIDSource("поиск", id));
    QCOMPARE(id, 136);
    QVERIFY(!ValueToIDSource("nothing like it", id));
}

void tst_ZavSources::linkTwiceKeepsOneLink()
{
    TZavSourcesReference ref;
    TZavDefSources sources;
    ref.SetZavSources(&sources);
    LinkedControl control;
    control.SetSourcesReference(&ref);
    control.SetSourcesReference(&ref);
    QCOMPARE(ref.links().size(), qsizetype(1));
    QCOMPARE(control.updates, 1);
    QCOMPARE(control.lastSources, &sources);
}

void tst_ZavSources::newReferenceReplacesOld()
{
    TZavSourcesReference a, b;
    TZavDefSources sa, sb;
    sa.SetSource(136, "A");
    sb.SetSource(136, "B");
    a.SetZavSources(&sa);
    LinkedControl control;
    control.SetSourcesReference(&a);
    QCOMPARE(control.caption, QString("A"));
    control.SetSourcesReference(&b);
    QVERIFY(a.links().isEmpty());
    QCOMPARE(control.SourceReference(), &b);
    b.SetZavSources(&sb);
    QCOMPARE(control.caption, QString("B"));
    const int updates = control.updates;
    a.SetZavSources(&sb);
    a.UpdateLinkSources();
    QCOMPARE(control.updates, updates);
}

void tst_ZavSources::changingSourcesPushesInLinkOrder()
{
    QList<QPair<QObject *, TZavSources *>> log;
    TZavSourcesReference ref;
    LinkedControl first(&log), second(&log);
    first.SetSourcesReference(&ref);
    second.SetSourcesReference(&ref);
    log.clear();
    TZavDefSources sources;
    ref.SetZavSources(&sources);
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0).first, &first);
    QCOMPARE(log.at(1).first, &second);
    QCOMPARE(log.at(1).second, &sources);
    ref.SetZavSources(&sources);
    QCOMPARE(log.size(), 2);
}

void tst_ZavSources::freeingReferenceRestoresDefaults()
{
    TZavDefSources sources;
    sources.SetSource(136, "Search");
    LinkedControl a, b;
    {
        TZavSourcesReference ref;
        ref.SetZavSources(&sources);
        a.SetSourcesReference(&ref);
        b.SetSourcesReference(&ref);
        QCOMPARE(a.caption, QString("Search"));
    }
    for (LinkedControl *c : {&a, &b}) {
        QCOMPARE(c->SourceReference(), nullptr);
        QCOMPARE(c->lastSources, nullptr);
        QCOMPARE(c->caption, QString("Поиск"));
        QCOMPARE(c->updates, 2);
    }
}

void tst_ZavSources::destroyedControlIsUnlinked()
{
    TZavSourcesReference ref;
    auto *control = new LinkedControl;
    control->SetSourcesReference(&ref);
    QCOMPARE(ref.links().size(), qsizetype(1));
    delete control;
    QVERIFY(ref.links().isEmpty());
    TZavDefSources sources;
    ref.SetZavSources(&sources); // must not reach the freed control
}

void tst_ZavSources::noReferenceShowsDefaults()
{
    LinkedControl control;
    control.SetSourcesReference(nullptr);
    QCOMPARE(control.updates, 1);
    QCOMPARE(control.caption, QString("Поиск"));
}

void tst_ZavSources::pathNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("plain") << "/home/user/Reports" << "/home/user/Reports";
    QTest::newRow("line breaks") << "/tmp/Re\r\nports" << "/tmp/Reports";
    QTest::newRow("windows characters are legal here") << "/tmp/Re*ports?" << "/tmp/Re*ports?";
    QTest::newRow("empty") << "" << "";
}

void tst_ZavSources::pathNames()
{
    QFETCH(QString, path);
    QFETCH(QString, cleaned);
    QString s = path;
    DelInvalidCharOfPathName(s);
    QCOMPARE(s, cleaned);
    QCOMPARE(CheckCharOfPathName(path), path == cleaned);
    QVERIFY(CheckCharOfPathName(s));
}

void tst_ZavSources::fillText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two") << "между %s и %s" << QStringList{"1", "9999"} << "между 1 и 9999";
    QTest::newRow("format codes stay") << "%d %n %s %%" << QStringList{"x"} << "%d %n x %%";
    QTest::newRow("argument holds %s") << "\"%s\" и %s" << QStringList{"%s", "b"} << "\"%s\" и b";
    QTest::newRow("too few args") << "%s и %s" << QStringList{"a"} << "a и %s";
}

void tst_ZavSources::fillText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(ZavFillText(text, args), expected);
}

void tst_ZavSources::fullPath()
{
    QCOMPARE(GetFullPath(""), QString());
    QCOMPARE(GetFullPath("  /tmp/x"), QString("/tmp/x/"));
    QCOMPARE(GetFullPath("/tmp/x/"), QString("/tmp/x/"));
    QCOMPARE(GetFullPath("rel"), QDir::currentPath() + "/rel/");
}

void tst_ZavSources::openFolderBlank()
{
    win::ScriptedDialogs dialogs;
    OpenFolder(nullptr, "   ", true, true);
    QCOMPARE(dialogs.log(), QStringList());
}

void tst_ZavSources::openFolderMissing()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/absent";
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok);
    OpenFolder(nullptr, missing, true, false);
    QCOMPARE(dialogs.remaining(), 0);
    const win::MessageRequest box = dialogs.messages().value(0);
    QCOMPARE(box.caption, QString("Несуществующий каталог"));
    QCOMPARE(box.text, QString("Каталог \"%1\" не существует").arg(missing));
    QCOMPARE(box.icon, win::MessageIcon::Error);
    QVERIFY(!QFileInfo::exists(missing));
}

void tst_ZavSources::openFolderCreate_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("created");
    QTest::newRow("asked, yes") << true << true << true;
    QTest::newRow("asked, no") << true << false << false;
    QTest::newRow("not asked") << false << false << true;
}

void tst_ZavSources::openFolderCreate()
{
    QFETCH(bool, ask);
    QFETCH(bool, yes);
    QFETCH(bool, created);
    QTemporaryDir dir;
    const QString missing = dir.path() + "/a/b";
    win::ScriptedDialogs dialogs;
    if (ask)
        dialogs.answerMessage(yes ? win::DialogAnswer::Yes : win::DialogAnswer::No,
                              QString("Создать каталог \"%1\"?").arg(missing));
    if (created)
        dialogs.answerOpenFile(QString());
    OpenFolder(nullptr, missing + "/", ask, true);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(QFileInfo(missing).isDir(), created);
    if (created)
        QCOMPARE(dialogs.fileRequests().value(0).folder, missing + "/");
}

void tst_ZavSources::openFolderOpensChosenFile()
{
    QTemporaryDir dir;
    QString opened;
    win::setShellOpener([&opened](const QString &file) {
        opened = file;
        return true;
    });
    win::ScriptedDialogs dialogs;
    dialogs.answerOpenFile(dir.path() + "/report.txt");
    OpenFolder(nullptr, dir.path(), true, true);
    win::setShellOpener({});
    QCOMPARE(opened, dir.path() + "/report.txt");
}

// A folder that cannot be made: the box says why before it says the folder was not made.
void tst_ZavSources::openFolderCannotCreate()
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = dir.path() + "/file/sub";
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "Каталог \"" + impossible + "\" не создан");
    OpenFolder(nullptr, impossible, false, true);
    QCOMPARE(dialogs.remaining(), 0);
    const QString text = dialogs.messages().value(0).text;
    QVERIFY2(text.startsWith("Ошибка с сообщением: \""), qPrintable(text));
    QVERIFY2(text.contains("\"\r\nПроверьте корректность названия\r\nКаталог \""), qPrintable(text));
    QCOMPARE(dialogs.messages().value(0).caption, QString("Несуществующий каталог"));
}

// The system locale's time format in Windows notation: no zone name, and a 12-hour
// locale keeps the blank before its AM/PM marker (ctest runs this under en_US too).
void tst_ZavSources::localeTimeFormat()
{
    const QString format = GetLocaleTimeFormat();
    QVERIFY2(!format.endsWith(QLatin1Char('t')) || format.endsWith(QLatin1String(" tt")), qPrintable(format));
    const QString qtFormat = QLocale::system().timeFormat(QLocale::LongFormat);
    if (qtFormat.contains(QLatin1String("AP"), Qt::CaseInsensitive))
        QVERIFY2(format.endsWith(QLatin1String("ss tt")), qPrintable(format));
    else
        QVERIFY2(!format.contains(QLatin1Char('t')), qPrintable(format));
}

QTEST_MAIN(tst_ZavSources)
#include "tst_zavsources.moc"

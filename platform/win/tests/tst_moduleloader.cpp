#include "moduleloader.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;
using win::ModuleLoader;

namespace {

ModuleLoader &loader()
{
    return ModuleLoader::instance();
}

using IntFunction = int (*)();

int localFunction()
{
    return 1;
}

} // namespace

class tst_ModuleLoader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void mapFileName_data();
    void mapFileName();
    void refusesPaths_data();
    void refusesPaths();
    void loadsAndResolves();
    void loadsAreCounted();
    void neverFromTheCurrentFolder();
    void missingOrBrokenLibrary_data();
    void missingOrBrokenLibrary();
    void fileOfAddress();
};

void tst_ModuleLoader::cleanup()
{
    win::setProgramFolder(QString());
}

void tst_ModuleLoader::mapFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mapped");

    QTest::newRow("stored name") << u"KivTerminal.dll"_s << u"KivTerminal.so"_s;
    QTest::newRow("upper case") << u"GRIDDIALOGS.DLL"_s << u"GRIDDIALOGS.so"_s;
    QTest::newRow("already .so") << u"ZavRes.so"_s << u"ZavRes.so"_s;
    QTest::newRow("plug-in") << u"Trace.plg"_s << u"Trace.plg"_s;
    QTest::newRow("dll inside the name") << u"x.dll.bak"_s << u"x.dll.bak"_s;
    QTest::newRow("no extension") << u"dll"_s << u"dll"_s;
}

void tst_ModuleLoader::mapFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, mapped);
    QCOMPARE(ModuleLoader::mapFileName(name), mapped);
}

void tst_ModuleLoader::refusesPaths_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("absolute") << QStringLiteral(KIV_BIN_DIR "/../tests/winloader_sample.so");
    QTest::newRow("relative up") << u"../tests/winloader_sample.so"_s;
    QTest::newRow("current folder") << u"./winloader_sample.so"_s;
    QTest::newRow("sub-folder") << u"Plugins/winloader_sample.dll"_s;
    QTest::newRow("backslash") << u".\\winloader_sample.dll"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
}

void tst_ModuleLoader::refusesPaths()
{
    QFETCH(QString, name);

    QCOMPARE(loader().load(name), ModuleLoader::Handle(0));
    QVERIFY2(loader().errorString().contains(u"only a file name"_s), qPrintable(loader().errorString()));
    QVERIFY(loader().errorString().contains(u'"' + name + u'"'));
    QCOMPARE(loader().handleOf(name), ModuleLoader::Handle(0));
}

void tst_ModuleLoader::loadsAndResolves()
{
    // The test program's folder holds the sample library.
    QCOMPARE(win::programFolder(), QCoreApplication::applicationDirPath());
    const ModuleLoader::Handle module = loader().load(u"winloader_sample.dll"_s);
    QVERIFY2(module != 0, qPrintable(loader().errorString()));
    QCOMPARE(loader().filePath(module), QCoreApplication::applicationDirPath() + u"/winloader_sample.so"_s);

    auto answer = reinterpret_cast<IntFunction>(loader().resolve(module, "sampleAnswer"));
    QVERIFY(answer);
    QCOMPARE(answer(), 42);
    // A missing export is an answer, not an error.
    QCOMPARE(loader().resolve(module, "GetServiceAttribute2"), nullptr);
    QCOMPARE(loader().resolve(module, ""), nullptr);
    QCOMPARE(loader().resolve(module + 1, "sampleAnswer"), nullptr);
    QCOMPARE(loader().resolve(0, "sampleAnswer"), nullptr);
    QVERIFY(loader().unload(module));
}

void tst_ModuleLoader::loadsAreCounted()
{
    const ModuleLoader::Handle first = loader().load(u"winloader_sample.so"_s);
    QVERIFY2(first != 0, qPrintable(loader().errorString()));
    const ModuleLoader::Handle second = loader().load(u"winloader_sample.DLL"_s);
    QCOMPARE(second, first);
    QCOMPARE(loader().handleOf(u"winloader_sample.dll"_s), first);
    auto calls = reinterpret_cast<IntFunction>(loader().resolve(first, "sampleCalls"));
    const int before = calls();
    QCOMPARE(reinterpret_cast<IntFunction>(loader().resolve(second, "sampleCalls"))(), before + 1);

    QVERIFY(loader().unload(first));
    // Still loaded once: the same copy answers.
    QCOMPARE(loader().handleOf(u"winloader_sample.so"_s), first);
    QCOMPARE(calls(), before + 2);
    QVERIFY(loader().unload(second));
    QCOMPARE(loader().handleOf(u"winloader_sample.so"_s), ModuleLoader::Handle(0));
    QVERIFY(!loader().unload(first));
    QVERIFY(!loader().errorString().isEmpty());
    QCOMPARE(loader().resolve(first, "sampleAnswer"), nullptr);
}

void tst_ModuleLoader::neverFromTheCurrentFolder()
{
    QTemporaryDir emptyProgramFolder;
    win::setProgramFolder(emptyProgramFolder.path());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    const ModuleLoader::Handle module = loader().load(u"winloader_sample.so"_s);
    QDir::setCurrent(previous);
    QCOMPARE(module, ModuleLoader::Handle(0));
    QVERIFY2(loader().errorString().contains(emptyProgramFolder.path()), qPrintable(loader().errorString()));
}

void tst_ModuleLoader::missingOrBrokenLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << u"NoSuchModule.dll"_s << QByteArray() << u"does not exist"_s;
    QTest::newRow("not a library") << u"Broken.dll"_s << QByteArray("not an ELF file") << u"Broken.so"_s;
    QTest::newRow("folder of the name") << u"Folder.so"_s << QByteArray("folder") << u"does not exist"_s;
}

void tst_ModuleLoader::missingOrBrokenLibrary()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    win::setProgramFolder(folder.path());
    const QString path = folder.filePath(ModuleLoader::mapFileName(name));
    if (content == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(loader().load(name), ModuleLoader::Handle(0));
    const QString error = loader().errorString();
    QVERIFY2(error.startsWith(u"Cannot load \""_s + name + u'"'), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void tst_ModuleLoader::fileOfAddress()
{
    const QString platform = ModuleLoader::fileOfAddress(reinterpret_cast<const void *>(&win::programFolder));
    QCOMPARE(QFileInfo(platform).fileName(), u"PlatformWin.so"_s);
    QVERIFY(QFileInfo(platform).isAbsolute());
    const QString program = ModuleLoader::fileOfAddress(reinterpret_cast<const void *>(&localFunction));
    QCOMPARE(QFileInfo(program).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(ModuleLoader::fileOfAddress(nullptr), QString());
}

QTEST_GUILESS_MAIN(tst_ModuleLoader)
#include "tst_moduleloader.moc"

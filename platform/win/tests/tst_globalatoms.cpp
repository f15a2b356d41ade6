#include "globalatoms.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using win::GlobalAtoms;

namespace {

// Child mode: "--add FOLDER NAME" adds an atom and exits with 0; "--find FOLDER NAME"
// exits with 0 when the atom exists, 1 when not.
int childMain(const QStringList &args)
{
    GlobalAtoms atoms(args.value(2));
    if (args.value(1) == u"--add"_s)
        return atoms.add(args.value(3)) != 0 ? 0 : 2;
    return atoms.find(args.value(3)) != 0 ? 0 : 1;
}

int runChild(const QString &mode, const QString &folder, const QString &name)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {mode, folder, name});
    if (!child.waitForFinished(30000))
        return -1;
    return child.exitCode();
}

} // namespace

class tst_GlobalAtoms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addFindRemove();
    void distinctNames();
    void invalidNames_data();
    void invalidNames();
    void visibleToOtherProcesses();
    void defaultFolderIsTheUsersRuntimeFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_GlobalAtoms::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_GlobalAtoms::addFindRemove()
{
    GlobalAtoms atoms(m_dir->path());
    QCOMPARE(atoms.find(u"ZAV_ATOM"_s), GlobalAtoms::Atom(0));
    const GlobalAtoms::Atom atom = atoms.add(u"ZAV_ATOM"_s);
    QVERIFY(atom >= 0xC000);
    QCOMPARE(atoms.find(u"ZAV_ATOM"_s), atom);
    QCOMPARE(atoms.find(u"zav_atom"_s), atom);
    QCOMPARE(atoms.name(atom), u"ZAV_ATOM"_s);
    // A second add counts a reference: the first remove leaves the atom.
    QCOMPARE(atoms.add(u"Zav_Atom"_s), atom);
    QVERIFY(atoms.remove(atom));
    QCOMPARE(atoms.find(u"ZAV_ATOM"_s), atom);
    QVERIFY(atoms.remove(atom));
    QCOMPARE(atoms.find(u"ZAV_ATOM"_s), GlobalAtoms::Atom(0));
    QVERIFY(!atoms.remove(atom));
    QVERIFY(!atoms.remove(0));
}

void tst_GlobalAtoms::distinctNames()
{
    GlobalAtoms atoms(m_dir->path());
    const GlobalAtoms::Atom a = atoms.add(u"First"_s);
    const GlobalAtoms::Atom b = atoms.add(u"Второй"_s);
    QVERIFY(a && b && a != b);
    QCOMPARE(atoms.name(b), u"Второй"_s);
    QVERIFY(atoms.remove(a));
    // A freed number may serve a new name, but never while its name still holds it.
    const GlobalAtoms::Atom c = atoms.add(u"Third"_s);
    QVERIFY(c != b);
    QCOMPARE(atoms.find(u"Второй"_s), b);
}

void tst_GlobalAtoms::invalidNames_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty") << QString();
    QTest::newRow("too long") << QString(256, u'x');
    QTest::newRow("tab") << u"a\tb"_s;
    QTest::newRow("line break") << u"a\nb"_s;
}

void tst_GlobalAtoms::invalidNames()
{
    QFETCH(QString, name);
    GlobalAtoms atoms(m_dir->path());
    QCOMPARE(atoms.add(name), GlobalAtoms::Atom(0));
    QVERIFY(atoms.errorString().contains(u"invalid atom name"_s));
    QCOMPARE(atoms.find(name), GlobalAtoms::Atom(0));
}

void tst_GlobalAtoms::visibleToOtherProcesses()
{
    QCOMPARE(runChild(u"--add"_s, m_dir->path(), u"ZAV_ATOM"_s), 0);
    GlobalAtoms atoms(m_dir->path());
    const GlobalAtoms::Atom atom = atoms.find(u"zav_atom"_s);
    QVERIFY(atom >= 0xC000);
    QCOMPARE(runChild(u"--find"_s, m_dir->path(), u"ZAV_ATOM"_s), 0);
    QVERIFY(atoms.remove(atom));
    QCOMPARE(runChild(u"--find"_s, m_dir->path(), u"ZAV_ATOM"_s), 1);
}

void tst_GlobalAtoms::defaultFolderIsTheUsersRuntimeFolder()
{
    const QString folder = GlobalAtoms::defaultFolder();
    QVERIFY(folder.endsWith(u"/kiv"_s));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QVERIFY(runtime.isEmpty() || folder.startsWith(runtime));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    if (mode == u"--add"_s || mode == u"--find"_s)
        return childMain(app.arguments());
    tst_GlobalAtoms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_globalatoms.moc"

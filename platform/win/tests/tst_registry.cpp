#include "registry.h"
#include "registrykey.h"
#include "winexception.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using win::Registry;
using win::RegistryKey;
using win::RegistryRoot;
using win::RegistryValueType;

namespace {

const auto Machine = RegistryRoot::LocalMachine;
const auto User = RegistryRoot::CurrentUser;

// Child mode: writes count integer values named prefix0, prefix1... to one key of
// the machine root in the given folder, each through its own open, as another
// program would.
int writeValues(const QStringList &args)
{
    const QString folder = args.value(2);
    const QString prefix = args.value(3);
    const int count = args.value(4).toInt();
    Registry::setStoreFolder(Machine, folder);
    try {
        for (int i = 0; i < count; ++i) {
            RegistryKey key = Registry(Machine).openKey(u"SOFTWARE\\KIV\\DCOM\\Log"_s, true);
            key.writeInteger(prefix + QString::number(i), quint32(i));
        }
    } catch (const win::Exception &e) {
        qCritical("%s", e.what());
        return 2;
    }
    return 0;
}

} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void wrongTypeThrows_data();
    void wrongTypeThrows();
    void missingValuesGiveDefaults();
    void keyPaths_data();
    void keyPaths();
    void missingKey();
    void deleteKeyAndValue();
    void listings();
    void rootsAreSeparate();
    void exportMatchesExpectedFile();
    void exportErrors_data();
    void exportErrors();
    void damagedStoreStillOpens();
    void storeFolderFromEnvironment();
    void concurrentWritersFromTwoProcesses();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Registry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Registry::setStoreFolder(Machine, m_dir->filePath(u"machine"_s));
    Registry::setStoreFolder(User, m_dir->filePath(u"user"_s));
}

void tst_Registry::cleanup()
{
    Registry::setStoreFolder(Machine, QString());
    Registry::setStoreFolder(User, QString());
    m_dir.reset();
}

void tst_Registry::valueRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("string") << u"ServerName"_s << QVariant(u"DORVALEX"_s);
    QTest::newRow("cyrillic string") << u"Item0"_s << QVariant(u"Поиск по фамилии"_s);
    QTest::newRow("empty string") << u"Empty"_s << QVariant(QString(u""_s));
    QTest::newRow("quotes and backslashes") << u"Path"_s << QVariant(u"C:\\Kiv\\\"x\"\\"_s);
    QTest::newRow("line breaks") << u"Lines"_s << QVariant(u"one\r\ntwo\nthree\\n"_s);
    QTest::newRow("default value") << QString() << QVariant(u"default"_s);
    QTest::newRow("integer") << u"ArcPeriod"_s << QVariant(quint32(2));
    QTest::newRow("integer zero") << u"Log"_s << QVariant(quint32(0));
    QTest::newRow("integer all bits") << u"Mask"_s << QVariant(quint32(0xFFFFFFFF));
    QTest::newRow("binary") << u"Blob"_s << QVariant(QByteArray("\x00\x01\xFF\x7F", 4));
    QTest::newRow("long binary") << u"Long"_s << QVariant(QByteArray(300, '\xAB'));
    QTest::newRow("empty binary") << u"None"_s << QVariant(QByteArray());
}

void tst_Registry::valueRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    {
        RegistryKey key = Registry(Machine).openKey(u"SOFTWARE\\KIV\\DCOM\\DBServer"_s, true);
        QVERIFY(key.isValid());
        key.writeString(u"Before"_s, u"kept"_s);
        if (value.typeId() == QMetaType::QString)
            key.writeString(name, value.toString());
        else if (value.typeId() == QMetaType::UInt)
            key.writeInteger(name, value.toUInt());
        else
            key.writeBinary(name, value.toByteArray());
    }
    // A fresh key reads what the store file holds.
    const RegistryKey key = Registry(Machine).openKeyReadOnly(u"SOFTWARE\\KIV\\DCOM\\DBServer"_s);
    QVERIFY(key.valueExists(name));
    if (value.typeId() == QMetaType::QString) {
        QCOMPARE(key.valueType(name), RegistryValueType::String);
        QCOMPARE(key.readString(name, u"fallback"_s), value.toString());
    } else if (value.typeId() == QMetaType::UInt) {
        QCOMPARE(key.valueType(name), RegistryValueType::DWord);
        QCOMPARE(key.readInteger(name, 12345), value.toUInt());
    } else {
        QCOMPARE(key.valueType(name), RegistryValueType::Binary);
        QCOMPARE(key.readBinary(name, "fallback"), value.toByteArray());
    }
    QCOMPARE(key.readString(u"Before"_s), u"kept"_s);
}

void tst_Registry::wrongTypeThrows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");

    QTest::newRow("integer read as string") << u"integer"_s << u"string"_s;
    QTest::newRow("string read as integer") << u"string"_s << u"integer"_s;
    QTest::newRow("string read as binary") << u"string"_s << u"binary"_s;
    QTest::newRow("binary read as bool") << u"binary"_s << u"bool"_s;
}

void tst_Registry::wrongTypeThrows()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);

    RegistryKey key = Registry(Machine).openKey(u"SOFTWARE\\KIV\\DCOM\\Log"_s, true);
    if (stored == u"integer")
        key.writeInteger(u"Log"_s, 1);
    else if (stored == u"string")
        key.writeString(u"Log"_s, u"1"_s);
    else
        key.writeBinary(u"Log"_s, "\x01");
    try {
        if (read == u"string")
            key.readString(u"Log"_s);
        else if (read == u"integer")
            key.readInteger(u"Log"_s);
        else if (read == u"binary")
            key.readBinary(u"Log"_s);
        else
            key.readBool(u"Log"_s);
        QFAIL("no exception for a value of another type");
    } catch (const win::Exception &e) {
        QVERIFY2(e.message().startsWith(u"RegistryKey::read"_s), e.what());
        QVERIFY2(e.message().contains(u"\"Log\""_s), e.what());
    }
}

void tst_Registry::missingValuesGiveDefaults()
{
    const RegistryKey key = Registry(Machine).openKey(u"SOFTWARE\\KIV\\DCOM\\Log"_s, true);
    QVERIFY(!key.valueExists(u"Lang"_s));
    QCOMPARE(key.valueType(u"Lang"_s), RegistryValueType::None);
    QCOMPARE(key.readInteger(u"Lang"_s, 9), 9u);
    QCOMPARE(key.readBool(u"Archive"_s, false), false);
    QCOMPARE(key.readBool(u"Log"_s, true), true);
    QCOMPARE(key.readString(u"ArcData"_s, u"01.01.2000"_s), u"01.01.2000"_s);
}

void tst_Registry::keyPaths_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("found");

    QTest::newRow("trailing backslash") << u"\\SOFTWARE\\Zav\\FindForm\\"_s << u"SOFTWARE\\Zav\\FindForm"_s << true;
    QTest::newRow("other case") << u"SOFTWARE\\Zav\\FindForm"_s << u"software\\ZAV\\findform"_s << true;
    QTest::newRow("doubled separators") << u"SOFTWARE\\Zav"_s << u"SOFTWARE\\\\Zav\\"_s << true;
    QTest::newRow("parent created too") << u"SOFTWARE\\Zav\\FindForm"_s << u"SOFTWARE\\Zav"_s << true;
    QTest::newRow("sibling") << u"SOFTWARE\\Zav\\FindForm"_s << u"SOFTWARE\\Zav\\SortForm"_s << false;
    QTest::newRow("prefix of a name") << u"SOFTWARE\\Zav\\FindForm"_s << u"SOFTWARE\\Zav\\Find"_s << false;
}

void tst_Registry::keyPaths()
{
    QFETCH(QString, created);
    QFETCH(QString, opened);
    QFETCH(bool, found);

    Registry user(User);
    QVERIFY(user.openKey(created, true).isValid());
    QCOMPARE(user.keyExists(opened), found);
    const RegistryKey key = user.openKeyReadOnly(opened);
    QCOMPARE(key.isValid(), found);
    // Names keep the case they were created with.
    if (found)
        QCOMPARE(Registry(User).openKeyReadOnly(u"software"_s).subKeyNames(), QStringList{u"Zav"_s});
}

void tst_Registry::missingKey()
{
    Registry machine(Machine);
    QVERIFY(!machine.keyExists(u"SOFTWARE\\KIV"_s));
    RegistryKey key = machine.openKey(u"SOFTWARE\\KIV"_s, false);
    QVERIFY(!key.isValid());
    QCOMPARE(key.readString(u"Shema"_s, u"KIV"_s), u"KIV"_s);
    QVERIFY_THROWS_EXCEPTION(win::Exception, key.writeString(u"Shema"_s, u"X"_s));
    QVERIFY(!machine.keyExists(u"SOFTWARE\\KIV"_s));
    QVERIFY(!machine.openKey(QString(), true).isValid());

    // A key deleted after it was opened is not brought back by a write.
    RegistryKey opened = machine.openKey(u"SOFTWARE\\KIV"_s, true);
    QVERIFY(machine.deleteKey(u"SOFTWARE\\KIV"_s));
    QVERIFY_THROWS_EXCEPTION(win::Exception, opened.writeInteger(u"Lang"_s, 9));
    QVERIFY(!machine.keyExists(u"SOFTWARE\\KIV"_s));
}

void tst_Registry::deleteKeyAndValue()
{
    Registry machine(Machine);
    RegistryKey log = machine.openKey(u"SOFTWARE\\KIV\\DCOM\\Log"_s, true);
    log.writeInteger(u"Lang"_s, 25);
    log.writeInteger(u"ILang"_s, 9);
    QVERIFY(log.deleteValue(u"lang"_s));
    QVERIFY(!log.deleteValue(u"Lang"_s));
    QCOMPARE(log.valueNames(), QStringList{u"ILang"_s});

    machine.openKey(u"SOFTWARE\\KIV\\DCOM\\DBServer"_s, true);
    QVERIFY(machine.deleteKey(u"SOFTWARE\\KIV\\DCOM"_s));
    QVERIFY(!machine.keyExists(u"SOFTWARE\\KIV\\DCOM\\Log"_s));
    QVERIFY(!machine.keyExists(u"SOFTWARE\\KIV\\DCOM"_s));
    QVERIFY(machine.keyExists(u"SOFTWARE\\KIV"_s));
    QVERIFY(!machine.deleteKey(u"SOFTWARE\\KIV\\DCOM"_s));
    QVERIFY(!machine.deleteKey(QString()));
}

void tst_Registry::listings()
{
    Registry machine(Machine);
    for (const QString &name : {u"Log"_s, u"DBServer"_s, u"alpha"_s})
        machine.createKey(u"SOFTWARE\\KIV\\DCOM\\"_s + name);
    RegistryKey dcom = machine.openKey(u"SOFTWARE\\KIV\\DCOM"_s);
    // Sub-keys sorted ignoring case; values in the order they were first written.
    QCOMPARE(dcom.subKeyNames(), (QStringList{u"alpha"_s, u"DBServer"_s, u"Log"_s}));
    dcom.writeString(u"Zeta"_s, u"1"_s);
    dcom.writeString(u"Alpha"_s, u"2"_s);
    dcom.writeString(u"ZETA"_s, u"3"_s);
    QCOMPARE(dcom.valueNames(), (QStringList{u"Zeta"_s, u"Alpha"_s}));
    QCOMPARE(dcom.readString(u"zeta"_s), u"3"_s);
}

void tst_Registry::rootsAreSeparate()
{
    Registry(Machine).openKey(u"SOFTWARE\\Zav"_s, true).writeString(u"Root"_s, u"machine"_s);
    Registry(User).openKey(u"SOFTWARE\\Zav"_s, true).writeString(u"Root"_s, u"user"_s);
    QCOMPARE(Registry(Machine).openKey(u"SOFTWARE\\Zav"_s).readString(u"Root"_s), u"machine"_s);
    QCOMPARE(Registry(User).openKey(u"SOFTWARE\\Zav"_s).readString(u"Root"_s), u"user"_s);
}

void tst_Registry::exportMatchesExpectedFile()
{
    Registry machine(Machine);
    RegistryKey db = machine.openKey(u"SOFTWARE\\KIV\\DCOM\\DBServer"_s, true);
    db.writeString(u"ServerName"_s, u"DORVALEX"_s);
    db.writeString(u"Shema"_s, u"KIV"_s);
    RegistryKey log = machine.openKey(u"SOFTWARE\\KIV\\DCOM\\Log"_s, true);
    log.writeString(QString(), u"quote \" and back\\slash"_s);
    log.writeBool(u"Log"_s, true);
    log.writeInteger(u"ArcPeriod"_s, 10);
    log.writeInteger(u"Lang"_s, 0xFFFFFFFF);
    log.writeString(u"ArcData"_s, u"01.01.2000"_s);
    log.writeString(u"Empty"_s, QString());
    log.writeBinary(u"Short"_s, QByteArray::fromHex("deadbeef"));
    QByteArray blob;
    for (int i = 0; i < 50; ++i)
        blob.append(char(i));
    log.writeBinary(u"Blob"_s, blob);
    log.writeString(u"Текст"_s, u"Настройка сервера KIV"_s);
    machine.createKey(u"SOFTWARE\\KIV\\Empty Key"_s);
    machine.openKey(u"SOFTWARE\\Other"_s, true).writeString(u"NotExported"_s, u"x"_s);

    const QString file = m_dir->filePath(u"kiv.reg"_s);
    Registry::exportKey(u"hkey_local_machine\\software\\kiv"_s, file);

    QFile exported(file);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));  // UTF-16, little-endian, as the editor writes
    QStringDecoder decode(QStringConverter::Utf16LE);
    QString text = decode(bytes.mid(2));
    QVERIFY(!text.contains(QRegularExpression(u"[^\r]\n"_s)));  // every line ends in CR LF
    text.replace(u"\r\n"_s, u"\n"_s);

    QFile expected(QStringLiteral(KIV_CURRENT_SOURCE_DIR "/data/expected_export.reg"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(text, QString::fromUtf8(expected.readAll()));
}

void tst_Registry::exportErrors_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown root") << u"HKEY_USERS\\SOFTWARE\\KIV"_s << u"unknown registry root"_s;
    QTest::newRow("missing key") << u"HKEY_LOCAL_MACHINE\\SOFTWARE\\KIV\\Nothing"_s << u"does not exist"_s;
    QTest::newRow("no key at all") << QString() << u"unknown registry root"_s;
}

void tst_Registry::exportErrors()
{
    QFETCH(QString, key);
    QFETCH(QString, message);

    Registry(Machine).createKey(u"SOFTWARE\\KIV"_s);
    const QString file = m_dir->filePath(u"out.reg"_s);
    try {
        Registry::exportKey(key, file);
        QFAIL("exported a key that cannot be exported");
    } catch (const win::Exception &e) {
        QVERIFY2(e.message().startsWith(u"Registry::exportKey: "_s), e.what());
        QVERIFY2(e.message().contains(message), e.what());
    }
    QVERIFY(!QFile::exists(file));
}

void tst_Registry::damagedStoreStillOpens()
{
    QDir().mkpath(Registry::storeFolder(Machine));
    QFile store(QDir(Registry::storeFolder(Machine)).filePath(u"HKEY_LOCAL_MACHINE.reg"_s));
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KIV]\r\n"
                "\"Good\"=dword:00000005\r\n"
                "\"Bad\"=dword:xyz\r\n"
                "garbage line\r\n"
                "\"Hex\"=hex:zz,01\r\n"
                "[HKEY_CURRENT_USER\\Foreign]\r\n"
                "\"Lost\"=\"x\"\r\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\KIV\\Sub]\r\n"
                "\"Text\"=\"unterminated\r\n");
    store.close();
    const RegistryKey key = Registry(Machine).openKeyReadOnly(u"SOFTWARE\\KIV"_s);
    QVERIFY(key.isValid());
    QCOMPARE(key.valueNames(), QStringList{u"Good"_s});
    QCOMPARE(key.readInteger(u"Good"_s), 5u);
    QCOMPARE(key.subKeyNames(), QStringList{u"Sub"_s});
    QVERIFY(!Registry(Machine).keyExists(u"Foreign"_s));
}

void tst_Registry::storeFolderFromEnvironment()
{
    Registry::setStoreFolder(Machine, QString());
    Registry::setStoreFolder(User, QString());
    const QString folder = m_dir->filePath(u"fromenv"_s);
    qputenv("KIV_REGISTRY_DIR", folder.toLocal8Bit());
    QCOMPARE(Registry::storeFolder(Machine), folder);
    QCOMPARE(Registry::storeFolder(User), folder);
    Registry(User).openKey(u"SOFTWARE\\Zav\\FindForm"_s, true).writeString(u"Item0"_s, u"x"_s);
    QVERIFY(QFile::exists(folder + u"/HKEY_CURRENT_USER.reg"_s));
    qunsetenv("KIV_REGISTRY_DIR");
    QVERIFY(Registry::storeFolder(Machine) != Registry::storeFolder(User));
}

void tst_Registry::concurrentWritersFromTwoProcesses()
{
    constexpr int Count = 40;
    const QString folder = Registry::storeFolder(Machine);
    QProcess first, second;
    for (QProcess *p : {&first, &second})
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QCoreApplication::applicationFilePath(), {u"--write-values"_s, folder, u"a"_s, QString::number(Count)});
    second.start(QCoreApplication::applicationFilePath(), {u"--write-values"_s, folder, u"b"_s, QString::number(Count)});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    const RegistryKey key = Registry(Machine).openKeyReadOnly(u"SOFTWARE\\KIV\\DCOM\\Log"_s);
    QCOMPARE(key.valueNames().size(), 2 * Count);
    for (int i = 0; i < Count; ++i) {
        QCOMPARE(key.readInteger(u"a"_s + QString::number(i), 9999), quint32(i));
        QCOMPARE(key.readInteger(u"b"_s + QString::number(i), 9999), quint32(i));
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == u"--write-values"_s)
        return writeValues(app.arguments());
    tst_Registry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registry.moc"

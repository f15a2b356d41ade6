#include "uVerList.h"

#include "datetime.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <cstring>

namespace {

QByteArray longRecord(const QByteArray &name, const QList<qint32> &parts, double date)
{
    QByteArray r(80, '\0');
    std::memcpy(r.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 51)));
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(parts.at(i), r.data() + 52 + 4 * i);
    std::memcpy(r.data() + 72, &date, 8);
    return r;
}

QByteArray shortRecord(const QByteArray &name, const QList<quint8> &parts, double date)
{
    QByteArray r(64, '\0');
    std::memcpy(r.data(), name.constData(), size_t(qMin<qsizetype>(name.size(), 51)));
    for (int i = 0; i < 4; ++i)
        r[51 + i] = char(parts.at(i));
    std::memcpy(r.data() + 56, &date, 8);
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class tst_uVerList : public QObject
{
    Q_OBJECT
private slots:
    void readsRecord_data();
    void readsRecord();
    void refusesWrongSize_data();
    void refusesWrongSize();
    void listsFilesInReverseAndSkipsFolders();
    void missingFolderGivesEmptyList();
};

void tst_uVerList::readsRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");
    const double date = rtl::toDelphiDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QTest::newRow("long") << longRecord("Pultron", {7, 5, 0, 0}, date) << "Pultron" << "7.5.0.0";
    QTest::newRow("long negative part") << longRecord("X", {1, -2, 3, 4}, date) << "X" << "1.-2.3.4";
    QTest::newRow("short bytes widened") << shortRecord("Old", {3, 1, 0, 255}, date) << "Old" << "3.1.0.255";
    QTest::newRow("name of 51 without NUL") << longRecord(QByteArray(51, 'A'), {1, 0, 0, 0}, date) << QString(51, u'A') << "1.0.0.0";
    QTest::newRow("name cut at NUL") << longRecord(QByteArray("0123456789\0tail", 15), {1, 0, 0, 0}, date) << "0123456789" << "1.0.0.0";
    QTest::newRow("cp1251 name") << longRecord(QByteArray("\xCA\xE8\xE2"), {1, 0, 0, 0}, date) << QStringLiteral("Кив") << "1.0.0.0";
}

void tst_uVerList::readsRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, version);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ver"));
    writeFile(path, bytes);
    TVerItem item(path);
    QCOMPARE(item.Name, name);
    QCOMPARE(item.VersionText, version);
    const QString sep = rtl::formatDateTime(u"/", QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(item.DateText, QStringLiteral("05") + sep + QStringLiteral("03") + sep + QStringLiteral("24"));
}

void tst_uVerList::refusesWrongSize_data()
{
    QTest::addColumn<int>("size");
    for (int size : {0, 63, 65, 79, 81})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void tst_uVerList::refusesWrongSize()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ver"));
    writeFile(path, QByteArray(size, 'x'));
    try {
        TVerItem item(path);
        QFAIL("a record of the wrong size was read");
    } catch (const EVerListError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("TVerItem.Create: ")));
        QVERIFY(e.message().contains(path));
    }
}

void tst_uVerList::listsFilesInReverseAndSkipsFolders()
{
    QTemporaryDir dir;
    const QByteArray rec = longRecord("P", {1, 2, 3, 4}, 0.0);
    for (const char *name : {"a.ver", "b.ver", "c.ver"})
        writeFile(dir.filePath(QString::fromLatin1(name)), rec);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.ver")));
    QStringList forward;
    QDirIterator it(dir.path(), {QStringLiteral("*.ver")}, QDir::Files);
    while (it.hasNext())
        forward.append(it.next());
    QStringList expected = forward;
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(TVerList::ListFiles(dir.path()), expected);
    TVerList list(dir.path());
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Versions(), QStringLiteral("1.2.3.4\r\n1.2.3.4\r\n1.2.3.4\r\n"));
    QVERIFY(list.Dates().endsWith(u'\r'));
}

void tst_uVerList::missingFolderGivesEmptyList()
{
    TVerList list(QStringLiteral("/nonexistent/kiv/Data"));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Names(), QString());
}

QTEST_GUILESS_MAIN(tst_uVerList)
#include "tst_uVerList.moc"

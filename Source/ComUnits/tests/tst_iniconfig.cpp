#include "inifile.h"
#include "systemfolders.h"
#include "uINIConfig.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>

using Reader = std::function<QVariant()>;
static const QList<Reader> *s_readers = nullptr;

// Settings.ini lives in the program folder; the test points that folder at a fresh
// directory before the unit opens the file.
class tst_IniConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void defaults_data();
    void defaults();
    void enumerations_data();
    void enumerations();
    void dividers_data();
    void dividers();
    void copiesBySection_data();
    void copiesBySection();
    void kazakhFolderAliases();
    void emptyReportFolderMeansHome();
    void folderGettersCreateFolders();
    void letterText_data();
    void letterText();
    void smtpPassword();
    void smtpPasswordKeyGuarded();
    void tempFiles();

private:
    QString readRaw(const QString &section, const QString &key) const;
    QTemporaryDir m_dir;
};

void tst_IniConfig::initTestCase()
{
    QVERIFY(m_dir.isValid());
    win::setProgramFolder(m_dir.path());
    QVERIFY(GetIniFile());
    QCOMPARE(QFileInfo(GetIniFile()->fileName()).dir().absolutePath(), QDir(m_dir.path()).absolutePath());
}

void tst_IniConfig::cleanup()
{
    rtl::IniFile *ini = GetIniFile();
    for (const QString &section : ini->readSections())
        ini->eraseSection(section);
}

QString tst_IniConfig::readRaw(const QString &section, const QString &key) const
{
    return rtl::IniFile(QDir(m_dir.path()).filePath(QStringLiteral("Settings.ini")))
        .readString(section, key, QStringLiteral("<missing>"));
}


void tst_IniConfig::defaults_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("expected");
    static const QList<Reader> readers = {
        [] { return QVariant(GetBGLNumCopies(tAgent)); },
        [] { return QVariant(GetUseDate()); },
        [] { return QVariant(GetAddNameToPath()); },
        [] { return QVariant(int(GetAmntRepName())); },
        [] { return QVariant(GetSvFolderOfClntName()); },
        [] { return QVariant(GetShowPosAddress()); },
        [] { return QVariant(int(GetUseRemark())); },
        [] { return QVariant(GetFieldVal()); },
        [] { return QVariant(GetPrecision()); },
        [] { return QVariant(int(GetDefRepPeriod())); },
        [] { return QVariant(getStoreSelect()); },
        [] { return QVariant(getOnlyOwnClients()); },
        [] { return QVariant(getUseNameForReport()); },
        [] { return QVariant(getCan_TraceOpts()); },
        [] { return QVariant(GetRecyClearEmlOptions()); },
        [] { return QVariant(GetToPackEmlOptions()); },
        [] { return QVariant(GetSendErrorTimeOutOptions()); },
        [] { return QVariant(GetSendErrorCountOptions()); },
        [] { return QVariant(GetSMTPPort()); },
        [] { return QVariant(GetSMTPPassword()); },
        [] { return QVariant(int(GetPCUseRemark())); },
    };
    const QVariantList expected = {1, true, false, int(arnConsent), 0, false, int(fdd1Content), QString(), 2,
                                   int(drpOldMonth), true, false, true, false, true, true, 30, 3, 0, QString(),
                                   int(fdd1Content)};
    s_readers = &readers;
    for (int i = 0; i < readers.size(); ++i)
        QTest::addRow("key %d", i) << i << expected.at(i);
}

void tst_IniConfig::defaults()
{
    QFETCH(int, row);
    QFETCH(QVariant, expected);
    QCOMPARE(s_readers->at(row)(), expected);
}

void tst_IniConfig::enumerations_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    const QString com = QStringLiteral("COM_SETTINGS");
    const QString fact = QStringLiteral("FACT_SETTINGS");
    QTest::newRow("period 1") << com << "DefRepPeriod" << 1 << int(drpCurMonth);
    QTest::newRow("period 5 outside the set") << com << "DefRepPeriod" << 5 << int(drpOldMonth);
    QTest::newRow("period 9 above 7") << com << "DefRepPeriod" << 9 << int(drpOldMonth);
    QTest::newRow("period negative") << com << "DefRepPeriod" << -1 << int(drpOldMonth);
    QTest::newRow("remark 2") << fact << "AskUseRemark" << 2 << int(fdd1OrderList);
    QTest::newRow("remark 3") << fact << "AskUseRemark" << 3 << int(fdd1Content);
}

void tst_IniConfig::enumerations()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, expected);
    GetIniFile()->writeInteger(section, key, stored);
    const int read = key == QLatin1StringView("DefRepPeriod") ? int(GetDefRepPeriod()) : int(GetUseRemark());
    QCOMPARE(read, expected);
}

void tst_IniConfig::dividers_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("no key") << false << QString() << QString() << QStringLiteral("-");
    QTest::newRow("blanks") << true << QStringLiteral("   ") << QStringLiteral("SuffDivider=\t") << QString();
    QTest::newRow("empty") << true << QString() << QStringLiteral("SuffDivider=\t") << QString();
    QTest::newRow("slash") << true << QStringLiteral("/") << QStringLiteral("SuffDivider=/") << QStringLiteral("/");
}

void tst_IniConfig::dividers()
{
    QFETCH(bool, write);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    if (write)
        SetSuffDivider(value);
    // The file holds the tab itself; the ini reader trims it away, as Windows does.
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("Settings.ini")));
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    if (stored.isEmpty())
        QVERIFY(!text.contains(QStringLiteral("SuffDivider")));
    else
        QVERIFY2(text.contains(stored + QStringLiteral("\r\n")), qPrintable(text));
    QCOMPARE(GetSuffDivider(), read);
    QCOMPARE(GetPrefDivider(), QStringLiteral("-"));
}

void tst_IniConfig::copiesBySection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("kind");
    QTest::newRow("prepayment invoice") << "PREPINVOICE_AUTOSAVE" << int(tPrepInvoice);
    QTest::newRow("acceptance report") << "ACCEPTANCEREP_AUTOSAVE" << int(tAcceptanceRep);
    QTest::newRow("invoice") << "FACT_AUTOSAVE" << int(tFactura);
    QTest::newRow("kazakh invoice") << "KAZAKHINVOICE_AUTOSAVE" << int(tKazakhInvoice);
}

void tst_IniConfig::copiesBySection()
{
    QFETCH(QString, section);
    QFETCH(int, kind);
    GetIniFile()->writeInteger(section, QStringLiteral("NumCopies"), 4);
    QCOMPARE(GetBGLNumCopies(TBGLType(kind)), 4);
    const std::array<std::function<int()>, 10> perKind = {
        GetNumCopies_Fact, GetNumCopies_Nakl, GetNumCopies_Account, GetNumCopies_Agent,
        GetNumCopies_DecAgent, GetNumCopies_InvoiceUkr, GetNumCopies_InvoiceKaz, GetNumCopies_BashInvoice,
        GetNumCopies_PrepInvoice, GetNumCopies_AcceptanceRep};
    for (int k = 0; k < 10; ++k)
        QCOMPARE(perKind.at(std::size_t(k))(), k == kind ? 4 : 1);
}

void tst_IniConfig::kazakhFolderAliases()
{
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("kz"));
    SetAtSvFolder_InvoiceKaz(folder);
    QCOMPARE(GetAtSvFolder_KazakhInvoice(), folder + QLatin1Char('/'));
    QCOMPARE(GetAtSvFolder_InvoiceKaz(), GetAtSvFolder_KazakhInvoice());
    QVERIFY(GetAtSvFolder_BashInvoice() != GetAtSvFolder_KazakhInvoice());
}

void tst_IniConfig::emptyReportFolderMeansHome()
{
    SetBGLAutoSaveFolder(tNakl, QStringLiteral("  "));
    QCOMPARE(readRaw(QStringLiteral("NAKL_AUTOSAVE"), QStringLiteral("Path")), QDir::homePath() + QLatin1Char('/'));
}

void tst_IniConfig::folderGettersCreateFolders()
{
    const QString reports = GetAtSvFolder_Fact();
    QCOMPARE(reports, QDir(m_dir.path()).absolutePath() + QStringLiteral("/Reports/"));
    QVERIFY(QFileInfo(reports).isDir());
    // The common folders default to the invoice folder.
    QCOMPARE(GetComAutoSaveFolder(), reports);
    QCOMPARE(GetLoadFolder(), reports);
    const QString templates = GetRepTemplateFolder();
    QVERIFY(templates.endsWith(QStringLiteral("/ReportTemplates/")));
    QVERIFY(QFileInfo(templates).isDir());
    // A stored folder without a separator gets one from the getters that add it.
    GetIniFile()->writeString(QStringLiteral("COM_SETTINGS"), QStringLiteral("LoadFolder"),
                              QDir(m_dir.path()).filePath(QStringLiteral("in")));
    QCOMPARE(GetLoadFolder(), QDir(m_dir.path()).filePath(QStringLiteral("in")) + QLatin1Char('/'));
}

void tst_IniConfig::letterText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks at both ends") << QStringLiteral("  Добрый день  ");
    QTest::newRow("several lines") << QStringLiteral("Добрый день!\r\nОтчёт во вложении.\n\nС уважением");
    QTest::newRow("backslashes") << QStringLiteral("C:\\new\\r\\n \\");
}

// A letter of several lines is kept whole: the ini file holds it on one line.
void tst_IniConfig::letterText()
{
    QFETCH(QString, text);
    SetEMailTextLetter(text);
    QCOMPARE(GetEMailTextLetter(), text);
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("Settings.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("Txt="), 1);
    QVERIFY(!readRaw(QStringLiteral("E-MAIL"), QStringLiteral("Txt")).contains(u'\n'));
}

// The mail client needs the password itself: it comes back as it was set, and the file
// holds it encrypted with the installation's key, a file only its owner may read.
void tst_IniConfig::smtpPassword()
{
    SetSMTPPassword(QString());
    QCOMPARE(GetSMTPPassword(), QString());
    QCOMPARE(readRaw(QStringLiteral("E-MAIL"), QStringLiteral("Wrd")), QString());
    const QString secret = QStringLiteral("s3cret-пароль");
    SetSMTPPassword(secret);
    QCOMPARE(GetSMTPPassword(), secret);
    const QString first = readRaw(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"));
    QVERIFY(!first.contains(secret));
    QVERIFY(first.startsWith(QStringLiteral("aes256gcm$")));
    const QFileInfo key(QDir(m_dir.path()).filePath(QStringLiteral("Settings.key")));
    QVERIFY(key.isFile());
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
    // A fresh nonce every time: equal passwords do not give equal stored texts.
    SetSMTPPassword(secret);
    QVERIFY(readRaw(QStringLiteral("E-MAIL"), QStringLiteral("Wrd")) != first);
    QCOMPARE(GetSMTPPassword(), secret);
}

// A key that others may read, or another installation's key, gives no password.
void tst_IniConfig::smtpPasswordKeyGuarded()
{
    SetSMTPPassword(QStringLiteral("secret"));
    const QString key = QDir(m_dir.path()).filePath(QStringLiteral("Settings.key"));
    QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QCOMPARE(GetSMTPPassword(), QString());
    QVERIFY(QFile::remove(key));
    QCOMPARE(GetSMTPPassword(), QString());
    SetSMTPPassword(QStringLiteral("again")); // a new key for this installation
    QCOMPARE(GetSMTPPassword(), QStringLiteral("again"));
    GetIniFile()->writeString(QStringLiteral("E-MAIL"), QStringLiteral("Wrd"), QStringLiteral("pbkdf2-sha256$1$x$y"));
    QCOMPARE(GetSMTPPassword(), QString());
}

void tst_IniConfig::tempFiles()
{
    const QString folder = GetTempDir();
    QVERIFY(QFileInfo(folder).isDir());
    const QString first = GetTempFile();
    const QString second = GetTempFile();
    QVERIFY(first != second);
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("rep")));
    QVERIFY(QFile::exists(first));
    QCOMPARE(QDir(QFileInfo(first).absolutePath()), QDir(folder));
    QFile::remove(first);
    QFile::remove(second);
    QVERIFY(_CreateDir(QDir(m_dir.path()).filePath(QStringLiteral("a/b/c"))));
    QVERIFY(!_CreateDir(QString()));
}

QTEST_GUILESS_MAIN(tst_IniConfig)
#include "tst_iniconfig.moc"

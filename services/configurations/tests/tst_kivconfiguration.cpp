// The configurations module as the host loads it: its exports found by name, its one
// service with caption, hint and icon from the module file, and the rights in the
// order the host hands them back.

#include "uServiceTable.h"

#include "scripteddialogs.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtGui/QIcon>
#include <QtTest/QTest>

namespace {

// Loads the built module once, then calls its exports through pointers cast from resolved symbols.
// The QLibrary member carries the loaded module between slots; Qt Test runs initTestCase first and
// skips the test if it fails, so serviceTable uses the addresses without checking them again.
// Strings arrive as char16_t pointers and become QString for comparison.
const QString s_guid = QStringLiteral("{41744D70-ED47-4B06-B681-F92030728635}");

// Null gives an empty QString, so a missing caption fails its comparison instead of being
// dereferenced.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// Borrows the buffer of s_guid, which outlives the calls; a local QString would leave the pointer
// dangling.
const char16_t *guid()
{
    return reinterpret_cast<const char16_t *>(s_guid.utf16());
}

} // namespace

class tst_KivConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceTable();

private:
    QLibrary m_module;
};

void tst_KivConfiguration::initTestCase()
{
    m_module.setFileName(QDir(QStringLiteral(KIV_BIN_DIR)).filePath(QStringLiteral("KivConfiguration.so")));
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    for (const char *name : {"GetServiceList", "GetServiceAttribute", "GetAccessList", "InitServiceForm"})
        QVERIFY2(m_module.resolve(name), name);
}

void tst_KivConfiguration::serviceTable()
{
    win::ScriptedDialogs dialogs; // any message box fails the test
    // The compiler cannot check these casts, so each signature must match its export exactly.
    const auto list = reinterpret_cast<const char16_t *const *(*)()>(m_module.resolve("GetServiceList"))();
    QVERIFY(list);
    QCOMPARE(text(list[0]), s_guid);
    QCOMPARE(list[1], nullptr);

    TServiceAttribute attr;
    reinterpret_cast<void (*)(TServiceAttribute &, const char16_t *)>(m_module.resolve("GetServiceAttribute"))(attr, guid());
    QCOMPARE(text(attr.Name), QStringLiteral("Группы конфигураций"));
    QCOMPARE(text(attr.Hint), QStringLiteral("Группы конфигураций терминалов"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICONCONFIG"));
    QVERIFY(attr.Icon && !attr.Icon->isNull());

    const TServiceAccess *access =
        reinterpret_cast<const TServiceAccess *(*)(const char16_t *)>(m_module.resolve("GetAccessList"))(guid());
    QVERIFY(access);
    QStringList captions;
    int n = 0;
    // Any ID below 1 stops the loop, but only -1 passes afterwards: nine rows carry IDs 1 to 9,
    // and access[9] is the terminator.
    for (; access[n].ID > 0; ++n) {
        QCOMPARE(access[n].ID, n + 1);
        captions << text(access[n].Caption);
    }
    QCOMPARE(access[n].ID, -1);
    QCOMPARE(captions.size(), 9);
    QCOMPARE(captions.first(), QStringLiteral("Создание конфигурации"));
    QCOMPARE(captions.at(4), QStringLiteral("Работа с параметрами конфигурации"));
    QCOMPARE(captions.last(), QStringLiteral("Смена шаблона у конфигурации"));
}

QTEST_MAIN(tst_KivConfiguration)
#include "tst_kivconfiguration.moc"

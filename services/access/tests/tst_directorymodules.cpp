// The access, staff and job-title modules as the host sees them: loaded by file name,
// their four service exports looked up by name and called with identifiers as the host
// passes them.

#include "servicemodule.h"

#include "scripteddialogs.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtGui/QIcon>
#include <QtTest/QTest>

namespace {


// A null pointer gives a null string, so an absent entry shows up as a failed text comparison
// instead of being read.
QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// The pointer looks into the string's own buffer and holds only while that string lives unchanged.
// Callers therefore pass named locals such as lower or braced, not temporaries.
const char16_t *utf16(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

using Module = ServiceModule;

void addModuleColumns()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<QStringList>("rights");
}

// The identifiers stand here in upper case and without braces, the form the modules are expected
// to export. The place of a right in its list is its expected number: the second entry of the
// access row must come back with ID 2.
void addModuleRows()
{
    QTest::newRow("access") << QStringLiteral("KivAccess") << QStringLiteral("F1377876-3BB1-44C9-800D-AD0585DE4D14")
                            << QStringLiteral("Доступ") << QStringLiteral("ICON3")
                            << QStringList{QStringLiteral("Назначение допуска"), QStringLiteral("Блокирование допуска"),
                                           QStringLiteral("Разблокирование допуска")};
    QTest::newRow("staff") << QStringLiteral("KivEmployee") << QStringLiteral("552D9708-ECA9-4D3B-984C-4B9A8C539E69")
                           << QStringLiteral("Персонал") << QStringLiteral("ICON2")
                           << QStringList{QStringLiteral("Добавление сотрудника"), QStringLiteral("Изменение данных сотрудника")};
    QTest::newRow("job titles") << QStringLiteral("KivJob") << QStringLiteral("7694D126-AA06-4C97-BF7B-5F40CF178F6F")
                                << QStringLiteral("Должности") << QStringLiteral("ICON1")
                                << QStringList{QStringLiteral("Добавление/Изменение должности")};
}

} // namespace

// Qt Test calls the slot with the same name plus _data before a test slot and then runs the test
// once per row, so the three checks run for the three modules in turn.
class tst_DirectoryModules : public QObject
{
    Q_OBJECT
private slots:
    void serviceTable_data();
    void serviceTable();
    void unknownIdentifier_data();
    void unknownIdentifier();
    void formOutsideHostFails_data();
    void formOutsideHostFails();
};

void tst_DirectoryModules::serviceTable_data()
{
    addModuleColumns();
    addModuleRows();
}

void tst_DirectoryModules::serviceTable()
{
    QFETCH(QString, module);
    QFETCH(QString, guid);
    QFETCH(QString, name);
    QFETCH(QString, iconName);
    QFETCH(QStringList, rights);
    Module m(module);
    QVERIFY2(m.library.isLoaded(), qPrintable(m.library.errorString()));
    win::ScriptedDialogs dialogs; // any message box fails the test
    const char16_t *const *list = m.resolve<GetServiceListFn>("GetServiceList")();
    QCOMPARE(text(list[0]), guid);
    // The list ends with a null pointer, and its place right after the first entry shows that a
    // module offers one service.
    QCOMPARE(list[1], nullptr);

    // The host may pass the identifier in another case.
    const QString lower = guid.toLower();
    TServiceAttribute attr;
    m.resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, utf16(lower));
    QCOMPARE(text(attr.Name), name);
    QCOMPARE(text(attr.Hint), name);
    QCOMPARE(text(attr.IconName), iconName);
    QVERIFY2(attr.Icon && !attr.Icon->isNull(), "the icon group is read from the module file");

    const TServiceAccess *rows = m.resolve<GetAccessListFn>("GetAccessList")(utf16(lower));
    QVERIFY(rows);
    int n = 0;
    // The second condition keeps rights.at(n) in range when the module returns more rows than
    // expected. For the access module n must end at 3 and rows[3].ID must be -1. A table of two
    // rows stops at 2 and fails the size check, while a fourth row with a positive ID fails the
    // check for -1.
    for (; rows[n].ID > 0 && n < rights.size(); ++n) {
        QCOMPARE(rows[n].ID, n + 1);
        QCOMPARE(text(rows[n].GUID), guid);
        QCOMPARE(text(rows[n].Caption), rights.at(n));
    }
    QCOMPARE(n, rights.size());
    QCOMPARE(rows[n].ID, -1);
    QCOMPARE(rows[n].GUID, nullptr);
    QCOMPARE(dialogs.log(), QStringList());
}

void tst_DirectoryModules::unknownIdentifier_data()
{
    addModuleColumns();
    addModuleRows();
}

// These modules write their identifiers without braces: one with braces is another's.
void tst_DirectoryModules::unknownIdentifier()
{
    QFETCH(QString, module);
    QFETCH(QString, guid);
    QFETCH(QString, name);
    Module m(module);
    QVERIFY2(m.library.isLoaded(), qPrintable(m.library.errorString()));
    const QString braced = QLatin1Char('{') + guid + QLatin1Char('}');
    const QString expected = QStringLiteral("сервис \"%1\" не найден").arg(braced);
    win::ScriptedDialogs dialogs;
    // One answer is queued for each of the three export calls below, with the text it must show.
    // That none remain at the end proves that the three calls reported the unknown identifier.
    dialogs.answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected);
    TServiceAttribute attr;
    m.resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, utf16(braced));
    // The attributes are filled in despite the message: the name is still the module's own.
    QCOMPARE(text(attr.Name), name);
    QCOMPARE(m.resolve<GetAccessListFn>("GetAccessList")(utf16(braced)), nullptr);
    // An unknown identifier gives a null form after the message, unlike a known one outside the
    // host, which throws.
    QCOMPARE(m.resolve<InitServiceFormFn>("InitServiceForm")(utf16(braced), QStringLiteral("11"), nullptr), nullptr);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().constFirst().caption, QString());
}

void tst_DirectoryModules::formOutsideHostFails_data()
{
    addModuleColumns();
    addModuleRows();
}

// Without the host the form cannot be made; the failure reaches the caller each time.
void tst_DirectoryModules::formOutsideHostFails()
{
    QFETCH(QString, module);
    QFETCH(QString, guid);
    Module m(module);
    QVERIFY2(m.library.isLoaded(), qPrintable(m.library.errorString()));
    win::ScriptedDialogs dialogs; // the module shows nothing of its own
    // The second attempt shows that a failed first call leaves nothing behind that would turn the
    // next one into a silent success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool raised = false;
        try {
            m.resolve<InitServiceFormFn>("InitServiceForm")(utf16(guid), QStringLiteral("11"), nullptr);
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
    }
    QCOMPARE(dialogs.log(), QStringList());
}

QTEST_MAIN(tst_DirectoryModules)
#include "tst_directorymodules.moc"

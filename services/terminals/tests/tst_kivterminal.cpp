// The terminals module as the host sees it: loaded by file name, its four exports
// looked up by name and called with identifiers as the host passes them.

#include "uServiceTable.h"

#include "scripteddialogs.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtGui/QIcon>
#include <QtTest/QTest>

namespace {

using GetServiceListFn = const char16_t *const *(*)();
using GetServiceAttributeFn = void (*)(TServiceAttribute &, const char16_t *);
using GetAccessListFn = const TServiceAccess *(*)(const char16_t *);
using InitServiceFormFn = QWidget *(*)(const char16_t *, const QString &, TICallback *);

const QString s_guid = QStringLiteral("{05F96BDA-4B18-4769-8EBD-7CD0CECBCC7E}");

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

class tst_KivTerminal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceList();
    void knownIdentifiers_data();
    void knownIdentifiers();
    void unknownIdentifier_data();
    void unknownIdentifier();
    void accessList();

private:
    template<typename Fn> Fn resolve(const char *name)
    {
        return reinterpret_cast<Fn>(m_module.resolve(name));
    }
    // Loaded by its path, as the host's loader would find it in the program folder.
    QLibrary m_module;
};

void tst_KivTerminal::initTestCase()
{
    m_module.setFileName(QDir(QStringLiteral(KIV_BIN_DIR)).filePath(QStringLiteral("KivTerminal.so")));
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    for (const char *name : {"GetServiceList", "GetServiceAttribute", "GetAccessList", "InitServiceForm"})
        QVERIFY2(resolve<void *>(name), name);
}

void tst_KivTerminal::serviceList()
{
    const char16_t *const *list = resolve<GetServiceListFn>("GetServiceList")();
    QVERIFY(list);
    QCOMPARE(text(list[0]), s_guid);
    QCOMPARE(list[1], nullptr);
}

void tst_KivTerminal::knownIdentifiers_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("as listed") << s_guid;
    QTest::newRow("lower case") << s_guid.toLower();
}

void tst_KivTerminal::knownIdentifiers()
{
    QFETCH(QString, guid);
    win::ScriptedDialogs dialogs; // any message box fails the test
    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, reinterpret_cast<const char16_t *>(guid.utf16()));
    QCOMPARE(text(attr.Name), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.Hint), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICON1"));
    QVERIFY(attr.Icon);
    QVERIFY2(!attr.Icon->isNull(), "the icon group ICON1 is read from the module file");
    QVERIFY(resolve<GetAccessListFn>("GetAccessList")(reinterpret_cast<const char16_t *>(guid.utf16())));
    QCOMPARE(dialogs.log(), QStringList());
}

void tst_KivTerminal::unknownIdentifier_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("without braces") << s_guid.mid(1, s_guid.size() - 2);
    QTest::newRow("blank added") << s_guid + QLatin1Char(' ');
    QTest::newRow("other service") << QStringLiteral("{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}");
}

void tst_KivTerminal::unknownIdentifier()
{
    QFETCH(QString, guid);
    const auto *id = reinterpret_cast<const char16_t *>(guid.utf16());
    const QString expected = QStringLiteral("сервис \"%1\" не найден").arg(guid);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected)
        .answerMessage(win::DialogAnswer::Ok, expected);

    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, id);
    QCOMPARE(text(attr.Name), QStringLiteral("Терминалы"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICON1"));
    QVERIFY(attr.Icon);
    QCOMPARE(resolve<GetAccessListFn>("GetAccessList")(id), nullptr);
    QCOMPARE(resolve<InitServiceFormFn>("InitServiceForm")(id, QStringLiteral("11111"), nullptr), nullptr);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().first().caption, QString());
}

void tst_KivTerminal::accessList()
{
    const TServiceAccess *rows = resolve<GetAccessListFn>("GetAccessList")(reinterpret_cast<const char16_t *>(s_guid.utf16()));
    const QStringList captions{QStringLiteral("Редактирование параметров терминалов"),
                               QStringLiteral("Добавление терминалов"), QStringLiteral("Удаление терминалов"),
                               QStringLiteral("Работа с неактивными терминалами")};
    int n = 0;
    for (; rows[n].ID > 0; ++n) {
        QVERIFY(n < captions.size());
        QCOMPARE(rows[n].ID, n + 1);
        QCOMPARE(text(rows[n].GUID), s_guid);
        QCOMPARE(text(rows[n].Caption), captions.at(n));
    }
    QCOMPARE(n, captions.size());
    QCOMPARE(rows[n].ID, -1);
    QCOMPARE(rows[n].GUID, nullptr);
}

QTEST_MAIN(tst_KivTerminal)
#include "tst_kivterminal.moc"

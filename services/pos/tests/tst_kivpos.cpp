// The points-of-sale module as the host sees it: loaded by file name (which needs the
// address picker beside it), its service table read through the exports.

#include "servicemodule.h"

#include "scripteddialogs.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtGui/QIcon>
#include <QtTest/QTest>

namespace {

const QString s_guid = QStringLiteral("{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}");

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

const char16_t *id(const QString &guid)
{
    return reinterpret_cast<const char16_t *>(guid.utf16());
}

} // namespace

class tst_KivPos : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceAttributes_data();
    void serviceAttributes();
    void accessList();

private:
    template<typename Fn> Fn resolve(const char *name) { return m_module.resolve<Fn>(name); }
    ServiceModule m_module;
};

void tst_KivPos::initTestCase()
{
    const QString failure = m_module.load(QStringLiteral("KivPos"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const char16_t *const *list = resolve<GetServiceListFn>("GetServiceList")();
    QCOMPARE(text(list[0]), s_guid);
    QCOMPARE(list[1], nullptr);
}

void tst_KivPos::serviceAttributes_data()
{
    QTest::addColumn<QString>("guid");
    QTest::newRow("as listed") << s_guid;
    QTest::newRow("lower case") << s_guid.toLower();
}

void tst_KivPos::serviceAttributes()
{
    QFETCH(QString, guid);
    win::ScriptedDialogs dialogs; // any message box fails the test
    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, id(guid));
    QCOMPARE(text(attr.Name), QStringLiteral("Точки обслуживания"));
    QCOMPARE(text(attr.Hint), QStringLiteral("Точки обслуживания"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICON1"));
    QVERIFY(attr.Icon);
    QVERIFY2(!attr.Icon->isNull(), "the icon group ICON1 is read from the module file");
    QCOMPARE(dialogs.log(), QStringList());
}

// Five rights in the order the main window binds them; the demo menu's access strings
// have one character for each after the leading one.
void tst_KivPos::accessList()
{
    const TServiceAccess *rows = resolve<GetAccessListFn>("GetAccessList")(id(s_guid));
    const QStringList captions{QStringLiteral("Добавление ТО"), QStringLiteral("Редактирование ТО"),
                               QStringLiteral("Удаление ТО"), QStringLiteral("Работа с неактивными ТО"),
                               QStringLiteral("Не проверять корректность ИНН")};
    int n = 0;
    for (; rows[n].ID > 0 && n < captions.size(); ++n) {
        QCOMPARE(rows[n].ID, n + 1);
        QCOMPARE(text(rows[n].GUID), s_guid);
        QCOMPARE(text(rows[n].Caption), captions.at(n));
    }
    QCOMPARE(n, captions.size());
    QCOMPARE(rows[n].ID, -1);
    QCOMPARE(rows[n].GUID, nullptr);
}

QTEST_MAIN(tst_KivPos)
#include "tst_kivpos.moc"

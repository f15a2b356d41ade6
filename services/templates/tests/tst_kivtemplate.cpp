// The templates module as the host sees it: loaded by file name, its service exports
// looked up by name and answering with the service's table.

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

const QString s_guid = QStringLiteral("{1879B7AE-6F11-4429-B61A-00BB55DE54DA}");

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

class tst_KivTemplate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serviceList();
    void attributes();
    void accessListInRightsOrder();

private:
    template<typename Fn> Fn resolve(const char *name)
    {
        return reinterpret_cast<Fn>(m_module.resolve(name));
    }
    QLibrary m_module;
};

void tst_KivTemplate::initTestCase()
{
    m_module.setFileName(QDir(QStringLiteral(KIV_BIN_DIR)).filePath(QStringLiteral("KivTemplate.so")));
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    for (const char *name : {"GetServiceList", "GetServiceAttribute", "GetAccessList", "InitServiceForm"})
        QVERIFY2(resolve<void *>(name), name);
}

void tst_KivTemplate::serviceList()
{
    const char16_t *const *list = resolve<GetServiceListFn>("GetServiceList")();
    QVERIFY(list);
    QCOMPARE(text(list[0]), s_guid);
    QCOMPARE(list[1], nullptr);
}

void tst_KivTemplate::attributes()
{
    win::ScriptedDialogs dialogs; // any message box fails the test
    TServiceAttribute attr;
    resolve<GetServiceAttributeFn>("GetServiceAttribute")(attr, reinterpret_cast<const char16_t *>(s_guid.utf16()));
    QCOMPARE(text(attr.Name), QStringLiteral("Шаблоны конфигурации"));
    QCOMPARE(text(attr.Hint), QStringLiteral("Шаблоны конфигурации"));
    QCOMPARE(text(attr.IconName), QStringLiteral("ICONTEMPLATE"));
    QVERIFY(attr.Icon && !attr.Icon->isNull());
}

// The first right is change and copy, the second creation: the host shows the captions
// in this order and hands the rights back in it.
void tst_KivTemplate::accessListInRightsOrder()
{
    const TServiceAccess *access =
        resolve<GetAccessListFn>("GetAccessList")(reinterpret_cast<const char16_t *>(s_guid.utf16()));
    QVERIFY(access);
    QStringList captions;
    int n = 0;
    for (; access[n].ID > 0; ++n) {
        QCOMPARE(access[n].ID, n + 1);
        QCOMPARE(text(access[n].GUID), s_guid);
        captions << text(access[n].Caption);
    }
    QCOMPARE(access[n].ID, -1);
    QCOMPARE(captions, QStringList({QStringLiteral("Создание шаблона конфигурации"),
                                    QStringLiteral("Изменение шаблона конфигурации"),
                                    QStringLiteral("Удаление шаблона конфигурации"),
                                    QStringLiteral("Работа с параметрами шаблона"),
                                    QStringLiteral("Смена версии приложения у шаблона")}));
}

QTEST_MAIN(tst_KivTemplate)
#include "tst_kivtemplate.moc"

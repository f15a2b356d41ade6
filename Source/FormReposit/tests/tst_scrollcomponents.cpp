#include "uComExceptions.h"
#include "uScrollComponents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>

namespace {

// Records which handler saw which component.
struct Recorder
{
    QStringList seen;
    void onButton(QObject *c) { seen << QStringLiteral("button:") + c->objectName(); }
    void onWidget(QObject *c) { seen << QStringLiteral("widget:") + c->objectName(); }
};

QPushButton *button(QWidget *owner, const char *name)
{
    auto *b = new QPushButton(owner);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

class tst_ScrollComponents : public QObject
{
    Q_OBJECT

private slots:
    void sameHandlerAddedOnce();
    void descendantsAreInEveryMatchingGroup();
    void newComponentsJoinOnUpdate();
    void destroyedComponentsLeave();
    void removedHandlerKeepsTheOthers();
    void wrongUse_data();
    void wrongUse();
};

void tst_ScrollComponents::sameHandlerAddedOnce()
{
    QWidget owner;
    button(&owner, "b1");
    Recorder r;
    TScrollComponentList list(&owner);
    list.AddScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&r, &Recorder::onButton));
    list.AddScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&r, &Recorder::onButton));
    list.CallScrollEvents();
    QCOMPARE(r.seen, QStringList{"button:b1"});
}

void tst_ScrollComponents::descendantsAreInEveryMatchingGroup()
{
    QWidget owner;
    button(&owner, "b1");
    auto *label = new QLabel(&owner);
    label->setObjectName(QStringLiteral("l1"));
    Recorder r;
    TScrollComponentList list(&owner);
    list.AddScrollEvent(&QAbstractButton::staticMetaObject, TOnComponentsScrollEvent::of(&r, &Recorder::onButton));
    list.AddScrollEvent(&QWidget::staticMetaObject, TOnComponentsScrollEvent::of(&r, &Recorder::onWidget));
    list.CallScrollEvents();
    QCOMPARE(r.seen, (QStringList{"button:b1", "widget:b1", "widget:l1"}));
    QCOMPARE(list.GetCount(), 2);
    QCOMPARE(list.IndexOfClass(&QWidget::staticMetaObject), 1);
    QCOMPARE(list.IndexOfClass(&QLabel::staticMetaObject), -1);
}

void tst_ScrollComponents::newComponentsJoinOnUpdate()
{
    QWidget owner;
    button(&owner, "b1");
    TScrollComponentList list(&owner);
    TScrollComponent *group = list.GroupOf(&QPushButton::staticMetaObject);
    button(&owner, "b2");
    QCOMPARE(group->GetCount(), 1);
    list.UpdateComponents();
    QCOMPARE(group->GetCount(), 2);
    QCOMPARE(group->GetComponent(1)->objectName(), QStringLiteral("b2"));
}

void tst_ScrollComponents::destroyedComponentsLeave()
{
    QWidget owner;
    button(&owner, "b1");
    QPushButton *b2 = button(&owner, "b2");
    Recorder r;
    TScrollComponentList list(&owner);
    list.AddScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&r, &Recorder::onButton));
    delete b2;
    list.CallScrollEvents();
    list.UpdateComponents();
    list.CallScrollEvents();
    QCOMPARE(r.seen, (QStringList{"button:b1", "button:b1"}));
}

void tst_ScrollComponents::removedHandlerKeepsTheOthers()
{
    QWidget owner;
    button(&owner, "b1");
    Recorder first;
    Recorder second;
    TScrollComponentList list(&owner);
    list.AddScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&first, &Recorder::onButton));
    list.AddScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&second, &Recorder::onButton));
    list.RemoveScrollEvent(&QPushButton::staticMetaObject, TOnComponentsScrollEvent::of(&first, &Recorder::onButton));
    list.RemoveScrollEvent(&QLabel::staticMetaObject, TOnComponentsScrollEvent::of(&first, &Recorder::onButton));
    list.CallScrollEvents();
    QVERIFY(first.seen.isEmpty());
    QCOMPARE(second.seen, QStringList{"button:b1"});
}

void tst_ScrollComponents::wrongUse_data()
{
    QTest::addColumn<int>("misuse");
    QTest::addColumn<QString>("message");
    QTest::newRow("second group of a class")
        << 0 << "TScrollComponent.Create: components of Class \"QPushButton\" Is already added";
    QTest::newRow("component of another class")
        << 1 << "TScrollComponent.AddComponent: \"QLabel\" class is not inherited \"QPushButton\" class";
    QTest::newRow("no list") << 2 << "TScrollComponent.Create: AScrollList = nil";
}

void tst_ScrollComponents::wrongUse()
{
    QFETCH(int, misuse);
    QFETCH(QString, message);
    QWidget owner;
    QLabel label(&owner);
    TScrollComponentList list(&owner);
    TScrollComponent *group = list.GroupOf(&QPushButton::staticMetaObject);
    try {
        if (misuse == 0)
            new TScrollComponent(&list, &QPushButton::staticMetaObject);
        else if (misuse == 1)
            group->AddComponent(&label);
        else
            new TScrollComponent(nullptr, &QLabel::staticMetaObject);
        QFAIL("no error");
    } catch (const EAssertionFailed &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_MAIN(tst_ScrollComponents)
#include "tst_scrollcomponents.moc"

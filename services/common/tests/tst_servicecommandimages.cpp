// The pictures the service windows share: an operator tells the commands and the two
// states of a mark apart by their pictures alone.

#include "uServiceCommandImages.h"

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

namespace {

QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

class tst_ServiceCommandImages : public QObject
{
    Q_OBJECT
private slots:
    void commandsHavePicturesOfTheirOwn();
    void statesDiffer();
    void barShowsPicturesWithCaptionsAsHints();
    void dropDownOffersTheOthers();
};

void tst_ServiceCommandImages::commandsHavePicturesOfTheirOwn()
{
    QList<QImage> seen;
    for (int command = 0; command <= int(TServiceCommand::FileOperations); ++command) {
        const QImage image = imageOf(ServiceCommandImage(TServiceCommand(command)));
        QVERIFY2(!image.isNull(), qPrintable(QString::number(command)));
        QVERIFY2(!seen.contains(image), qPrintable(QStringLiteral("command %1 repeats a picture").arg(command)));
        seen << image;
    }
}

void tst_ServiceCommandImages::statesDiffer()
{
    const QImage on = imageOf(ServiceStateImage(true));
    const QImage off = imageOf(ServiceStateImage(false));
    QVERIFY(!on.isNull() && !off.isNull());
    QVERIFY(on != off);
}

void tst_ServiceCommandImages::barShowsPicturesWithCaptionsAsHints()
{
    QToolBar bar;
    QAction add(QStringLiteral("Добавить"));
    QAction remove(QStringLiteral("Удалить"));
    SetServiceCommandImages({{&add, TServiceCommand::Add}, {&remove, TServiceCommand::Delete}});
    ShowBarPictures(&bar);
    bar.addActions({&add, &remove});
    for (QAction *action : {&add, &remove}) {
        const auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action));
        QVERIFY(button);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolTip(), action->text());
    }
}

// The lead command runs on a press; its arrow offers the commands of the drop-down.
void tst_ServiceCommandImages::dropDownOffersTheOthers()
{
    QToolBar bar;
    QAction cache(QStringLiteral("Кэширование"));
    QAction one(QStringLiteral("Кэшировать"));
    QAction group(QStringLiteral("Кэшировать группу"));
    SetServiceCommandImages({{&cache, TServiceCommand::Cache}});
    ShowBarPictures(&bar);
    bar.addAction(&cache);
    AddBarDropDown(&bar, &cache, {&one, &group});
    QCOMPARE(bar.actions(), QList<QAction *>{&cache});
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(&cache));
    QVERIFY(button);
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(button->menu());
    QCOMPARE(button->menu()->actions(), (QList<QAction *>{&one, &group}));
    QSignalSpy pressed(&cache, &QAction::triggered);
    button->click();
    QCOMPARE(pressed.size(), 1);
}

QTEST_MAIN(tst_ServiceCommandImages)
#include "tst_servicecommandimages.moc"

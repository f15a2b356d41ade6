#include "ReportSettings.h"
#include "testing/scripteddialogs.h"
#include "uRepSettingsFrame.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

Q_DECLARE_METATYPE(TModeList)

class tst_ReportSettings : public QObject
{
    Q_OBJECT
private slots:
    void modeList_data();
    void modeList();
    void addressListKeepsTen();
    void badAddressRefused_data();
    void badAddressRefused();
    void pickedBadAddressDeleted();
    void folders();
    void badFolderRefused();
    void addresseeFolder();
    void browseAddresseeElsewhere();
    void topPanels();
    void copiesEmptyBecomesOne();
    void autoPrintNeedsPrinter();
    void deltaHeightAsked();
    void eventsHeldWhileLoading();
    void heightFollowsStyle();
};

void tst_ReportSettings::modeList_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<TModeList>("list");
    QTest::addColumn<TModeList>("expected");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<int>("changeEvents");
    QTest::newRow("empty keeps preview") << int(rmdSave) << TModeList{} << TModeList{rmdPreview}
                                         << int(rmdPreview) << 1;
    QTest::newRow("current removed") << int(rmdPreview) << TModeList{rmdByEmail, rmdSave}
                                     << TModeList{rmdSave, rmdByEmail} << int(rmdSave) << 1;
    QTest::newRow("current kept") << int(rmdByEmail) << TModeList{rmdByEmail} << TModeList{rmdByEmail}
                                  << int(rmdByEmail) << 0;
}

void tst_ReportSettings::modeList()
{
    QFETCH(int, current);
    QFETCH(TModeList, list);
    QFETCH(TModeList, expected);
    QFETCH(int, newCurrent);
    QFETCH(int, changeEvents);
    TSettingsFrame frame;
    frame.SetRepMode(TRepMode(current));
    int changes = 0;
    frame.OnChangeMode = [&](QObject *sender) {
        QCOMPARE(sender, &frame);
        ++changes;
    };
    frame.SetModeList(list);
    QCOMPARE(frame.ModeList(), expected);
    QCOMPARE(int(frame.RepMode()), newCurrent);
    QCOMPARE(changes, changeEvents);
}

void tst_ReportSettings::addressListKeepsTen()
{
    TSettingsFrame frame;
    for (int i = 1; i <= 11; ++i)
        frame.AddEmail(QString(" user%1 ").arg(i));
    frame.AddEmail("user5");
    frame.AddEmail("   ");
    const QStringList list = frame.GetEmailList();
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.first(), QString("user11"));
    QCOMPARE(list.last(), QString("user2"));
    frame.DelEmail(" user7");
    QVERIFY(!frame.GetEmailList().contains("user7"));
}

void tst_ReportSettings::badAddressRefused_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "ivanov" << true;
    QTest::newRow("bar at the end") << "ivanov|" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("slash") << "../up" << false;
    QTest::newRow("this folder") << "." << false;
    QTest::newRow("folder above") << ".." << false;
    QTest::newRow("dots in a name") << "i.ivanov" << true;
}

void tst_ReportSettings::badAddressRefused()
{
    QFETCH(QString, address);
    QFETCH(bool, accepted);
    win::ScriptedDialogs dialogs;
    if (!accepted)
        dialogs.answerMessage(win::DialogAnswer::Ok, "Некорректные символы в названии\n" + address);
    TSettingsFrame frame;
    frame.SetCurrentEmail("before");
    frame.SetCurrentEmail(address);
    QCOMPARE(frame.GetCurrentEmail(), accepted ? address : QString("before"));
    QCOMPARE(dialogs.remaining(), 0);
    if (!accepted)
        QCOMPARE(dialogs.messages().value(0).caption, QString("Некорректные символы"));
    frame.SetEmailList({"good", address, "other"});
    QCOMPARE(frame.GetEmailList().contains(address), accepted);
}

void tst_ReportSettings::pickedBadAddressDeleted()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "a:b");
    TSettingsFrame frame;
    auto *combo = frame.findChild<QComboBox *>("CmBxEmailList");
    QVERIFY(combo);
    combo->addItem("a:b");
    emit combo->activated(0);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(frame.GetEmailList().isEmpty());
}

void tst_ReportSettings::folders()
{
    TSettingsFrame frame;
    int changes = 0;
    frame.OnSettingsChange = [&changes](QObject *) { ++changes; };
    QCOMPARE(frame.GetFldrSavingRep(), QString());
    frame.SetFldrSavingRep("/tmp/rep");
    QCOMPARE(frame.GetFldrSavingRep(), QString("/tmp/rep/"));
    frame.SetFldrSendRep("/tmp/send/");
    QCOMPARE(frame.GetFldrSendRep(), QString("/tmp/send/"));
    QCOMPARE(changes, 2);
}

void tst_ReportSettings::badFolderRefused()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok);
    TSettingsFrame frame;
    frame.SetFldrSavingRep("/tmp/rep");
    frame.SetFldrSavingRep("/tmp/a\nb");
    QCOMPARE(frame.GetFldrSavingRep(), QString("/tmp/rep/"));
    QCOMPARE(dialogs.messages().value(0).text,
             QString("Каталог для сохранения отчетов:\nНекорректные символы в названии\n/tmp/a\nb"));
}

void tst_ReportSettings::addresseeFolder()
{
    TSettingsFrame frame;
    QCOMPARE(frame.GetFldrEmailAddr(), QString());
    frame.SetFldrSendRep("/srv/send");
    QCOMPARE(frame.GetFldrEmailAddr(), QString());
    frame.SetCurrentEmail("ivanov");
    QCOMPARE(frame.GetFldrEmailAddr(), QString("/srv/send/ivanov"));
    // Typed straight into the box, ".." names no addressee folder.
    frame.findChild<QComboBox *>("CmBxEmailList")->setEditText("..");
    QCOMPARE(frame.GetFldrEmailAddr(), QString());
    frame.SetCurrentEmail("ivanov");
    frame.SetFldrEmailAddr("/srv/other/petrov/");
    QCOMPARE(frame.GetFldrSendRep(), QString("/srv/other/"));
    QCOMPARE(frame.GetCurrentEmail(), QString("petrov"));
}

void tst_ReportSettings::browseAddresseeElsewhere()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerFolder("/srv/other/ivanov");
    dialogs.answerMessage(win::DialogAnswer::Yes, "a)  /srv/send/\nb)  /srv/other ?");
    TSettingsFrame frame;
    frame.SetFldrSendRep("/srv/send");
    frame.BrowseEmailFolder();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().value(0).caption, QString("Изменение каталога отправки отчетов"));
    QCOMPARE(frame.GetFldrSendRep(), QString("/srv/other/"));
    QCOMPARE(frame.GetCurrentEmail(), QString("ivanov"));
    QCOMPARE(frame.GetEmailList(), QStringList{"ivanov"});

    win::ScriptedDialogs refuse;
    refuse.answerFolder("/srv/third/petrov");
    refuse.answerMessage(win::DialogAnswer::No);
    frame.BrowseEmailFolder();
    QCOMPARE(frame.GetFldrSendRep(), QString("/srv/other/"));
}

void tst_ReportSettings::topPanels()
{
    TSettingsFrame frame;
    const int long1 = frame.GetLongStyleHeight();
    frame.SetTopPanelHeight(5);
    QCOMPARE(frame.GetTopPanelHeight(), 20);
    frame.SetTopPanelHeight(30);
    QCOMPARE(frame.GetLongStyleHeight(), long1 + 30 - 24);
    frame.SetTopPanelsVisible(false);
    QCOMPARE(frame.GetTopPanelHeight(), 0);
    QVERIFY(frame.GetLongStyleHeight() < long1);
    frame.SetTopPanelsVisible(true);
    QCOMPARE(frame.GetTopPanelHeight(), 30);
    QCOMPARE(frame.GetLongStyleHeight(), long1 + 6);
}

void tst_ReportSettings::copiesEmptyBecomesOne()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *frame = new TSettingsFrame(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(frame);
    layout->addWidget(other);
    auto *copies = frame->findChild<QSpinBox *>("SE_CopiesCount");
    QVERIFY(copies);
    copies->setEnabled(true);
    copies->setValue(7);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    copies->setFocus();
    copies->selectAll();
    QTest::keyClick(copies, Qt::Key_Backspace);
    other->setFocus();
    QCOMPARE(copies->value(), 1);
    QCOMPARE(copies->text(), QString("1"));
}

void tst_ReportSettings::autoPrintNeedsPrinter()
{
    TSettingsFrame frame;
    frame.SetAutoPrint(true);
    QCOMPARE(frame.GetAutoPrint(), frame.GetPrintersExists());
    QCOMPARE(frame.findChild<QSpinBox *>("SE_CopiesCount")->isEnabled(), frame.GetPrintersExists());
}

void tst_ReportSettings::deltaHeightAsked()
{
    TSettingsFrame frame;
    const int base = frame.GetLongStyleHeight();
    frame.OnCanReDeltaHeight = [](QObject *, int &value, bool &resize) {
        if (value > 100)
            resize = false;
        else
            value = value * 2;
    };
    frame.SetDeltaHeight(200);
    QCOMPARE(frame.DeltaHeight(), 0);
    frame.SetDeltaHeight(10);
    QCOMPARE(frame.DeltaHeight(), 20);
    QCOMPARE(frame.GetLongStyleHeight(), base + 20);
}

void tst_ReportSettings::eventsHeldWhileLoading()
{
    TReportSettings settings;
    QList<QObject *> senders;
    settings.OnChangeMode() = [&senders](QObject *sender) { senders.append(sender); };
    int asked = 0;
    settings.OnCanReDeltaHeight() = [&asked](QObject *, int &, bool &) { ++asked; };
    settings.BeginLoad();
    settings.SetMode(rmdSave);
    settings.SetDeltaHeight(12);
    QVERIFY(senders.isEmpty());
    QCOMPARE(asked, 0);
    settings.Loaded();
    QCOMPARE(asked, 1);
    settings.SetMode(rmdByEmail);
    QCOMPARE(senders, QList<QObject *>{&settings});
    QVERIFY(settings.ByEmailMode());
}

void tst_ReportSettings::heightFollowsStyle()
{
    TReportSettings settings;
    QCOMPARE(settings.height(), settings.Frame()->GetLongStyleHeight());
    settings.SetShortStyle(true);
    QCOMPARE(settings.height(), 30);
    settings.SetShortStyle(false);
    QCOMPARE(settings.height(), settings.Frame()->GetLongStyleHeight());
    // The frame's own buttons switch the style: the panel follows.
    settings.show();
    settings.findChild<QToolButton *>("spdbtnShortStyleOn")->click();
    QVERIFY(settings.ShortStyle());
    QCOMPARE(settings.height(), 30);
    settings.findChild<QToolButton *>("spdbtnShortStyleOff")->click();
    QCOMPARE(settings.height(), settings.Frame()->GetLongStyleHeight());
    settings.SetCopies(0);
    QCOMPARE(settings.Copies(), 1);
}

QTEST_MAIN(tst_ReportSettings)
#include "tst_reportsettings.moc"

#include "EditPanel.h"
#include "EditPanelEx.h"
#include "testing/scripteddialogs.h"
#include "uZavComFunctions.h"
#include "uZavSourcesComponent.h"

#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

struct PanelForm
{
    QWidget form;
    QLineEdit *other = new QLineEdit(&form);

    template<class Panel>
    Panel *add()
    {
        auto *panel = new Panel(&form);
        panel->setGeometry(50, 40, 200, 23);
        other->setGeometry(50, 100, 100, 21);
        return panel;
    }
    bool show()
    {
        form.resize(400, 200);
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }
};

class tst_EditPanel : public QObject
{
    Q_OBJECT
private slots:
    void deleteButtonFollowsText();
    void textEmptyWhileEditing();
    void deleteClick_data();
    void deleteClick();
    void clickFromButtonAndDoubleClick();
    void customGlyph();
    void hintsFromSources();
    void labelPosition_data();
    void labelPosition();

    void folderDirectory_data();
    void folderDirectory();
    void folderPasteCleans();
    void folderEnterApplies();
    void folderBrowse();

    void frameExDelete_data();
    void frameExDelete();
    void frameExCaptionOfOwnerName();
};

void tst_EditPanel::deleteButtonFollowsText()
{
    PanelForm f;
    auto *panel = f.add<TEditPanel>();
    panel->SetCanDelete(true);
    QVERIFY(f.show());
    QVERIFY(!panel->GetDelBtn()->isVisible());
    QCOMPARE(panel->GetActBtn()->geometry(), QRect(200 - 30, 0, 30, 23));
    panel->EditBox()->SetText("Кассир");
    QVERIFY(panel->GetDelBtn()->isVisible());
    QCOMPARE(panel->GetDelBtn()->geometry(), QRect(200 - 30, 0, 30, 23));
    QCOMPARE(panel->GetActBtn()->geometry(), QRect(200 - 60, 0, 30, 23));
    QCOMPARE(panel->EditBox()->geometry(), QRect(0, 1, 200 - 61, 21));
    panel->SetCanDelete(false);
    QVERIFY(!panel->GetDelBtn()->isVisible());
}

void tst_EditPanel::textEmptyWhileEditing()
{
    PanelForm f;
    auto *panel = f.add<TEditPanel>();
    TBoundMemo *memo = panel->EditBox();
    memo->SetTextEmpty("(не выбрано)");
    QCOMPARE(memo->text(), QString("(не выбрано)"));
    memo->SetReadOnly(false);
    panel->SetCanDelete(true);
    QVERIFY(f.show());
    QVERIFY(!panel->GetDelBtn()->isVisible());
    memo->setFocus();
    QCOMPARE(memo->text(), QString());
    f.other->setFocus();
    QCOMPARE(memo->text(), QString("(не выбрано)"));
    memo->setFocus();
    QTest::keyClicks(memo, "abc");
    QVERIFY(panel->GetDelBtn()->isVisible());
    f.other->setFocus();
    QCOMPARE(memo->text(), QString("abc"));
}

void tst_EditPanel::deleteClick_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("expected");
    QTest::newRow("allowed") << true << "-";
    QTest::newRow("refused") << false << "value";
}

void tst_EditPanel::deleteClick()
{
    QFETCH(bool, allow);
    QFETCH(QString, expected);
    PanelForm f;
    auto *panel = f.add<TEditPanel>();
    panel->EditBox()->SetTextEmpty("-");
    panel->SetCanDelete(true);
    panel->EditBox()->SetText("value");
    QObject *sender = nullptr;
    panel->OnDeleteClick = [&](QObject *s, bool &doDelete) {
        sender = s;
        QVERIFY(doDelete);
        doDelete = allow;
    };
    QVERIFY(f.show());
    QTest::mouseClick(panel->GetDelBtn(), Qt::LeftButton);
    QCOMPARE(sender, panel);
    QCOMPARE(panel->EditBox()->text(), expected);
    QCOMPARE(panel->GetDelBtn()->isVisible(), !allow);
}

void tst_EditPanel::clickFromButtonAndDoubleClick()
{
    PanelForm f;
    auto *panel = f.add<TEditPanel>();
    int clicks = 0;
    panel->OnClick = [&clicks](QObject *) { ++clicks; };
    QVERIFY(f.show());
    QTest::mouseClick(panel->GetActBtn(), Qt::LeftButton);
    QTest::mouseDClick(panel->EditBox(), Qt::LeftButton);
    QCOMPARE(clicks, 2);
}

void tst_EditPanel::customGlyph()
{
    TEditPanel panel;
    QCOMPARE(panel.ButtonAction().GlyphKind(), bckDefault);
    QVERIFY(!panel.GetActBtn()->icon().isNull());
    QVERIFY(!panel.ButtonAction().IsGlyphStored());
    QPixmap picture(20, 10);
    picture.fill(Qt::red);
    panel.ButtonAction().SetGlyph(picture);
    QCOMPARE(panel.ButtonAction().GlyphKind(), bckCustom);
    QVERIFY(panel.ButtonAction().IsGlyphStored());
    panel.ButtonAction().SetWidth(40);
    QCOMPARE(panel.GetActBtn()->width(), 40);
}

void tst_EditPanel::hintsFromSources()
{
    TEditPanel panel;
    QCOMPARE(panel.GetActBtn()->toolTip(), QString("Выбрать"));
    QCOMPARE(panel.GetDelBtn()->toolTip(), QString("Очистить"));
    TZavDefSources sources;
    sources.SetSource(132, "Pick");
    TZavSourcesReference ref;
    ref.SetZavSources(&sources);
    panel.SetSourcesReference(&ref);
    QCOMPARE(panel.GetActBtn()->toolTip(), QString("Pick"));
    panel.ButtonAction().SetHint("Own");
    ref.UpdateLinkSources();
    QCOMPARE(panel.GetActBtn()->toolTip(), QString("Own"));

    TEditFolder folder;
    QCOMPARE(folder.GetActBtn()->toolTip(), QString("Выбор каталога"));
    QCOMPARE(folder.GetDelBtn()->toolTip(), QString("Отменить выбор каталога"));
    QCOMPARE(folder.DialogCaption(), QString("Выбор каталога"));
}

void tst_EditPanel::labelPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("expected");
    // Panel at (50, 40), 200 x 23; label 30 x 13; spacing 3.
    QTest::newRow("above") << int(lpAbove) << QPoint(50, 40 - 13 - 3);
    QTest::newRow("below") << int(lpBelow) << QPoint(50, 40 + 23 + 3);
    QTest::newRow("left") << int(lpLeft) << QPoint(50 - 30 - 3, 40 + (23 - 13) / 2);
    QTest::newRow("right") << int(lpRight) << QPoint(50 + 200 + 3, 40 + (23 - 13) / 2);
}

void tst_EditPanel::labelPosition()
{
    QFETCH(int, position);
    QFETCH(QPoint, expected);
    PanelForm f;
    auto *panel = f.add<TEditPanel>();
    panel->SetCaption("Job");
    QCOMPARE(panel->EditLabel()->parentWidget(), &f.form);
    panel->EditLabel()->resize(30, 13);
    panel->SetLabelPosition(TLabelPosition(position));
    QCOMPARE(panel->EditLabel()->pos(), expected);
    QVERIFY(f.show()); // a hidden panel reports its moves when shown
    panel->move(60, 50);
    QCOMPARE(panel->EditLabel()->pos(), expected + QPoint(10, 10));
}

void tst_EditPanel::folderDirectory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("directory");
    QTest::newRow("adds delimiter") << "/tmp/reports" << "/tmp/reports/";
    QTest::newRow("keeps delimiter") << "/tmp/reports/" << "/tmp/reports/";
    QTest::newRow("trims") << "  /tmp/r  " << "/tmp/r/";
    QTest::newRow("empty stays empty") << "" << "";
}

void tst_EditPanel::folderDirectory()
{
    QFETCH(QString, text);
    QFETCH(QString, directory);
    TEditFolder folder;
    folder.SetDirectory(text);
    QCOMPARE(folder.GetDirectory(), directory);
}

void tst_EditPanel::folderPasteCleans()
{
    PanelForm f;
    auto *folder = f.add<TEditFolder>();
    folder->SetEnableInvalidChar(false);
    folder->EditBox()->SetReadOnly(false);
    QVERIFY(f.show());
    folder->EditBox()->setFocus();
    QApplication::clipboard()->setText("/tmp/a\r\nb");
    QTest::keyClick(folder->EditBox(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(folder->GetDirectory(), QString("/tmp/ab/"));
}

void tst_EditPanel::folderEnterApplies()
{
    QString seen; // outlives the form, whose closing leaves the field once more
    PanelForm f;
    auto *folder = f.add<TEditFolder>();
    folder->OnSetDirectory = [&seen](QObject *, QString &text) {
        seen = text;
        text = text.toUpper();
    };
    folder->EditBox()->SetReadOnly(false);
    QVERIFY(f.show());
    folder->EditBox()->setFocus();
    QTest::keyClicks(folder->EditBox(), "/tmp/x");
    QTest::keyClick(folder->EditBox(), Qt::Key_Return);
    QCOMPARE(seen, QString("/tmp/x"));
    QCOMPARE(folder->EditBox()->text(), QString("/TMP/X"));
}

void tst_EditPanel::folderBrowse()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerFolder("/srv/reports");
    PanelForm f;
    auto *folder = f.add<TEditFolder>();
    QVERIFY(f.show());
    QTest::mouseClick(folder->GetActBtn(), Qt::LeftButton);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.log().value(0), QString("folder: Выбор каталога"));
    QCOMPARE(folder->GetDirectory(), QString("/srv/reports/"));
}

void tst_EditPanel::frameExDelete_data()
{
    QTest::addColumn<bool>("canDelete");
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not allowed to delete") << false << true << "x";
    QTest::newRow("deleted") << true << true << "";
    QTest::newRow("handler refuses") << true << false << "x";
}

void tst_EditPanel::frameExDelete()
{
    QFETCH(bool, canDelete);
    QFETCH(bool, allow);
    QFETCH(QString, expected);
    TEditPanelEx panel;
    panel.resize(200, 40);
    panel.SetCanDelete(canDelete);
    panel.EditBox()->setText("x");
    QObject *sender = nullptr;
    panel.OnDeleteClick() = [&](QObject *s, bool &doDelete) {
        sender = s;
        doDelete = allow;
    };
    panel.Frame()->BtnDelete()->click();
    QCOMPARE(panel.EditBox()->text(), expected);
    QCOMPARE(sender, canDelete ? &panel : nullptr);
    // A shown delete button sits at the top; a hidden one below the visible area.
    const bool shown = canDelete && !panel.EditBox()->text().isEmpty();
    QCOMPARE(panel.Frame()->BtnDelete()->y(), shown ? 0 : 35);
    QCOMPARE(panel.EditBox()->geometry().right() + 1 + 2, panel.RunBtn()->x());
}

void tst_EditPanel::frameExCaptionOfOwnerName()
{
    TEditPanelEx panel;
    panel.setObjectName("EditPanelEx1");
    panel.SetCaption("EditPanelEx1");
    QCOMPARE(panel.Caption(), QString());
    QCOMPARE(panel.Frame()->Label1()->height(), 0);
    panel.SetCaption("Должность");
    QCOMPARE(panel.Frame()->Label1()->maximumHeight(), 15);
}

QTEST_MAIN(tst_EditPanel)
#include "tst_editpanel.moc"

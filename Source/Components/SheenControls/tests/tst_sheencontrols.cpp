#include "PlusButton.h"
#include "PlusCheckBox.h"
#include "PlusComboBox.h"
#include "PlusDateTimePicker.h"
#include "PlusGroupBox.h"
#include "PlusMaskEdit.h"
#include "PlusPanel.h"
#include "PlusRadioButton.h"
#include "uZavComFunctions.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
void hover(QWidget *w, bool in)
{
    if (in) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}
} // namespace

class tst_SheenControls : public QObject
{
    Q_OBJECT
private slots:
    void containerClamps_data();
    void containerClamps();
    void panelCaptionIsOneLine();

    void gradient_data();
    void gradient();
    void buttonMouse_data();
    void buttonMouse();
    void buttonSpace();
    void buttonDialogKeys();
    void buttonDefaultDrawState();
    void buttonModalResult();
    void buttonAccelerator();

    void checkBoxCycle_data();
    void checkBoxCycle();
    void checkBoxSameStateNoClick();
    void checkBoxMouseButtons();
    void checkBoxSpace();
    void radioExclusivePerParent();
    void radioChecksOnFocus();
    void focusRectBoxRight();

    void flatHoverBands();
    void pickerTimeHasNoButton();
    void maskEditModes();
};

void tst_SheenControls::containerClamps_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("border width low") << "BorderWidth" << 0 << 1;
    QTest::newRow("border width high") << "BorderWidth" << 25 << 10;
    QTest::newRow("corners low") << "CornersOffset" << 0 << 1;
    QTest::newRow("corners high") << "CornersOffset" << 45 << 30;
    QTest::newRow("corners in range") << "CornersOffset" << 12 << 12;
    QTest::newRow("caption high") << "CaptionOffset" << 31 << 30;
    QTest::newRow("caption low") << "CaptionOffset" << -4 << 1;
}

void tst_SheenControls::containerClamps()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    QFETCH(int, expected);
    TPlusGroupBox box;
    TPlusPanel panel;
    if (property == "BorderWidth") {
        box.SetBorderWidth(value);
        panel.SetBorderWidth(value);
        QCOMPARE(box.BorderWidth(), expected);
        QCOMPARE(panel.BorderWidth(), expected);
    } else if (property == "CornersOffset") {
        box.SetCornersOffset(value);
        panel.SetCornersOffset(value);
        QCOMPARE(box.CornersOffset(), expected);
        QCOMPARE(panel.CornersOffset(), expected);
    } else {
        box.SetCaptionOffset(value);
        panel.SetCaptionOffset(value);
        QCOMPARE(box.CaptionOffset(), expected);
        QCOMPARE(panel.CaptionOffset(), expected);
    }
}

void tst_SheenControls::panelCaptionIsOneLine()
{
    TPlusPanel panel;
    panel.resize(185, 80);
    panel.SetCaption("first\nsecond");
    const QRect r = panel.CaptionRect();
    QCOMPARE(r.height(), QFontMetrics(panel.font()).boundingRect("W").height());
    QCOMPARE(r.left(), 11);
    QCOMPARE(r.top(), (11 + 80 - 11 - r.height()) / 2);
}

void tst_SheenControls::gradient_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("colors");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");
    const QColor red(255, 0, 0), blue(0, 0, 255);
    QTest::newRow("left first half") << int(gsLeft) << 2 << QPoint(4, 3) << red;
    QTest::newRow("left second half") << int(gsLeft) << 2 << QPoint(5, 3) << blue;
    QTest::newRow("right reversed") << int(gsRight) << 2 << QPoint(0, 3) << blue;
    QTest::newRow("top by rows") << int(gsTop) << 2 << QPoint(9, 5) << blue;
    QTest::newRow("bottom reversed") << int(gsBottom) << 2 << QPoint(9, 0) << blue;
    QTest::newRow("middle entry rounds") << int(gsLeft) << 3 << QPoint(4, 0) << QColor(128, 0, 128);
}

void tst_SheenControls::gradient()
{
    QFETCH(int, style);
    QFETCH(int, colors);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    QImage image;
    CreateGradientRect(10, 10, QColor(255, 0, 0), QColor(0, 0, 255), colors, TGradientStyle(style), false,
                       image);
    QCOMPARE(image.size(), QSize(10, 10));
    QCOMPARE(QColor(image.pixel(pixel)), expected);
}

void tst_SheenControls::buttonMouse_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<bool>("clicked");
    const QPoint in(30, 12), out(200, 200);
    QTest::newRow("release inside") << QList<QPoint>{in} << true;
    QTest::newRow("moved out") << QList<QPoint>{in, out} << false;
    QTest::newRow("moved out and back") << QList<QPoint>{in, out, in} << true;
}

void tst_SheenControls::buttonMouse()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(bool, clicked);
    QWidget form;
    auto *button = new TPlusButton(&form);
    int clicks = 0;
    button->OnClick = [&clicks](QObject *) { ++clicks; };
    QVERIFY(showActive(&form));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 12));
    QVERIFY(button->hasFocus());
    for (const QPoint &p : moves)
        QTest::mouseMove(button, p);
    QTest::mouseRelease(button, Qt::LeftButton, {}, moves.last());
    QCOMPARE(clicks, clicked ? 1 : 0);
    QVERIFY(!button->IsPressed());
}

void tst_SheenControls::buttonSpace()
{
    QWidget form;
    auto *button = new TPlusButton(&form);
    QStringList events;
    button->OnClick = [&events](QObject *) { events << "click"; };
    button->OnMouseEnter = [&events](QObject *) { events << "enter"; };
    button->OnMouseLeave = [&events](QObject *) { events << "leave"; };
    QVERIFY(showActive(&form));
    hover(button, false); // wherever the pointer started
    events.clear();
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->IsPressed());
    QCOMPARE(events, QStringList{"enter"});
    QTest::keyRelease(button, Qt::Key_Space);
    QCOMPARE(events, (QStringList{"enter", "click", "leave"}));
}

void tst_SheenControls::buttonDialogKeys()
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *ok = new TPlusButton(&dialog);
    auto *other = new TPlusButton(&dialog);
    auto *cancel = new TPlusButton(&dialog);
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(ok),
                       static_cast<QWidget *>(other), static_cast<QWidget *>(cancel)})
        layout->addWidget(w);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    QStringList clicks;
    ok->OnClick = [&clicks](QObject *) { clicks << "ok"; };
    other->OnClick = [&clicks](QObject *) { clicks << "other"; };
    cancel->OnClick = [&clicks](QObject *) { clicks << "cancel"; };
    QVERIFY(showActive(&dialog));

    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return);
    QCOMPARE(clicks, QStringList{"other"});
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(clicks, (QStringList{"other", "ok"}));
    QTest::keyClick(edit, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(clicks.size(), 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(clicks, (QStringList{"other", "ok", "cancel"}));
    QVERIFY(dialog.isVisible()); // no modal result on these buttons
}

void tst_SheenControls::buttonDefaultDrawState()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *def = new TPlusButton(&form);
    auto *other = new TPlusButton(&form);
    layout->addWidget(edit);
    layout->addWidget(def);
    layout->addWidget(other);
    def->SetDefault(true);
    QVERIFY(showActive(&form));
    edit->setFocus();
    QVERIFY(def->IsSpecialDrawState(false));
    QVERIFY(!def->IsSpecialDrawState(true));
    other->setFocus();
    QVERIFY(def->OtherButtonActive());
    QVERIFY(!def->IsSpecialDrawState(false));
}

void tst_SheenControls::buttonModalResult()
{
    QDialog dialog;
    auto *button = new TPlusButton(&dialog);
    button->SetModalResult(2);
    QVERIFY(showActive(&dialog));
    button->Click();
    QCOMPARE(dialog.result(), 2);
    QVERIFY(!dialog.isVisible());
}

void tst_SheenControls::buttonAccelerator()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *button = new TPlusButton(&form);
    layout->addWidget(edit);
    layout->addWidget(button);
    button->SetCaption("&Save");
    int clicks = 0;
    button->OnClick = [&clicks](QObject *) { ++clicks; };
    QVERIFY(showActive(&form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks, 1);
    QTest::keyClick(edit, Qt::Key_S);
    QCOMPARE(clicks, 1);
}

void tst_SheenControls::checkBoxCycle_data()
{
    QTest::addColumn<bool>("allowGrayed");
    QTest::addColumn<QList<int>>("states");
    QTest::newRow("two states") << false << QList<int>{cbChecked, cbUnchecked, cbChecked};
    QTest::newRow("grayed") << true << QList<int>{cbGrayed, cbChecked, cbUnchecked};
}

void tst_SheenControls::checkBoxCycle()
{
    QFETCH(bool, allowGrayed);
    QFETCH(QList<int>, states);
    QWidget form;
    auto *box = new TPlusCheckBox(&form);
    box->SetAllowGrayed(allowGrayed);
    int clicks = 0;
    box->OnClick = [&clicks](QObject *) { ++clicks; };
    QVERIFY(showActive(&form));
    for (int expected : states) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(int(box->State()), expected);
    }
    QCOMPARE(clicks, int(states.size()));
    QVERIFY(box->hasFocus());
}

void tst_SheenControls::checkBoxSameStateNoClick()
{
    TPlusCheckBox box;
    int clicks = 0;
    box.OnClick = [&clicks](QObject *) { ++clicks; };
    box.SetState(cbUnchecked);
    QCOMPARE(clicks, 0);
    box.SetChecked(true);
    QCOMPARE(clicks, 1);
    QVERIFY(box.Checked());
    box.SetState(cbGrayed);
    QVERIFY(!box.Checked());
}

void tst_SheenControls::checkBoxMouseButtons()
{
    QWidget form;
    auto *box = new TPlusCheckBox(&form);
    QVERIFY(showActive(&form));
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(5, 8));
    QCOMPARE(box->State(), cbUnchecked);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseMove(box, QPoint(300, 300));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(box->State(), cbChecked);
}

void tst_SheenControls::checkBoxSpace()
{
    QWidget form;
    auto *box = new TPlusCheckBox(&form);
    QVERIFY(showActive(&form));
    box->setFocus();
    QTest::keyPress(box, Qt::Key_Space);
    QVERIFY(box->IsPressed());
    QCOMPARE(box->State(), cbUnchecked);
    QTest::keyRelease(box, Qt::Key_Space);
    QCOMPARE(box->State(), cbChecked);
}

void tst_SheenControls::radioExclusivePerParent()
{
    QWidget form;
    auto *panelA = new QWidget(&form);
    auto *panelB = new QWidget(&form);
    auto *a1 = new TPlusRadioButton(panelA);
    auto *a2 = new TPlusRadioButton(panelA);
    auto *b1 = new TPlusRadioButton(panelB);
    a1->SetChecked(true);
    b1->SetChecked(true);
    a2->SetChecked(true);
    QVERIFY(!a1->Checked());
    QVERIFY(a2->Checked());
    QVERIFY(b1->Checked());
}

void tst_SheenControls::radioChecksOnFocus()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *r1 = new TPlusRadioButton(&form);
    auto *r2 = new TPlusRadioButton(&form);
    layout->addWidget(edit);
    layout->addWidget(r1);
    layout->addWidget(r2);
    QVERIFY(showActive(&form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(r1->hasFocus());
    QVERIFY(r1->Checked());
    QTest::mousePress(r2, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(r2->Checked()); // before the release
    QVERIFY(!r1->Checked());
    QTest::mouseRelease(r2, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(r2->Checked());
}

void tst_SheenControls::focusRectBoxRight()
{
    TPlusCheckBox box;
    box.SetAlignment(taRightJustify);
    box.SetCaption("a caption far too wide for the control");
    box.resize(97, 17);
    const QRect r = box.FocusRect();
    const int th = box.fontMetrics().boundingRect("W").height();
    const int t0 = 17 / 2 - th / 2;
    QCOMPARE(r.left(), 0);
    QCOMPARE(r.right() + 1, 97 - 17);
    QCOMPARE(r.top(), t0);
    QCOMPARE(box.BoxPosition(), QPoint(97 - 13, 17 / 2 - 6));
}

void tst_SheenControls::flatHoverBands()
{
    TPlusComboBox combo;
    combo.resize(120, 21);
    const QColor band(0xFF, 0xC4, 0x88);
    QCOMPARE(combo.FocusBands().value(1), QRect(QPoint(120 - 19, 0), QPoint(120 - 18, 20)));
    QCOMPARE(combo.FocusBands().value(2), QRect(QPoint(0, 0), QPoint(120 - 18, 2)));
    hover(&combo, true);
    QVERIFY(combo.IsHovered());
    QCOMPARE(combo.BandColor(), band);
    hover(&combo, false);
    QVERIFY(combo.BandColor() != band);
    combo.SetStyle(csSimple);
    QCOMPARE(combo.FocusBands().value(1), QRect(QPoint(120 - 4, 0), QPoint(120 - 2, 20)));

    TPlusMaskEdit edit;
    int enters = 0;
    edit.OnMouseEnter = [&enters](QObject *) { ++enters; };
    hover(&edit, true);
    QCOMPARE(enters, 1);
    QCOMPARE(edit.BandColor(), band);
}

void tst_SheenControls::pickerTimeHasNoButton()
{
    TPlusDateTimePicker picker;
    QVERIFY(picker.HasButton());
    picker.SetKind(dtkTime);
    QVERIFY(!picker.HasButton());
    QVERIFY(!picker.calendarPopup());
    picker.resize(100, 21);
    QCOMPARE(picker.FocusBands().value(1), QRect(QPoint(100 - 21, 0), QPoint(100 - 19, 20)));
}

void tst_SheenControls::maskEditModes()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    int beeps = 0;
    SetMessageBeepHandler([&beeps] { ++beeps; });
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new TPlusMaskEdit(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetEditMode(teCurrency);
    QVERIFY(showActive(&form));
    edit->setFocus();
    QTest::keyClicks(edit, "1,234");
    QCOMPARE(edit->text(), QString("1,23"));
    QCOMPARE(beeps, 1);
    edit->clear();
    other->setFocus();
    QCOMPARE(edit->text(), QString("0,00"));
    SetMessageBeepHandler({});
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(tst_SheenControls)
#include "tst_sheencontrols.moc"

#include "RButtonEdit.h"
#include "RNumericEdit.h"
#include "REdit.h"
#include "uZavComFunctions.h"

#include <QtTest/QtTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {
const QChar nbsp(0x00A0);

QLocale localeNamed(const QString &name)
{
    return name == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia)
                                        : QLocale(QLocale::English, QLocale::UnitedStates);
}

// Types one character the way a user does; "\b" stands for Backspace, "\r" for Enter.
void typeKey(QWidget *w, const QString &key)
{
    if (key == QLatin1String("\b"))
        QTest::keyClick(w, Qt::Key_Backspace);
    else if (key == QLatin1String("\r"))
        QTest::keyClick(w, Qt::Key_Return);
    else
        QTest::keyClicks(w, key);
}
} // namespace

// A shown window with the edit under test and a second control to leave it for.
struct Form
{
    QWidget window;
    QLineEdit *other = nullptr;

    template<class Edit>
    Edit *add()
    {
        auto *layout = window.layout() ? window.layout() : new QVBoxLayout(&window);
        auto *edit = new Edit(&window);
        layout->addWidget(edit);
        if (!other) {
            other = new QLineEdit(&window);
            layout->addWidget(other);
        }
        return edit;
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

class tst_REdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void escapeClosesTheDialog_data();
    void escapeClosesTheDialog();

    void modeKeys_data();
    void modeKeys();
    void valueCondition();
    void exitFormatting_data();
    void exitFormatting();
    void formExitHandlerReplacesFormatting();
    void formKeyHandlerChainsFiltering();
    void tabOnEnter();
    void editModeSetsAlignment();

    void numericEnterRefused();
    void numericEvaluate_data();
    void numericEvaluate();
    void numericRange_data();
    void numericRange();
    void numericSign_data();
    void numericSign();
    void numericBounds();

    void buttonEditHiddenButton();
    void buttonEditClick();

private:
    int m_beeps = 0;
};

void tst_REdit::init()
{
    m_beeps = 0;
    SetMessageBeepHandler([this] { ++m_beeps; });
    QLocale::setDefault(localeNamed("ru"));
}

void tst_REdit::cleanup()
{
    SetMessageBeepHandler({});
    QLocale::setDefault(QLocale::c());
}

void tst_REdit::modeKeys_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("currency second decimal") << "ru" << int(teCurrency) << "12,5" << 4 << -1 << 0 << "0" << "12,50";
    QTest::newRow("currency third decimal") << "ru" << int(teCurrency) << "12,50" << 5 << -1 << 0 << "1" << "12,50";
    QTest::newRow("currency digit before separator") << "ru" << int(teCurrency) << "12,50" << 0 << -1 << 0 << "3" << "312,50";
    QTest::newRow("float second separator") << "ru" << int(teFloat) << "1,5" << 3 << -1 << 0 << "," << "1,5";
    QTest::newRow("float many decimals") << "ru" << int(teFloat) << "1,555" << 5 << -1 << 0 << "5" << "1,5555";
    QTest::newRow("float leading separator") << "ru" << int(teFloat) << "" << 0 << -1 << 0 << "," << ",";
    QTest::newRow("float thousand separator") << "en" << int(teFloat) << "15" << 2 << -1 << 0 << "," << "15";
    QTest::newRow("float dot on comma locale") << "ru" << int(teFloat) << "15" << 2 << -1 << 0 << "." << "15";
    QTest::newRow("float minus") << "ru" << int(teFloat) << "15" << 0 << -1 << 0 << "-" << "15";
    QTest::newRow("currency minus") << "en" << int(teCurrency) << "15" << 0 << -1 << 0 << "-" << "15";
    QTest::newRow("number minus") << "ru" << int(teNumber) << "15" << 0 << -1 << 0 << "-" << "15";
    QTest::newRow("number letter") << "ru" << int(teNumber) << "15" << 2 << -1 << 0 << "a" << "15";
    QTest::newRow("number digit") << "ru" << int(teNumber) << "15" << 1 << -1 << 0 << "7" << "175";
    QTest::newRow("number digit over selection") << "ru" << int(teNumber) << "159" << 3 << 0 << 2 << "7" << "79";
    QTest::newRow("float backspace removes selection") << "ru" << int(teFloat) << "12,34" << 5 << 1 << 3 << "\b" << "14";
    QTest::newRow("float backspace last character") << "ru" << int(teFloat) << "5" << 1 << -1 << 0 << "\b" << "";
    QTest::newRow("text anything") << "ru" << int(teText) << "ab" << 2 << -1 << 0 << "-" << "ab-";
}

void tst_REdit::modeKeys()
{
    QFETCH(QString, locale);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    TZavEdit edit;
    edit.SetEditMode(TEditMode(mode));
    edit.setText(text);
    edit.setCursorPosition(cursor);
    if (selStart >= 0)
        edit.setSelection(selStart, selLength);
    typeKey(&edit, key);
    QCOMPARE(edit.text(), expected);
    const bool refused = expected == text;
    QCOMPARE(m_beeps, refused ? 1 : 0);
}

void tst_REdit::valueCondition()
{
    TZavEdit edit;
    edit.SetEditMode(teNumber);
    QList<double> asked;
    edit.OnValueCondition = [&asked](double value, bool &accept) {
        asked.append(value);
        accept = value <= 9999;
    };
    QTest::keyClicks(&edit, "12345");
    QCOMPARE(edit.text(), QString("1234"));
    QCOMPARE(asked.last(), 12345.0);
    QCOMPARE(m_beeps, 1);
}

void tst_REdit::exitFormatting_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("float leading separator") << "ru" << int(teFloat) << ",5" << "0,5";
    QTest::newRow("float empty") << "ru" << int(teFloat) << "" << "0,0";
    QTest::newRow("float general form") << "en" << int(teFloat) << "12.50" << "12.5";
    QTest::newRow("currency empty") << "ru" << int(teCurrency) << "" << "0,00";
    QTest::newRow("currency pads") << "ru" << int(teCurrency) << "12,5" << "12,50";
    QTest::newRow("currency dot locale") << "en" << int(teCurrency) << "7" << "7.00";
    QTest::newRow("number empty") << "ru" << int(teNumber) << "" << "0";
    QTest::newRow("number keeps digits") << "ru" << int(teNumber) << "0042" << "42";
    QTest::newRow("text untouched") << "ru" << int(teText) << " a,b " << " a,b ";
}

void tst_REdit::exitFormatting()
{
    QFETCH(QString, locale);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    Form form;
    auto *edit = form.add<TZavEdit>();
    edit->SetEditMode(TEditMode(mode));
    QVERIFY(form.show());
    edit->setFocus();
    edit->setText(text);
    form.other->setFocus();
    QCOMPARE(edit->text(), expected);
}

void tst_REdit::formExitHandlerReplacesFormatting()
{
    Form form;
    auto *edit = form.add<TZavEdit>();
    edit->SetEditMode(teNumber);
    int exits = 0;
    edit->OnExit = [&exits](QObject *) { ++exits; };
    QVERIFY(form.show());
    edit->setFocus();
    QTest::keyClicks(edit, "00a7");
    QCOMPARE(edit->text(), QString("007")); // digit filtering stays
    form.other->setFocus();
    QCOMPARE(exits, 1);
    QCOMPARE(edit->text(), QString("007"));
}

void tst_REdit::formKeyHandlerChainsFiltering()
{
    TZavEdit edit;
    edit.SetEditMode(teFloat);
    QString seen;
    TKeyPressEvent previous = edit.OnKeyPress;
    edit.OnKeyPress = [&seen, previous](QObject *sender, QChar &key) {
        seen += key;
        previous(sender, key);
    };
    QTest::keyClicks(&edit, "1x2");
    QCOMPARE(seen, QString("1x2"));
    QCOMPARE(edit.text(), QString("12"));
}

void tst_REdit::tabOnEnter()
{
    Form form;
    auto *edit = form.add<TZavEdit>();
    edit->SetTabOnEnter(true);
    int keys = 0;
    edit->OnKeyPress = [&keys](QObject *, QChar &) { ++keys; };
    QVERIFY(form.show());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(form.other->hasFocus());
    QCOMPARE(keys, 0);
    QCOMPARE(edit->text(), QString());
}

void tst_REdit::editModeSetsAlignment()
{
    TZavEdit edit;
    QCOMPARE(edit.Alignment(), taLeftJustify);
    edit.SetEditMode(teCurrency);
    QCOMPARE(edit.Alignment(), taRightJustify);
    QVERIFY(edit.alignment() & Qt::AlignRight);
    edit.SetEditMode(teText);
    QVERIFY(edit.alignment() & Qt::AlignLeft);
}

void tst_REdit::numericEnterRefused()
{
    TRNumericEdit edit;
    int keys = 0;
    edit.OnKeyPress = [&keys](QObject *, QChar &) { ++keys; };
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(keys, 1);
    QCOMPARE(m_beeps, 1);
}

void tst_REdit::numericEvaluate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("parentheses") << "(12,5)" << -12.5;
    QTest::newRow("grouped") << QString("1") + nbsp + "234,5" << 1234.5;
    QTest::newRow("blank grouped") << "1 234,5" << 1234.5;
    QTest::newRow("letters dropped") << "12a3" << 123.0;
    QTest::newRow("minus anywhere") << "5-" << -5.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_REdit::numericEvaluate()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    TRNumericEdit edit;
    edit.setText(text);
    QCOMPARE(edit.EvaluateText(), value);
    QCOMPARE(m_beeps, 0);
}

void tst_REdit::numericRange_data()
{
    QTest::addColumn<bool>("checkRange");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no range") << false << 0.0 << 0.0 << "-75" << "-75";
    QTest::newRow("check range on equal bounds") << true << 0.0 << 0.0 << "75" << "0";
    QTest::newRow("above") << false << 1.0 << 10.0 << "75" << "10";
    QTest::newRow("below") << false << 5.0 << 10.0 << "2" << "5";
    QTest::newRow("inside") << false << 1.0 << 100.0 << "75" << "75";
}

void tst_REdit::numericRange()
{
    QFETCH(bool, checkRange);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Form form;
    auto *edit = form.add<TRNumericEdit>();
    edit->SetCheckRange(checkRange);
    edit->SetMin(min);
    edit->SetMax(max);
    QVERIFY(form.show());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    form.other->setFocus();
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->GetValue(), expected.toDouble());
}

void tst_REdit::numericSign_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at start") << 0 << false << "-12";
    QTest::newRow("inside") << 1 << false << "12";
    QTest::newRow("over whole text") << 2 << true << "-";
}

void tst_REdit::numericSign()
{
    QFETCH(int, cursor);
    QFETCH(bool, selectAll);
    QFETCH(QString, expected);
    TRNumericEdit edit;
    edit.setText("12");
    edit.setCursorPosition(cursor);
    if (selectAll)
        edit.selectAll();
    QTest::keyClick(&edit, '-');
    QCOMPARE(edit.text(), expected);
}

void tst_REdit::numericBounds()
{
    TRNumericEdit edit;
    edit.SetMax(5);
    edit.SetMin(10);
    QCOMPARE(edit.Max(), 10.0);
    edit.SetMax(3);
    QCOMPARE(edit.Min(), 3.0);
    edit.SetIntegersOnly(false);
    edit.SetValue(2.5);
    QCOMPARE(edit.GetIntValue(), qint64(2));
    edit.SetValue(3.5);
    QCOMPARE(edit.GetIntValue(), qint64(4));
    edit.SetIntegersOnly(true);
    QCOMPARE(edit.GetValue(), 4.0);
    QTest::keyClick(&edit, ',');
    QCOMPARE(edit.text(), QString("4"));
}

void tst_REdit::buttonEditHiddenButton()
{
    TRButtonEdit edit;
    QCOMPARE(edit.textMargins().right(), 17 + 2);
    edit.SetButtonVisible(false);
    QCOMPARE(edit.ButtonHost()->width(), 0);
    QCOMPARE(edit.textMargins().right(), 2);
    QCOMPARE(edit.GetEditRect().width(), edit.width() - 2);
}

void tst_REdit::buttonEditClick()
{
    Form form;
    auto *edit = form.add<TRButtonEdit>();
    QObject *sender = nullptr;
    edit->OnButtonClick = [&sender](QObject *s) { sender = s; };
    QVERIFY(form.show());
    form.other->setFocus();
    QTest::mouseClick(edit->GetButton(), Qt::LeftButton);
    QCOMPARE(sender, edit);
    QVERIFY(edit->hasFocus());
}

void tst_REdit::escapeClosesTheDialog_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("text") << int(teText);
    QTest::newRow("float") << int(teFloat);
    QTest::newRow("currency") << int(teCurrency);
    QTest::newRow("number") << int(teNumber);
}

// Esc in an edit is its dialog's Cancel, whatever keys the edit's mode refuses.
void tst_REdit::escapeClosesTheDialog()
{
    QFETCH(int, mode);
    QDialog dialog;
    auto *edit = new TZavEdit(&dialog);
    edit->SetEditMode(TEditMode(mode));
    new QVBoxLayout(&dialog);
    dialog.layout()->addWidget(edit);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_REdit)
#include "tst_redit.moc"

#include "testing/scripteddialogs.h"
#include "uNumberEdit.h"
#include "uZavComFunctions.h"

#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {
const QChar nbsp(0x00A0);

QLocale localeNamed(const QString &name)
{
    return name == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia)
                                        : QLocale(QLocale::English, QLocale::UnitedStates);
}
} // namespace

// A dialog holding the edit, a cancel button and another control to leave for.
struct Dialog
{
    QDialog dialog;
    TCustomNumberEdit *edit = new TCustomNumberEdit(&dialog);
    QLineEdit *other = new QLineEdit(&dialog);
    int rejected = 0;

    Dialog()
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(other);
        QObject::connect(&dialog, &QDialog::rejected, [this] { ++rejected; });
    }
    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
};

class tst_NumberEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void range_data();
    void range();
    void enterClampsSilently();
    void endedInputRaisesRangeText();
    void enterShowsRangeError();
    void validateHandlerError();
    void zeroEmptyWhileFocused();
    void escapeRestoresValue();
    void formatOnEditingGroups();
    void emptyDisplayFormat();
    void displayText_data();
    void displayText();
    void textToValText_data();
    void textToValText();
    void failedPasteRestores();

private:
    int m_beeps = 0;
};

void tst_NumberEdit::init()
{
    m_beeps = 0;
    SetMessageBeepHandler([this] { ++m_beeps; });
    QLocale::setDefault(localeNamed("ru"));
}

void tst_NumberEdit::cleanup()
{
    SetMessageBeepHandler({});
    QLocale::setDefault(QLocale::c());
}

void tst_NumberEdit::keys_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dot becomes comma") << 2 << 0.0 << 0.0 << "12" << 2 << "." << "12,";
    QTest::newRow("comma stays") << 2 << 0.0 << 0.0 << "12" << 2 << "," << "12,";
    QTest::newRow("third decimal") << 2 << 0.0 << 0.0 << "12,34" << 5 << "5" << "12,34";
    QTest::newRow("digit before separator") << 2 << 0.0 << 0.0 << "12,34" << 0 << "5" << "512,34";
    QTest::newRow("no decimals: separator at end") << 0 << 0.0 << 0.0 << "12" << 2 << "," << "12,";
    QTest::newRow("no decimals: no digit after it") << 0 << 0.0 << 0.0 << "12," << 3 << "5" << "12,";
    QTest::newRow("non-negative range refuses minus") << 2 << 0.0 << 10.0 << "5" << 0 << "-" << "5";
    QTest::newRow("open range takes minus") << 2 << 0.0 << 0.0 << "5" << 0 << "-" << "-5";
    // The terminal number's range: a sign typed into the empty box is refused as well.
    QTest::newRow("non-negative range refuses a lone minus") << 0 << 1.0 << 9999.0 << "" << 0 << "-" << "";
    QTest::newRow("letter") << 2 << 0.0 << 0.0 << "5" << 1 << "x" << "5";
    QTest::newRow("exponent letter") << 2 << 0.0 << 0.0 << "5" << 1 << "E" << "5";
}

void tst_NumberEdit::keys()
{
    QFETCH(int, decimals);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TCustomNumberEdit edit;
    edit.SetDecimalPlaces(decimals);
    edit.SetMinValue(min);
    edit.SetMaxValue(max);
    edit.setText(text);
    edit.setCursorPosition(cursor);
    QTest::keyClicks(&edit, key);
    QCOMPARE(edit.text(), expected);
    QCOMPARE(m_beeps, expected == text ? 1 : 0);
}

void tst_NumberEdit::range_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("below") << 1.0 << 9999.0 << 0.0 << 1.0;
    QTest::newRow("above") << 1.0 << 9999.0 << 10000.0 << 9999.0;
    QTest::newRow("no range") << 0.0 << 0.0 << -7.0 << -7.0;
    QTest::newRow("crossed, max 0: lower bound") << 5.0 << 0.0 << 3.0 << 5.0;
    QTest::newRow("crossed, max 0: no upper bound") << 5.0 << 0.0 << 100.0 << 100.0;
    QTest::newRow("crossed, min 0: upper bound") << 0.0 << -5.0 << 0.0 << -5.0;
    QTest::newRow("crossed, min 0: no lower bound") << 0.0 << -5.0 << -10.0 << -10.0;
    QTest::newRow("crossed, both set: none") << 3.0 << -5.0 << 100.0 << 100.0;
}

void tst_NumberEdit::range()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, expected);
    TCustomNumberEdit edit;
    edit.SetMinValue(min);
    edit.SetMaxValue(max);
    edit.SetValue(value);
    QCOMPARE(edit.Value(), expected);
}

void tst_NumberEdit::enterClampsSilently()
{
    Dialog d;
    d.edit->SetDecimalPlaces(0);
    d.edit->SetMinValue(1);
    d.edit->SetMaxValue(9999);
    QVERIFY(d.show());
    d.edit->setFocus();
    d.edit->selectAll();
    QTest::keyClicks(d.edit, "0");
    QTest::keyClick(d.edit, Qt::Key_Return);
    QCOMPARE(d.edit->Value(), 1.0);
    QCOMPARE(d.edit->text(), QString("1"));
}

void tst_NumberEdit::endedInputRaisesRangeText()
{
    Dialog d;
    d.edit->SetDecimalPlaces(0);
    d.edit->SetMinValue(1);
    d.edit->SetMaxValue(9999);
    d.edit->SetCheckOnEndedInput(true);
    QVERIFY(d.show());
    d.edit->setFocus();
    d.edit->setText("0");
    try {
        d.edit->EndedInput();
        QFAIL("no error for a value out of range");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromStdString(e.what()), QString("Значение должно находиться между 1 и 9999"));
    }
    QCOMPARE(d.edit->selectedText(), QString("0"));
    QVERIFY(d.edit->hasFocus());
}

void tst_NumberEdit::enterShowsRangeError()
{
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "Значение должно находиться между 1,00 и 10,00");
    Dialog d;
    d.edit->SetMinValue(1);
    d.edit->SetMaxValue(10);
    d.edit->SetCheckOnEndedInput(true);
    QVERIFY(d.show());
    d.edit->setFocus();
    d.edit->selectAll();
    QTest::keyClicks(d.edit, "25");
    QTest::keyClick(d.edit, Qt::Key_Return);
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(d.edit->selectedText(), QString("25"));
    QVERIFY(d.edit->hasFocus());
}

void tst_NumberEdit::validateHandlerError()
{
    TCustomNumberEdit edit;
    edit.OnValidateValue = [](QObject *, double &value, QString &errorText, bool &isError) {
        if (value > 50) {
            isError = true;
            errorText = "too big";
        } else {
            value = value * 2;
        }
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, edit.CheckValue(true, 60));
    QCOMPARE(edit.CheckValue(false, 60), 60.0);
    edit.SetValue(20);
    QCOMPARE(edit.text(), QString("40"));
}

void tst_NumberEdit::zeroEmptyWhileFocused()
{
    Dialog d;
    d.edit->SetValue(0);
    QVERIFY(d.show());
    d.edit->setFocus();
    QCOMPARE(d.edit->text(), QString());
    d.edit->SetZeroEmpty(false);
    QCOMPARE(d.edit->text(), QString("0"));
}

void tst_NumberEdit::escapeRestoresValue()
{
    Dialog d;
    d.edit->SetValue(12.5);
    QVERIFY(d.show());
    d.edit->setFocus();
    d.edit->setText("99");
    QTest::keyClick(d.edit, Qt::Key_Escape);
    QCOMPARE(d.edit->text(), QString("12,5"));
    QCOMPARE(d.edit->selectedText(), QString("12,5"));
    QCOMPARE(d.rejected, 1); // the dialog's cancel handling saw the key first
}

void tst_NumberEdit::formatOnEditingGroups()
{
    Dialog d;
    d.edit->SetDisplayFormat(",0.##");
    d.edit->SetFormatOnEditing(true);
    QVERIFY(d.show());
    d.edit->setFocus();
    QTest::keyClicks(d.edit, "1234567");
    QCOMPARE(d.edit->text(), QString("1") + nbsp + "234" + nbsp + "567");
    QCOMPARE(d.edit->cursorPosition(), int(d.edit->text().size()));
    QTest::keyClick(d.edit, Qt::Key_Return);
    QCOMPARE(d.edit->Value(), 1234567.0);
}

void tst_NumberEdit::emptyDisplayFormat()
{
    TCustomNumberEdit edit;
    edit.SetDisplayFormat("");
    QCOMPARE(edit.DisplayFormat(), QString(QChar(0)));
    edit.SetValue(12.5);
    QCOMPARE(edit.GetDisplayText(), QString("12,5"));
}

void tst_NumberEdit::displayText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("currency");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << "ru" << false << 1234.5 << QString("1") + nbsp + "234,5";
    QTest::newRow("currency in front") << "en" << true << 1234.5 << "$1,234.50";
    QTest::newRow("negative currency") << "en" << true << -2.0 << "-$2.00";
    QTest::newRow("currency behind") << "ru" << true << 3.0 << QString("3,00 ") + QString::fromUtf8("₽");
}

void tst_NumberEdit::displayText()
{
    QFETCH(QString, locale);
    QFETCH(bool, currency);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    std::unique_ptr<TCustomNumberEdit> edit(currency ? new TNumberEdit : new TCustomNumberEdit);
    edit->SetValue(value);
    QCOMPARE(edit->GetDisplayText(), expected);
}

void tst_NumberEdit::textToValText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trim and dot") << "ru" << " 1.5 " << "1,5";
    QTest::newRow("thousands removed") << "ru" << QString("1") + nbsp + "234,5" << "1234,5";
    QTest::newRow("en thousands") << "en" << "1,234.5" << "1234.5";
    QTest::newRow("empty") << "ru" << "" << "0";
    QTest::newRow("lone minus") << "ru" << "-" << "-0";
}

void tst_NumberEdit::textToValText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QLocale::setDefault(localeNamed(locale));
    QCOMPARE(TCustomNumberEdit::TextToValText(text), expected);
}

void tst_NumberEdit::failedPasteRestores()
{
    Dialog d;
    d.edit->SetValue(7);
    QVERIFY(d.show());
    d.edit->setFocus();
    QApplication::clipboard()->setText("abc");
    QTest::keyClick(d.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.edit->text(), QString("7"));
    QCOMPARE(d.edit->selectedText(), QString("7"));
    QCOMPARE(m_beeps, 1);
}

QTEST_MAIN(tst_NumberEdit)
#include "tst_numberedit.moc"

#include "support/formfixture.h"

#include "uDlgBaseForm.h"

#include <QtGui/QAction>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

class tst_DlgBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<FormFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void centerButtons_data();
    void centerButtons();
    void narrowDialogShowsItsButtons_data();
    void narrowDialogShowsItsButtons();
    void viewOnly_data();
    void viewOnly();
    void viewOnlyFollowsThePanel();
    void lineAboveTheButtons();
    void navigationHidden();
    void buttonCaptions_data();
    void buttonCaptions();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();

private:
    TDlgBaseForm *create(quint8 mode, bool keep)
    {
        return CreateForm<TDlgBaseForm>(nullptr, mode, keep, m_fixture->schema(), &m_fixture->session());
    }
    std::unique_ptr<FormFixture> m_fixture;
};

void tst_DlgBaseForm::centerButtons_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("okLeft");
    QTest::addColumn<int>("cancelLeft");
    QTest::newRow("306 wide") << 306 << 33 << 173;
    QTest::newRow("odd width") << 307 << 34 << 174;
    QTest::newRow("narrower than buttons and gap keeps places") << 200 << 0 << 140;
    QTest::newRow("just too narrow") << 240 << 0 << 140;
    QTest::newRow("just wide enough") << 242 << 1 << 141;
}

void tst_DlgBaseForm::centerButtons()
{
    QFETCH(int, width);
    QFETCH(int, okLeft);
    QFETCH(int, cancelLeft);
    std::unique_ptr<TDlgBaseForm> form(create(0, false));
    QCOMPARE(form->ButtonsGap(), 40);
    form->resize(width, 150);
    form->CenterButtons();
    QCOMPARE(form->OkBtn->x(), okLeft);
    QCOMPARE(form->CancelBtn->x(), cancelLeft);
}

void tst_DlgBaseForm::narrowDialogShowsItsButtons_data()
{
    QTest::addColumn<bool>("keepButtons");
    QTest::newRow("centred buttons") << false;
    QTest::newRow("kept buttons") << true;
}

// A dialog whose fields need less than its buttons (a short label in English) is shown
// wide enough for both buttons; centred ones keep off the window's edges.
void tst_DlgBaseForm::narrowDialogShowsItsButtons()
{
    QFETCH(bool, keepButtons);
    std::unique_ptr<TDlgBaseForm> form(create(0, keepButtons));
    form->resize(150, 100);
    form->show();
    QCoreApplication::processEvents();
    QVERIFY2(form->CancelBtn->geometry().right() < form->Panel1->width(), qPrintable(QString::number(form->width())));
    QVERIFY(form->OkBtn->x() >= 0);
    if (!keepButtons) {
        QVERIFY2(form->OkBtn->x() >= 10, qPrintable(QString::number(form->OkBtn->x())));
        QVERIFY2(form->width() - form->CancelBtn->geometry().right() > 10, qPrintable(QString::number(form->width())));
    }
}

void tst_DlgBaseForm::viewOnly_data()
{
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("okLeft");
    QTest::newRow("narrow panel centres the button") << 245 << 72;
    QTest::newRow("wide panel puts it right") << 400 << 290;
}

void tst_DlgBaseForm::viewOnly()
{
    QFETCH(int, panelWidth);
    QFETCH(int, okLeft);
    std::unique_ptr<TDlgBaseForm> form(create(0, false));
    form->Panel1->resize(panelWidth, 41);
    form->SetDlgMode(1);
    QCOMPARE(form->DlgMode(), quint8(1));
    QVERIFY(form->KeepButtons());
    QVERIFY(form->CancelBtn->isHidden());
    QCOMPARE(form->OkBtn->x(), okLeft);

    // The single button closes the dialog as Cancel does.
    form->show();
    form->OkBtn->click();
    QCOMPARE(form->result(), int(QDialog::Rejected));
}

// View-only mode given at creation, before the dialog has its size: the button takes its
// place once the panel is laid out and keeps it when the dialog is resized.
void tst_DlgBaseForm::viewOnlyFollowsThePanel()
{
    std::unique_ptr<TDlgBaseForm> form(create(1, false));
    form->resize(400, 150);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->Panel1->width(), 400);
    QCOMPARE(form->OkBtn->x(), 290);
    form->resize(600, 150);
    QTRY_COMPARE(form->Panel1->width(), 600);
    QCOMPARE(form->OkBtn->x(), 490);
    form->resize(240, 150);
    QTRY_COMPARE(form->Panel1->width(), 240);
    QCOMPARE(form->OkBtn->x(), 70);
}

// The line above the buttons runs across the whole panel at its top, at every width.
void tst_DlgBaseForm::lineAboveTheButtons()
{
    std::unique_ptr<TDlgBaseForm> form(create(0, false));
    for (int width : {400, 640, 260}) {
        form->resize(width, 150);
        form->show();
        QTRY_COMPARE(form->Panel1->width(), width);
        QCOMPARE(form->BaseBevelDlg->geometry(), QRect(0, 0, width, 2));
        QVERIFY(form->BaseBevelDlg->geometry().bottom() < form->OkBtn->y());
    }
}

void tst_DlgBaseForm::navigationHidden()
{
    std::unique_ptr<TDlgBaseForm> form(create(0, false));
    for (QAction *a : {form->pFirst, form->pPrev, form->pNext, form->pLast, form->pRefresh})
        QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
    for (QAction *a : {form->pFind, form->pSort, form->pReport, form->pFilter})
        QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
}

void tst_DlgBaseForm::buttonCaptions_data()
{
    QTest::addColumn<int>("langId");
    QTest::addColumn<QString>("cancelEntry"); // the dictionary's translation of "Отмена"
    QTest::addColumn<QString>("okEntry");     // and of "OK"
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Russian") << 25 << "" << "" << "OK" << "Отмена";
    QTest::newRow("English") << 9 << "Cancel" << "" << "OK" << "Cancel";
    QTest::newRow("Spanish") << 10 << "Cancelar" << "Aceptar" << "Aceptar" << "Cancelar";
    // A text the dictionary lacks is marked as untranslated, as every text of the code is.
    QTest::newRow("no translation known") << 9 << "" << "" << "OK" << "?Отмена";
}

// The buttons read in the operator's language once the dialog has been shown, without
// the dialog doing anything of its own.
void tst_DlgBaseForm::buttonCaptions()
{
    QFETCH(int, langId);
    QFETCH(QString, cancelEntry);
    QFETCH(QString, okEntry);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    m_fixture.reset();
    m_fixture = std::make_unique<FormFixture>(langId);
    if (!cancelEntry.isEmpty())
        FakeLanguage::instance().russian.insert(QStringLiteral("Отмена"), cancelEntry);
    if (!okEntry.isEmpty())
        FakeLanguage::instance().latin.insert(QStringLiteral("OK"), okEntry);
    std::unique_ptr<TDlgBaseForm> form(create(0, false));
    form->show();
    QCOMPARE(form->OkBtn->text(), ok);
    QCOMPARE(form->CancelBtn->text(), cancel);
}

void tst_DlgBaseForm::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("72.5") << 72.5 << 72;
}

void tst_DlgBaseForm::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

QTEST_MAIN(tst_DlgBaseForm)
#include "tst_dlgbaseform.moc"

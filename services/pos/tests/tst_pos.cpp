// The points-of-sale list, its editor with phones and contact persons, and the legal
// entities reached from it, driven on the demo database of both engines with scripted
// dialogs.

#include "posfixture.h"
#include "toolbarpictures.h"

#include "uPhoneContactLists.h"
#include "ufrmContactFaceInsUpd.h"
#include "ufrmLegalEntity.h"
#include "ufrmLegalEntityInsUpd.h"
#include "ufrmPhoneInsUpd.h"
#include "ufrmPos.h"
#include "ufrmPosInsUpd.h"
#include "ufrmSClass.h"
#include "uRefItemEditor.h"

#include "REdit.h"
#include "error.h"
#include "schemainstaller.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <QtTest/QTest>

namespace {

constexpr const char16_t *s_guid = u"{EB7C921C-58B3-424D-9C9D-1E0AE4AFABCE}";
// Position 0 is the leading character; positions 1 to 5 stand for rights 1 to 5 of the service's
// access table: add, edit, delete, inactive points, no INN check. "111101" therefore lacks only
// right 4.
constexpr const char *s_allRights = "111111";

// The environment of tests that start from the list form. It owns the form and reads phones and
// contacts straight from the database, so a test can compare what was stored with what the editor
// showed.
struct ListEnv : PosEnv
{
    using PosEnv::PosEnv;
    // The form goes before the base's session and scripted dialogs, which it was opened on.
    ~ListEnv() { form.reset(); }

    // The returned pointer stays owned by the environment. On a second call the new form is
    // created first and the old one deleted after that, so pointers from the earlier call must not
    // be used any more.
    TfrmPos *open(const QString &mode = QLatin1String(s_allRights))
    {
        form.reset(CreateForm<TfrmPos>(mode, u"ICON1", s_guid, &callback));
        return form.get();
    }
    // Reads through the test's own session, so it also sees rows that are not committed yet. The
    // order is the stored one, which lets a test check the sequence as well as the numbers.
    QStringList phonesOf(int pos)
    {
        QStringList phones;
        db::Query q(session.get());
        q.setSql(QStringLiteral("SELECT PHONENUM FROM &schema.V_POSPHONE WHERE POSID = :P ORDER BY PHONEORDER"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.setParamValue(QStringLiteral("P"), pos);
        q.open();
        for (q.first(); !q.isEof(); q.next())
            phones << q.field(0)->value().toString();
        return phones;
    }
    // One line per contact: the display text, a slash and the stored sex. A man with a job title
    // gives "Орлов Пётр Ильич(Кассир)/1", a woman without one "Иванова Мария Петровна/0".
    QStringList contactsOf(int pos)
    {
        QStringList lines;
        db::Query q(session.get());
        q.setSql(QStringLiteral("SELECT FIO_STAFFPOSITION, ISMALE FROM &schema.V_POSCONTACTFACE WHERE POSID = :P "
                                "ORDER BY CONTACTORDER"));
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.setParamValue(QStringLiteral("P"), pos);
        q.open();
        for (q.first(); !q.isEof(); q.next())
            lines << q.field(0)->value().toString() + QLatin1Char('/') + q.field(1)->value().toString();
        return lines;
    }

    // The next modal form is the point-of-sale editor, driven by Run; Run's answer is
    // the editor's result.
    void onEditor(std::function<int(TfrmPosInsUpd *)> run)
    {
        // Run is copied because the editor opens only after this method has returned. Scripts that
        // capture a test's locals by reference rely on the test triggering the action before those
        // locals go out of scope. A dialog of another class is answered as cancelled.
        dialogs.runDialog([run](QDialog *dialog) {
            auto *editor = formOf<TfrmPosInsUpd>(dialog);
            return editor ? run(editor) : int(QDialog::Rejected);
        });
    }

    // At most one list form is kept at a time; open replaces it.
    std::unique_ptr<TfrmPos> form;
};

// Answers the address picker with the address of that text.
std::function<int(QDialog *)> chooseAddress(const QString &text)
{
    // Selecting the row and answering Accepted is enough, as the picker reads the list's current
    // row after the dialog has ended. An address that is not offered gives a warning and a cancel,
    // so the test fails on its later comparisons instead of waiting.
    return [text](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>();
        const QList<QListWidgetItem *> items = list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem *>{};
        if (items.isEmpty()) {
            qWarning("the address picker does not offer %s", qPrintable(text));
            return int(QDialog::Rejected);
        }
        list->setCurrentItem(items.first());
        return int(QDialog::Accepted);
    };
}

// Fills the phone dialog and presses its OK. The answer is the result the dialog itself arrived
// at, so a number the dialog refuses comes back as 0, the same as a cancel.
std::function<int(QDialog *)> typePhone(const QString &number)
{
    return [number](QDialog *dialog) {
        auto *phone = formOf<TfrmPhoneInsUpd>(dialog);
        if (!phone)
            return int(QDialog::Rejected);
        phone->edPhone->setText(number);
        phone->OkBtnClick();
        return phone->result();
    };
}

// Fills the contact dialog and presses its OK, answering with the dialog's own result. Job 0
// leaves the contact without a job title, and the display line then has no part in brackets.
std::function<int(QDialog *)> typeContact(const QString &last, const QString &first, const QString &middle, int job,
                                          bool male)
{
    // Everything is captured by value: the script runs later, when the arguments of this call are
    // gone.
    return [=](QDialog *dialog) {
        auto *contact = formOf<TfrmContactFaceInsUpd>(dialog);
        if (!contact)
            return int(QDialog::Rejected);
        contact->edLastName->setText(last);
        contact->edFirstName->setText(first);
        contact->edParentName->setText(middle);
        contact->SetJobTitleId(job);
        (male ? contact->rbMale : contact->rbFemale)->setChecked(true);
        contact->OkBtnClick();
        return contact->result();
    };
}

// Marks the current record as the operator does, with Ctrl+Space.
void markCurrent(TPlusDBGrid *grid)
{
    quint16 key = Qt::Key_Space;
    grid->MarkKeyDown(grid, key, Qt::ControlModifier);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first to get the rows of its test. Most of the tests take the engine as a column and so run once
// per engine, each run on a new environment of its own.
class tst_Pos : public QObject
{
    Q_OBJECT
private slots:
    // The module's form factory makes the same call before it builds the form. The tests create
    // forms directly, past that factory, so they have to do it themselves, once for the whole run.
    void initTestCase() { kivdb::registerDatabaseObjects(); }
    void init();
    void cleanup();
    void listFollowsRights_data();
    void listFollowsRights();
    void stateColumnHiddenWithoutRight_data() { kivtest::addEngineRows(); }
    void stateColumnHiddenWithoutRight();
    void toolBarShowsPictures();
    void stateImages_data();
    void stateImages();
    void detailsOfCurrentPoint_data() { kivtest::addEngineRows(); }
    void detailsOfCurrentPoint();
    void marksDisableEditAndView_data() { kivtest::addEngineRows(); }
    void marksDisableEditAndView();
    void addPointWithListsAndChecks_data() { kivtest::addEngineRows(); }
    void addPointWithListsAndChecks();
    void editRewritesPhonesAndContacts_data() { kivtest::addEngineRows(); }
    void editRewritesPhonesAndContacts();
    void keysOfEditor_data() { kivtest::addEngineRows(); }
    void keysOfEditor();
    void openListTakesOkAndCancel_data() { kivtest::addEngineRows(); }
    void openListTakesOkAndCancel();
    void contactNeedsAllNames_data();
    void contactNeedsAllNames();
    void hiddenActiveBoxKeepsState_data();
    void hiddenActiveBoxKeepsState();
    void sameDisplayLineActsOnFirst_data() { kivtest::addEngineRows(); }
    void sameDisplayLineActsOnFirst();
    void failedSaveRetriedWithoutDuplicate_data() { kivtest::addEngineRows(); }
    void failedSaveRetriedWithoutDuplicate();
    void cancelAfterFailedSave_data();
    void cancelAfterFailedSave();
    void cancelKeepsWorkOfOpenedLists_data();
    void cancelKeepsWorkOfOpenedLists();
    void viewModeShowsLegalEntity_data() { kivtest::addEngineRows(); }
    void viewModeShowsLegalEntity();
    void viewPointWithoutLegalEntity_data() { kivtest::addEngineRows(); }
    void viewPointWithoutLegalEntity();
    void deleteCurrent_data();
    void deleteCurrent();
    void deleteMarkedAsksTwice_data() { kivtest::addEngineRows(); }
    void deleteMarkedAsksTwice();
    void legalEntityPicker_data();
    void legalEntityPicker();
    void rightsReachEditors_data();
    void rightsReachEditors();
    void legalEntityInnCheck_data();
    void legalEntityInnCheck();
    void taxpayerNumberTakesDigitsOnly_data();
    void taxpayerNumberTakesDigitsOnly();
    void routinesRefuseTaxpayerNumberWithLetters_data() { kivtest::addEngineRows(); }
    void routinesRefuseTaxpayerNumberWithLetters();
    void legalEntityEditKeepsLists_data() { kivtest::addEngineRows(); }
    void legalEntityEditKeepsLists();
    void deleteLegalEntity_data() { kivtest::addEngineRows(); }
    void deleteLegalEntity();

private:
    // Held by pointer so that init can make a new folder for each data row and cleanup can remove
    // it.
    std::unique_ptr<TemporaryProgramFolder> m_programDir;
};

// The layout the list was left in (here by an operator who could see the state) comes
// back when the list is shown; the state column stays hidden all the same for an
// operator without right 4, and the column chooser does not offer it.
void tst_Pos::stateColumnHiddenWithoutRight()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The first form has all rights and is shown, which makes the state column visible and puts it
    // into the layout that the second form finds.
    TfrmPos *form = env.open(QLatin1String(s_allRights));
    form->show();
    QVERIFY(form->grdPos->Columns(3)->Visible());
    form->hide();
    // Position 4 of "111000" is 0, so right 4 is missing while adding and editing are allowed.
    // Both forms share the program folder, because init made only one for this row.
    form = env.open(QStringLiteral("111000"));
    form->show();
    QVERIFY(!form->grdPos->Columns(3)->Visible());
    QVERIFY(!form->grdPos->Columns(3)->CanRepresent());
    // The next column is still visible, so it is the state column alone that was hidden and not
    // the whole layout that was lost.
    QVERIFY(form->grdPos->Columns(4)->Visible());
    QVERIFY(!form->lblLegend->isVisible());
}

// The bar's buttons show pictures of their own; their captions are their hints.
void tst_Pos::toolBarShowsPictures()
{
    // There is no _data slot here, so no engine column can be fetched; the first engine serves.
    ListEnv env(kivtest::engines().constFirst());
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QCOMPARE(pictureButtonHints(form->barPos),
             (QStringList{"На первую запись", "На предыдущую запись", "На следующую запись", "На последнюю запись", "Обновить данные", "Добавить", "Изменить", "Удалить", "Просмотр",
                          "Дополнительная информация"}));
    // Ten hints and ten different pictures: two buttons sharing a picture would bring the number
    // down to 9.
    QCOMPARE(distinctPictures(form->barPos), 10);
}

// Forms keep the operator's layout beside the program: each test gets a folder of its own.
void tst_Pos::init()
{
    // Qt Test calls init before each data row, not just once per test, so a layout saved in one
    // row cannot show up in the next.
    m_programDir = std::make_unique<TemporaryProgramFolder>();
    QVERIFY(m_programDir->isValid());
}

// Runs after the test function has returned. Its local environment, and the form with it, is
// destroyed by then, so the form is gone before its folder.
void tst_Pos::cleanup()
{
    m_programDir.reset();
}

// The four modes separate the rights from one another: everything, everything but inactive points,
// editing without adding ("101000") and adding without editing ("110000"). A mix-up of two
// neighbouring positions would show in the last two.
void tst_Pos::listFollowsRights_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":all rights"))) << engine << QStringLiteral("111111");
        QTest::newRow(qPrintable(engine + QStringLiteral(":no inactive"))) << engine << QStringLiteral("111101");
        QTest::newRow(qPrintable(engine + QStringLiteral(":edit without add"))) << engine << QStringLiteral("101000");
        QTest::newRow(qPrintable(engine + QStringLiteral(":add without edit"))) << engine << QStringLiteral("110000");
    }
}

// Checks each right against what it governs in the list: the rows loaded, the state column and its
// legend, and the actions for adding, editing and deleting.
void tst_Pos::listFollowsRights()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open(mode);
    const bool inactive = mode.at(4) == QLatin1Char('1');
    // The rest of the rows is brought in before the count is compared with the database's.
    form->qPos->fetchAll();
    // The bound is 0 with the right and 1 without it, so ISACTIVE >= 0 takes in the inactive
    // points and ISACTIVE >= 1 leaves them out.
    QCOMPARE(form->qPos->recordCount(),
             env.count(QStringLiteral("V_POS WHERE ISACTIVE >= :A"), {{QStringLiteral("A"), inactive ? 0 : 1}}));
    // Point 3 is an inactive one in the demo data: it is found exactly when the operator may work
    // with such points.
    QCOMPARE(form->qPos->locate(QStringLiteral("POSID"), 3), inactive);
    QCOMPARE(form->grdPos->Columns(3)->Visible(), inactive);
    // The form is not shown in this test, so isVisible would be false in any case; isVisibleTo
    // tells whether the legend would appear along with the form.
    QCOMPARE(form->lblLegend->isVisibleTo(form), inactive);
    QCOMPARE(form->actPosIns->isEnabled(), mode.at(1) == QLatin1Char('1'));
    QCOMPARE(form->actPosUpd->isEnabled(), mode.at(2) == QLatin1Char('1'));
    QCOMPARE(form->actPosDel->isEnabled(), mode.at(3) == QLatin1Char('1'));
    // Viewing needs no right, so the action is enabled in all four modes.
    QVERIFY(form->actPosReadOnly->isEnabled());
    QCOMPARE(form->windowTitle(), QStringLiteral("Точки обслуживания"));
}

// 1 gives image 16 and 0 gives image 17. The values 5 and -1 stand for the rest and share image 2,
// so the choice is by equality and not by sign.
void tst_Pos::stateImages_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("image");
    QTest::newRow("active") << QVariant(1) << 16;
    QTest::newRow("inactive") << QVariant(0) << 17;
    QTest::newRow("other") << QVariant(5) << 2;
    QTest::newRow("negative") << QVariant(-1) << 2;
}

// StateImageIndex is static and takes just the value, so neither a form nor a database is needed.
void tst_Pos::stateImages()
{
    QFETCH(QVariant, state);
    QFETCH(int, image);
    QCOMPARE(TfrmPos::StateImageIndex(state), image);
}

// The details panel is filled with a delay, through a timer, and only while the panel is switched
// on. The test follows the timer through a move, the filling and the switching off.
void tst_Pos::detailsOfCurrentPoint()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    QVERIFY(form->DetailsTimer()->isActive());
    // Called directly instead of waiting for the timer to fire, which keeps the test independent
    // of the delay.
    form->ShowDetails();
    // The address comes first, then the description on a line of its own.
    QCOMPARE(form->lblDetails->text(), QStringLiteral("Москва, Садовая ул., 1\nУ входа в парк"));
    // Switching the panel off has to stop a timer that is already running; the move to point 2
    // then must not start it again.
    form->actShowAdditionalInfo->setChecked(false);
    QVERIFY(!form->DetailsTimer()->isActive());
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 2));
    QVERIFY2(!form->DetailsTimer()->isActive(), "the timer stays off while the panel is hidden");
}

// Editing and viewing work on one record, so they are disabled once points are marked, while
// deleting stays possible because it takes all marked points. Clearing the marks turns both
// actions on again.
void tst_Pos::marksDisableEditAndView()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    for (int id : {1, 2}) {
        // The mark goes to the current record, so each point has to be located first.
        QVERIFY(form->qPos->locate(QStringLiteral("POSID"), id));
        markCurrent(form->grdPos);
    }
    QCOMPARE(form->grdPos->GetCount(), 2);
    QVERIFY(!form->actPosUpd->isEnabled());
    QVERIFY(!form->actPosReadOnly->isEnabled());
    QVERIFY(form->actPosDel->isEnabled());
    form->grdPos->ClearMark();
    QVERIFY(form->actPosUpd->isEnabled());
    QVERIFY(form->actPosReadOnly->isEnabled());
}

// A new point: the name and the address are required; the phone list takes a number
// once; a business kind left at "--" is stored as none.
void tst_Pos::addPointWithListsAndChecks()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    // Taken before the editor opens; the demo data may hold any number of points, only the
    // difference matters.
    const int before = env.count(QStringLiteral("POS"));
    QStringList state;
    // The check macros of Qt Test leave the function with a plain return, which does not fit a
    // script that returns a number. The values are collected here and compared after the action
    // has returned.
    env.onEditor([&](TfrmPosInsUpd *editor) {
        state << editor->windowTitle() << editor->cbLegalEntity->currentText() << editor->cbSClass->currentText()
              << QString::number(editor->chbActive->isChecked()) << QString::number(editor->edDateCreate->isVisibleTo(editor));
        // Each answer is queued before the click that needs it, since the message box is modal and
        // the click does not return until it is answered. Both required fields are empty at the
        // first OK, and the name is asked for first.
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Необходимо заполнить поле \"Название\""));
        editor->OkBtnClick();
        editor->edTradeMarkName->setText(QStringLiteral("Бар «Нева»"));
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Необходимо указать адрес !"));
        editor->OkBtnClick();
        env.dialogs.runDialog(chooseAddress(QStringLiteral("Москва, Лесная ул., 7")));
        editor->btnLocationClick();
        // Three dialogs for the three additions below: 111, 222 and 111 again. The second 111 is
        // dropped, so 111 and 222 are what gets stored.
        env.dialogs.runDialog(typePhone(QStringLiteral("111"))).runDialog(typePhone(QStringLiteral("222")))
            .runDialog(typePhone(QStringLiteral("111")));
        for (int i = 0; i < 3; ++i)
            editor->Lists()->PhoneAdd();
        // Job title 202 is the one displayed as "Кассир", which is why the contact's line ends in
        // "(Кассир)".
        env.dialogs.runDialog(typeContact(QStringLiteral("Орлов"), QStringLiteral("Пётр"), QStringLiteral("Ильич"), 202, true));
        editor->Lists()->ContactAdd();
        state << editor->lbContacts->item(0)->text() << editor->edLocation->toolTip();
        // The entry is found by the legal entity's identifier, 1, and not by its place in the
        // list.
        editor->cbLegalEntity->setCurrentIndex(editor->cbLegalEntity->findData(1));
        editor->OkBtnClick();
        return editor->result();
    });
    // The trigger returns only after the editor has closed, so the whole script above runs inside
    // this call.
    form->actPosIns->trigger();
    // Nothing left over means that each queued message and dialog did come up; a check that was
    // skipped would leave its answer behind.
    QCOMPARE(env.dialogs.remaining(), 0);
    // The first five values are those of an untouched editor: the title, no business kind and no
    // legal entity, the active box ticked ("1") and the creation date hidden ("0"), as a new point
    // has none.
    QCOMPARE(state, (QStringList{QStringLiteral("Добавление точки обслуживания"), QStringLiteral("--"), QStringLiteral("--"),
                                 QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Орлов Пётр Ильич(Кассир)"),
                                 QStringLiteral("Москва, Лесная ул., 7")}));
    QCOMPARE(env.count(QStringLiteral("POS")), before + 1);
    // After the save the list stands on the new point, so its identifier can be read from the
    // current record.
    const int id = form->qPos->value(QStringLiteral("POSID")).toInt();
    QCOMPARE(form->qPos->value(QStringLiteral("TRADEMARKNAME")).toString(), QStringLiteral("Бар «Нева»"));
    QCOMPARE(form->qPos->value(QStringLiteral("LOCATION")).toString(), QStringLiteral("Москва, Лесная ул., 7"));
    QCOMPARE(form->qPos->value(QStringLiteral("LEGALENTITYID")).toInt(), 1);
    // Both the entry "--" and the empty description are stored as null, not as 0 or an empty text.
    QVERIFY(form->qPos->value(QStringLiteral("STRUCTURALCLASSID")).isNull());
    QVERIFY(form->qPos->value(QStringLiteral("POSDESC")).isNull());
    QCOMPARE(env.phonesOf(id), (QStringList{QStringLiteral("111"), QStringLiteral("222")}));
    QCOMPARE(env.contactsOf(id), QStringList{QStringLiteral("Орлов Пётр Ильич(Кассир)/1")});
}

// Edit loads the point's lists; a change to a number already listed does nothing; the
// lists are written anew on saving.
void tst_Pos::editRewritesPhonesAndContacts()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    QStringList loaded;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        // The phones come first and the contact, the business kind and the address after them, in
        // the order in which the comparison below lists them.
        loaded = editor->Lists()->PhoneRows();
        loaded << editor->lbContacts->item(0)->text() << editor->cbSClass->currentText() << editor->edLocation->text();
        // Row 1 holds the number ending in 02 and is given the one ending in 01, which row 0
        // already has, so nothing changes. Row 0 is then removed, and the number ending in 02 is
        // all that remains. Had the change been taken, the number ending in 01 would be stored.
        editor->lbPhones->setCurrentRow(1);
        env.dialogs.runDialog(typePhone(QStringLiteral("+7 495 100-00-01")));
        editor->Lists()->PhoneChange();
        editor->lbPhones->setCurrentRow(0);
        editor->Lists()->PhoneRemove();
        editor->lbContacts->setCurrentRow(0);
        // The same woman without her job title: her line loses "(Управляющий)" and her sex stays
        // 0.
        env.dialogs.runDialog(typeContact(QStringLiteral("Иванова"), QStringLiteral("Мария"), QStringLiteral("Петровна"), 0,
                                          false));
        editor->Lists()->ContactChange();
        editor->OkBtnClick();
        return editor->result();
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(loaded, (QStringList{QStringLiteral("+7 495 100-00-01"), QStringLiteral("+7 495 100-00-02"),
                                  QStringLiteral("Иванова Мария Петровна(Управляющий)"), QStringLiteral("Кафе"),
                                  QStringLiteral("Москва, Садовая ул., 1")}));
    QCOMPARE(env.phonesOf(1), QStringList{QStringLiteral("+7 495 100-00-02")});
    QCOMPARE(env.contactsOf(1), QStringList{QStringLiteral("Иванова Мария Петровна/0")});
    // The list is still on the edited point after it has been read again.
    QCOMPARE(form->qPos->value(QStringLiteral("POSID")).toInt(), 1);
}

// Delete sets a drop-down list to "--" and clears the address; in a list box Delete,
// Insert and F4 remove, add and change.
void tst_Pos::keysOfEditor()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    QStringList seen;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        // Keyboard focus is given only to widgets of a shown window, and the keys below depend on
        // it.
        editor->show();
        QTest::keyClick(editor->cbSClass, Qt::Key_Delete);
        QTest::keyClick(editor->cbLegalEntity, Qt::Key_Delete);
        QTest::keyClick(editor->edLocation, Qt::Key_Delete);
        // Clearing the address has to reset the identifier along with the text; a leftover
        // identifier would be saved under an empty box.
        seen << editor->cbSClass->currentText() << editor->cbLegalEntity->currentText() << editor->edLocation->text()
             << QString::number(editor->LocationId());
        editor->lbPhones->setFocus();
        editor->lbPhones->setCurrentRow(0);
        // The list goes from 01, 02 to 02 with Delete, to 02, 999 with Insert, and to 02, 998 with
        // F4 on row 1.
        QTest::keyClick(editor->lbPhones, Qt::Key_Delete);
        env.dialogs.runDialog(typePhone(QStringLiteral("999")));
        QTest::keyClick(editor->lbPhones, Qt::Key_Insert);
        editor->lbPhones->setCurrentRow(1);
        env.dialogs.runDialog(typePhone(QStringLiteral("998")));
        QTest::keyClick(editor->lbPhones, Qt::Key_F4);
        seen << editor->Lists()->PhoneRows();
        // The address was cleared with a key above, so OK is refused and the editor is left
        // through a cancel.
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Необходимо указать адрес !"));
        editor->OkBtnClick();
        return int(QDialog::Rejected);
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("--"), QStringLiteral("--"), QString(), QStringLiteral("0"),
                                QStringLiteral("+7 495 100-00-02"), QStringLiteral("998")}));
    // The point still has its two phones: what the keys did to the lists stays in the editor until
    // a save.
    QCOMPARE(env.phonesOf(1).size(), 2);
}

// With a drop-down list open, OK takes the highlighted entry and Cancel keeps the
// chosen one; either only closes the list.
void tst_Pos::openListTakesOkAndCancel()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    QStringList seen;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        editor->show();
        QComboBox *kinds = editor->cbSClass;
        // Opens the list and moves only its highlight, as the arrow keys would. The box keeps its
        // chosen entry until something takes the highlighted one over.
        const auto highlight = [kinds](int id) {
            kinds->showPopup();
            kinds->view()->setCurrentIndex(kinds->model()->index(kinds->findData(id), 0));
        };
        highlight(3);
        // Kind 3 becomes the chosen entry, "Аптека". The list is closed ("0") and the editor still
        // open ("1"), so this OK saved nothing.
        editor->OkBtnClick();
        seen << kinds->currentText() << QString::number(kinds->view()->isVisible()) << QString::number(editor->isVisible());
        // Cancel drops the highlight on kind 2, so the text is still "Аптека", and again the
        // editor stays open.
        highlight(2);
        editor->CancelBtnClick();
        seen << kinds->currentText() << QString::number(kinds->view()->isVisible()) << QString::number(editor->isVisible());
        return int(QDialog::Rejected);
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("Аптека"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Аптека"),
                                QStringLiteral("0"), QStringLiteral("1")}));
}

// One row with all three names and three that each lack a different one, so every name is shown to
// be required by itself.
void tst_Pos::contactNeedsAllNames_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<bool>("accepted");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":all names"))) << engine << QStringLiteral("Ким") << QStringLiteral("Ян") << QStringLiteral("Ли") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":no middle name"))) << engine << QStringLiteral("Ким") << QStringLiteral("Ян") << QString() << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":no first name"))) << engine << QStringLiteral("Ким") << QString() << QStringLiteral("Ли") << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":no last name"))) << engine << QString() << QStringLiteral("Ян") << QStringLiteral("Ли") << false;
    }
}

// A Russian-speaking operator gives all three names; a missing one is refused and the
// dialog stays open.
void tst_Pos::contactNeedsAllNames()
{
    QFETCH(QString, engine);
    QFETCH(QString, last);
    QFETCH(QString, first);
    QFETCH(QString, middle);
    QFETCH(bool, accepted);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The contact dialog is created here without the main window, so the translation module has to
    // exist before it.
    env.useTranslation();
    if (!accepted)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Фамилия, Имя и Отчество должны быть заполнены!"));
    // An empty contact row opens the dialog for a new contact, which starts as female and without
    // a job title.
    std::unique_ptr<TfrmContactFaceInsUpd> contact(
        CreateForm<TfrmContactFaceInsUpd>(nullptr, env.server.schema(), env.session.get(), TContactRow{}));
    QVERIFY(contact->rbFemale->isChecked());
    QCOMPARE(contact->cbJobTitle->currentText(), QStringLiteral("--"));
    contact->edLastName->setText(last);
    contact->edFirstName->setText(first);
    contact->edParentName->setText(middle);
    contact->OkBtnClick();
    // A refused OK does not finish the dialog, so its result is still 0, the value it has had
    // since its creation.
    QCOMPARE(contact->result(), accepted ? int(QDialog::Accepted) : 0);
    QCOMPARE(env.dialogs.remaining(), 0);
}

// The stored state is 2 in both rows. With the box hidden the state is kept, 2 to 2. With the box
// shown it counts as not active, and an OK without touching the box saves 0.
void tst_Pos::hiddenActiveBoxKeepsState_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("saved");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":box hidden"))) << engine << QStringLiteral("111101") << 2 << 2;
        QTest::newRow(qPrintable(engine + QStringLiteral(":box shown"))) << engine << QStringLiteral("111111") << 2 << 0;
    }
}

// A state other than 0 and 1 survives an edit by an operator who cannot see the box.
void tst_Pos::hiddenActiveBoxKeepsState()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    QFETCH(int, stored);
    QFETCH(int, saved);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // Written directly and before the list is opened, because the editor's box can produce no such
    // state and the list has to load it. Point 2 stays in the list even without right 4, as 2
    // passes the condition ISACTIVE >= 1.
    db::Query update(env.session.get());
    update.setSql(QStringLiteral("UPDATE &schema.POS SET ISACTIVE = :S WHERE POSID = 2"));
    update.setMacro(QStringLiteral("schema"), env.server.schema());
    update.setParamValue(QStringLiteral("S"), stored);
    update.execSql();
    TfrmPos *form = env.open(mode);
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 2));
    // OK is pressed with nothing changed, so a different state afterwards can come only from the
    // save itself.
    env.onEditor([&](TfrmPosInsUpd *editor) {
        editor->OkBtnClick();
        return editor->result();
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.value(QStringLiteral("SELECT ISACTIVE FROM &schema.POS WHERE POSID = 2")).toInt(), saved);
}

// Two contacts with the same displayed line differ only in their sex. With the second one
// selected, both changing and removing act on the first, since the contact is looked up by its
// line and not by its row.
void tst_Pos::sameDisplayLineActsOnFirst()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 2));
    bool shownMale = false;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        const auto lena = [](bool male) {
            return typeContact(QStringLiteral("Лена"), QStringLiteral("Лена"), QStringLiteral("Лена"), 0, male);
        };
        // The man is added first and the woman second, so the sex tells which of the two was acted
        // on.
        env.dialogs.runDialog(lena(true)).runDialog(lena(false));
        editor->Lists()->ContactAdd();
        editor->Lists()->ContactAdd();
        editor->lbContacts->setCurrentRow(1);
        env.dialogs.runDialog([&](QDialog *contactDialog) {
            auto *contact = formOf<TfrmContactFaceInsUpd>(contactDialog);
            // Only looked at: the dialog is cancelled, so both contacts are still there for the
            // removal.
            shownMale = contact && contact->rbMale->isChecked();
            return int(QDialog::Rejected);
        });
        editor->Lists()->ContactChange();
        editor->lbContacts->setCurrentRow(1);
        editor->Lists()->ContactRemove();
        editor->OkBtnClick();
        return editor->result();
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY2(shownMale, "Change opens the first contact of that line");
    // The man, added first, was the one removed; the woman ("/0") is left although her row was
    // selected.
    QCOMPARE(env.contactsOf(2), QStringList{QStringLiteral("Лена Лена Лена/0")});
}

// The contact's job title went away before the save: the save fails after the point was
// created, the editor stays open, and the next OK saves that point instead of a second one.
void tst_Pos::failedSaveRetriedWithoutDuplicate()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    const int before = env.count(QStringLiteral("POS"));
    // A job title made just for this test, so that it can be deleted without touching demo
    // contacts.
    const int job = env.call(QStringLiteral("PCK_CONTACTFACE.CREATE_JOBTITLE"), {{QStringLiteral("P_NAME"), QStringLiteral("Временная")}})
                        .toInt();
    QList<int> results;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        editor->edTradeMarkName->setText(QStringLiteral("Кофейня"));
        editor->SetLocation(1);
        env.dialogs.runDialog(typeContact(QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), job, true));
        editor->Lists()->ContactAdd();
        // The editor already holds the contact with this job title, and the title goes before the
        // save, which makes the save fail at the contact.
        env.call(QStringLiteral("PCK_CONTACTFACE.DELETE_JOBTITLE"), {{QStringLiteral("P_ID"), job}});
        // The button's click runs under the editor's exception display, as the operator's does.
        env.dialogs.answerMessage(win::DialogAnswer::Ok);
        editor->OkBtn->click();
        // The result is 0 while the editor is open, so the list shows 0 for the failed attempt and
        // Accepted for the second.
        results << editor->result();
        editor->lbContacts->setCurrentRow(0);
        // The contact gets job title 0, none, which removes the cause of the failure before OK is
        // pressed again.
        env.dialogs.runDialog(typeContact(QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), 0, true));
        editor->Lists()->ContactChange();
        editor->OkBtn->click();
        results << editor->result();
        return editor->result();
    });
    form->actPosIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(results, (QList<int>{0, int(QDialog::Accepted)}));
    // One point more and not two: the second OK continued with the point that the first one had
    // created.
    QCOMPARE(env.count(QStringLiteral("POS")), before + 1);
    QCOMPARE(env.contactsOf(form->qPos->value(QStringLiteral("POSID")).toInt()), QStringList{QStringLiteral("А Б В/1")});
}

// The same course is run for both editors, as they share a base class and each writes a record
// with lists of its own.
void tst_Pos::cancelAfterFailedSave_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("legalEntity");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":point of sale"))) << engine << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":legal entity"))) << engine << true;
    }
}

// A record deleted in the list, then a new one whose save fails half-way (its contact's
// job title went meanwhile) and is cancelled: Cancel takes back what the editor wrote and
// nothing else, so the service's closing commits the deletion and no half-saved record.
void tst_Pos::cancelAfterFailedSave()
{
    QFETCH(QString, engine);
    QFETCH(bool, legalEntity);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const QString table = legalEntity ? QStringLiteral("LEGALENTITY") : QStringLiteral("POS");
    const int before = env.count(table);
    // Deleted later, while the editor is open, to make the save fail.
    const int job = env.call(QStringLiteral("PCK_CONTACTFACE.CREATE_JOBTITLE"), {{QStringLiteral("P_NAME"), QStringLiteral("Временная")}})
                        .toInt();
    // Committed so that the job title is not part of the transaction in which the deletion and the
    // failed save take place.
    env.session->commit();
    TfrmPos *form = nullptr;
    std::unique_ptr<TfrmLegalEntity> list;
    if (legalEntity) {
        env.useTranslation();
        list.reset(CreateForm<TfrmLegalEntity>(nullptr, env.server.schema(), env.session.get()));
        // Legal entity 2 has no point of sale referring to it, so its deletion is not refused; the
        // same goes for point 3 below, which has no terminal.
        QVERIFY(list->qList->locate(QStringLiteral("LEGALENTITYID"), 2));
        env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить юридическое лицо?"));
        list->actDel->trigger();
    } else {
        form = env.open();
        QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 3));
        env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить запись?"));
        form->actPosDel->trigger();
    }
    QCOMPARE(env.dialogs.remaining(), 0);
    // The deletion has been carried out but is not committed yet. It is the work that the editor's
    // Cancel must leave alone.
    QCOMPARE(env.count(table), before - 1);
    int failedResult = -1;
    env.dialogs.runDialog([&](QDialog *dialog) {
        // Both editors derive from this class, which gives the script the address, the lists and
        // the buttons. Only the name's box differs, so the name is set through the actual class.
        auto *editor = qobject_cast<TPosEditorBase *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        if (auto *pos = qobject_cast<TfrmPosInsUpd *>(editor))
            pos->edTradeMarkName->setText(QStringLiteral("Кофейня"));
        else if (auto *entity = qobject_cast<TfrmLegalEntityInsUpd *>(editor))
            entity->edName->setText(QStringLiteral("ООО «Полдень»"));
        editor->SetLocation(1);
        env.dialogs.runDialog(typeContact(QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), job, true));
        editor->Lists()->ContactAdd();
        env.call(QStringLiteral("PCK_CONTACTFACE.DELETE_JOBTITLE"), {{QStringLiteral("P_ID"), job}});
        // The save fails on the contact, after the record itself was written.
        env.dialogs.answerMessage(win::DialogAnswer::Ok);
        editor->OkBtn->click();
        // 0 here shows that the editor was still open after the failure, and so that it was the
        // Cancel button that closed it.
        failedResult = editor->result();
        editor->CancelBtn->click();
        return editor->result();
    });
    (legalEntity ? list->actIns : form->actPosIns)->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(failedResult, 0);
    // One less than at the start: the new record is gone and the deleted one has not come back.
    // Undoing the whole transaction would give the starting number, keeping the half-saved record
    // as well.
    QCOMPARE(env.count(table), before - 1);
    // Stands for the commit at the service's closing. The count is then read over a second
    // connection, which sees committed work only.
    env.session->commit();
    auto other = env.server.connectAdmin();
    QCOMPARE(other->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.") + table).toInt(), before - 1);
}

// The last column is the change expected in the counted table: 1 for an added row, -1 for a
// deleted one.
void tst_Pos::cancelKeepsWorkOfOpenedLists_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("counted");
    QTest::addColumn<int>("change");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":legal entity added")))
            << engine << QStringLiteral("add legal entity") << QStringLiteral("LEGALENTITY") << 1;
        QTest::newRow(qPrintable(engine + QStringLiteral(":legal entity deleted")))
            << engine << QStringLiteral("delete legal entity") << QStringLiteral("LEGALENTITY") << -1;
        QTest::newRow(qPrintable(engine + QStringLiteral(":business kind added")))
            << engine << QStringLiteral("add business kind") << QStringLiteral("V_SCLASS") << 1;
    }
}

// The operator opens a list from the point's editor with its button, confirms work there
// (a row added through its editor, a row deleted), closes the list and then cancels the
// point's editor: the confirmed work stays, and the service's closing commits it.
void tst_Pos::cancelKeepsWorkOfOpenedLists()
{
    QFETCH(QString, engine);
    QFETCH(QString, work);
    QFETCH(QString, counted);
    QFETCH(int, change);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    const int before = env.count(counted);
    // Kept to show at the end that cancelling left the point itself as it was.
    const QString posName = form->qPos->value(QStringLiteral("TRADEMARKNAME")).toString();
    // The scripts are nested as the dialogs are: the point's editor opens a list, and the list
    // opens an editor. Each inner script is queued just before the click or trigger that needs it.
    env.onEditor([&](TfrmPosInsUpd *editor) {
        if (work == QLatin1String("add business kind")) {
            env.dialogs.runDialog([&](QDialog *dialog) {
                auto *list = formOf<TfrmSClass>(dialog);
                if (!list)
                    return int(QDialog::Rejected);
                env.dialogs.runDialog([](QDialog *itemDialog) {
                    auto *item = formOf<TRefItemEditor>(itemDialog);
                    if (!item)
                        return int(QDialog::Rejected);
                    item->edName->setText(QStringLiteral("Пекарня"));
                    item->OkBtn->click();
                    return item->result();
                });
                list->actIns->trigger();
                // The answer only closes the list. Its new row was already confirmed in the item's
                // own editor, and any choice carried back is dropped with the cancelled point.
                return int(QDialog::Accepted);
            });
            editor->btnSClass->click();
        } else {
            env.dialogs.runDialog([&](QDialog *dialog) {
                auto *list = formOf<TfrmLegalEntity>(dialog);
                if (!list)
                    return int(QDialog::Rejected);
                if (work == QLatin1String("add legal entity")) {
                    env.dialogs.runDialog([&](QDialog *entityDialog) {
                        auto *entity = formOf<TfrmLegalEntityInsUpd>(entityDialog);
                        if (!entity)
                            return int(QDialog::Rejected);
                        entity->edName->setText(QStringLiteral("ООО «Полдень»"));
                        entity->SetLocation(1);
                        entity->OkBtn->click();
                        return entity->result();
                    });
                    list->actIns->trigger();
                } else {
                    // A check macro cannot leave this script, so a missing record gives just a
                    // warning. Entity 2 is taken because no point refers to it.
                    if (!list->qList->locate(QStringLiteral("LEGALENTITYID"), 2))
                        qWarning("the list does not hold legal entity 2");
                    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить юридическое лицо?"));
                    list->actDel->trigger();
                }
                // The list is left through a cancel, which must not undo the work confirmed in it
                // either.
                return int(QDialog::Rejected);
            });
            editor->btnLegalEntity->click();
        }
        editor->CancelBtn->click();
        return editor->result();
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // No dialog came up that the script had not foreseen, such as an error message during the
    // cancel.
    QCOMPARE(env.dialogs.unexpected(), 0);
    QCOMPARE(env.count(counted), before + change);
    // The point exists under its old name, so undoing the editor's work neither removed nor
    // altered it.
    QCOMPARE(env.count(QStringLiteral("POS WHERE POSID = 1 AND TRADEMARKNAME = :N"), {{QStringLiteral("N"), posName}}), 1);
    form->close();
    // The form is closed first and the commit comes after it, as when the service ends; the second
    // connection then confirms that the work is permanent.
    env.session->commit();
    auto other = env.server.connectAdmin();
    QCOMPARE(other->singleValue(QStringLiteral("SELECT COUNT(*) FROM &schema.") + counted).toInt(), before + change);
}

// In view mode the point's fields are locked and OK is hidden, but the legal entity can still be
// opened, and it opens in view mode too.
void tst_Pos::viewModeShowsLegalEntity()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    QString legalEntityCaption;
    bool legalEntityReadOnly = false;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        editor->show();
        // A function of its own without a result, called at once, so that the check macros can be
        // used. A failed check leaves only this inner function, and the script goes on to its
        // remaining dialogs.
        [&] {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Просмотр точки обслуживания"));
            QVERIFY(editor->OkBtn->isHidden());
            QCOMPARE(editor->CancelBtn->text(), QStringLiteral("Закрыть"));
            // QRect::right() is the last pixel inside the button, hence the 1. On a panel 400 wide
            // right() has to be 394, which leaves 5 pixels free at the edge, where the hidden OK
            // button leaves no gap.
            QCOMPARE(editor->CancelBtn->geometry().right() + 1, editor->Panel1->width() - 5);
            QVERIFY(editor->edTradeMarkName->isReadOnly());
            QVERIFY(editor->mmPosDesc->isReadOnly());
            QVERIFY(!editor->cbSClass->isEnabled());
            QVERIFY(!editor->btnSClass->isEnabled());
            QVERIFY(!editor->btnLocation->isEnabled());
            QVERIFY(!editor->Lists()->actPhoneIns->isEnabled());
            // The one button left enabled: it only shows the legal entity here and changes
            // nothing.
            QVERIFY(editor->btnLegalEntity->isEnabled());
            QCOMPARE(editor->edDateCreate->text().isEmpty(), false);
        }();
        env.dialogs.runDialog([&](QDialog *legalDialog) {
            auto *legal = formOf<TfrmLegalEntityInsUpd>(legalDialog);
            if (!legal)
                return int(QDialog::Rejected);
            legalEntityCaption = legal->windowTitle() + QLatin1Char('/') + legal->edName->text();
            // Both the box and the mode are looked at, so an editor that is merely marked as
            // view-only but accepts input fails.
            legalEntityReadOnly = legal->edInn->isReadOnly() && legal->ViewOnly;
            return int(QDialog::Rejected);
        });
        editor->btnLegalEntityClick();
        return int(QDialog::Rejected);
    });
    form->actPosReadOnly->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(legalEntityCaption, QStringLiteral("Просмотр юридического лица(Просмотр)/ООО «Ромашка»"));
    QVERIFY(legalEntityReadOnly);
}

// The legal-entity button of a point without one shows nothing, not another legal entity.
void tst_Pos::viewPointWithoutLegalEntity()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    // Point 3 has no legal entity in the demo data, so the box shows "--".
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 3));
    QString shown;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        shown = editor->cbLegalEntity->currentText();
        editor->btnLegalEntityClick();
        return int(QDialog::Rejected);
    });
    form->actPosReadOnly->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shown, QStringLiteral("--"));
    // The one entry is the point's editor itself; a legal entity opened by the button would have
    // added a second.
    QCOMPARE(env.dialogs.log().size(), 1);
}

// Point 3 can be deleted, and point 2 cannot because of its terminal. The refusal column is empty
// where none is expected, and it also decides whether the point should survive.
void tst_Pos::deleteCurrent_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":no terminal"))) << engine << 3 << int(win::DialogAnswer::Yes)
                                                                            << QString();
        QTest::newRow(qPrintable(engine + QStringLiteral(":answered no"))) << engine << 3 << int(win::DialogAnswer::No)
                                                                            << QString();
        QTest::newRow(qPrintable(engine + QStringLiteral(":terminal stands there")))
            << engine << 2 << int(win::DialogAnswer::Yes)
            << QStringLiteral("Невозможно удалить ТО \"Магазин «Василёк»\"!\r\nСуществует терминал, закреплённый за ней.");
    }
}

void tst_Pos::deleteCurrent()
{
    QFETCH(QString, engine);
    QFETCH(int, pos);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), pos));
    // The answer travels as a number in the test's column and is turned back into the enumeration
    // here.
    env.dialogs.answerMessage(win::DialogAnswer(answer), QStringLiteral("Удалить запись?"));
    if (!refusal.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, refusal);
    form->actPosDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.dialogs.messages().first().caption, QStringLiteral("Удаление записи"));
    // The point goes only if the operator agreed and no terminal stood in the way: Yes on point 3
    // leaves 0 rows, No on point 3 and Yes on point 2 leave 1.
    const bool deleted = answer == int(win::DialogAnswer::Yes) && refusal.isEmpty();
    QCOMPARE(env.count(QStringLiteral("POS WHERE POSID = :P"), {{QStringLiteral("P"), pos}}), deleted ? 0 : 1);
}

// Three marked points of which the middle one has a terminal: each is asked about twice,
// the other two go and the middle one keeps its mark.
void tst_Pos::deleteMarkedAsksTwice()
{
    QFETCH(QString, engine);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The third point is made through the database routine, before the list opens and loads its
    // rows. It has no terminal, so it can be deleted.
    const int added = env.call(QStringLiteral("PCK_POS.CREATE_POS"),
                               {{QStringLiteral("P_STRUCTURALCLASSID"), QVariant()},
                                {QStringLiteral("P_TRADEMARKNAME"), QStringLiteral("Ларёк")},
                                {QStringLiteral("P_LEGALENTITYID"), QVariant()},
                                {QStringLiteral("P_POSDESC"), QVariant()},
                                {QStringLiteral("P_ISACTIVE"), 1},
                                {QStringLiteral("P_LOCATIONID"), 2}})
                          .toInt();
    TfrmPos *form = env.open();
    // Marked in the order 3, 1, new.
    for (int id : {3, 1, added}) {
        QVERIFY(form->qPos->locate(QStringLiteral("POSID"), id));
        form->grdPos->AddMark();
    }
    // The questions come in the reverse order of marking: the new point, then point 1, then point
    // 3. The refused one is thus in the middle and must not stop the one after it.
    for (const char16_t *name : {u"Ларёк", u"Кафе «Ромашка»", u"Киоск «Невский»"}) {
        const QString text = QString::fromUtf16(name);
        env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить ТО \"") + text + QLatin1Char('"'))
            .answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить") + text);
        if (text.startsWith(QStringLiteral("Кафе")))
            env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Невозможно удалить ТО \"") + text);
    }
    form->actPosDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Of the three points only the one with the terminal is left.
    QCOMPARE(env.count(QStringLiteral("POS WHERE POSID IN (1, 3, :A)"), {{QStringLiteral("A"), added}}), 1);
    QCOMPARE(form->grdPos->GetCount(), 1);
    // The remaining mark holds the key of point 1 as text, so the operator can see which point was
    // not deleted.
    QCOMPARE(form->grdPos->MarkValues(0), QStringList{QStringLiteral("1")});
}

// The list is moved to another legal entity in both rows; only the way it is closed differs.
void tst_Pos::legalEntityPicker_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("accepted");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":chosen"))) << engine << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":cancelled"))) << engine << false;
    }
}

void tst_Pos::legalEntityPicker()
{
    QFETCH(QString, engine);
    QFETCH(bool, accepted);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open();
    QVERIFY(form->qPos->locate(QStringLiteral("POSID"), 1));
    // -1 is no identifier in use here, so a script that did not run fails the comparisons below.
    int shown = -1;
    int after = -1;
    QString caption;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        env.dialogs.runDialog([&](QDialog *listDialog) {
            auto *list = formOf<TfrmLegalEntity>(listDialog);
            if (!list)
                return int(QDialog::Rejected);
            caption = list->windowTitle();
            // The list opens on the point's present legal entity, 1, and not on its first row.
            shown = list->CurrentId();
            list->qList->locate(QStringLiteral("LEGALENTITYID"), 2);
            return int(accepted ? QDialog::Accepted : QDialog::Rejected);
        });
        editor->btnLegalEntityClick();
        after = editor->LegalEntityId();
        return int(QDialog::Rejected);
    });
    form->actPosUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Юридические лица"));
    QCOMPARE(shown, 1);
    // Accepting takes over the list's current record, 2. Cancelling keeps 1, although the list had
    // been moved.
    QCOMPARE(after, accepted ? 2 : 1);
}

// "111110" lacks only right 5, so the INN is checked; "111101" lacks only right 4, so the active
// box is hidden while the check stays off.
void tst_Pos::rightsReachEditors_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("mode");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":all rights"))) << engine << QStringLiteral("111111");
        QTest::newRow(qPrintable(engine + QStringLiteral(":INN checked"))) << engine << QStringLiteral("111110");
        QTest::newRow(qPrintable(engine + QStringLiteral(":no inactive"))) << engine << QStringLiteral("111101");
    }
}

// The right to work with inactive points shows the editor's active box; the right not to
// check INNs reaches the legal-entity editor opened from the point's editor.
void tst_Pos::rightsReachEditors()
{
    QFETCH(QString, engine);
    QFETCH(QString, mode);
    ListEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfrmPos *form = env.open(mode);
    // Position 5 grants the right to skip the check, so a 0 there means that the INN is checked.
    const bool innChecked = mode.at(5) == QLatin1Char('0');
    const int before = env.count(QStringLiteral("LEGALENTITY"));
    bool activeShown = false;
    env.onEditor([&](TfrmPosInsUpd *editor) {
        activeShown = editor->chbActive->isVisibleTo(editor);
        env.dialogs.runDialog([&](QDialog *listDialog) {
            auto *list = formOf<TfrmLegalEntity>(listDialog);
            if (!list)
                return int(QDialog::Rejected);
            // The right has to pass through three forms to get here: from the list of points to
            // the point's editor, to the list of legal entities and to this editor.
            env.dialogs.runDialog([&](QDialog *legalDialog) {
                auto *legal = formOf<TfrmLegalEntityInsUpd>(legalDialog);
                if (!legal)
                    return int(QDialog::Rejected);
                // An INN with a wrong check digit: its first nine digits give the weighted sum
                // 279, which leaves 4 when divided by 11, but the number ends in 0.
                legal->edInn->setText(QStringLiteral("1234567890"));
                // Without an address OK would be refused for that reason, and the INN would not be
                // reached.
                legal->SetLocation(3);
                if (innChecked)
                    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("ИНН задан не корректно!"));
                legal->OkBtnClick();
                return legal->result();
            });
            list->actIns->trigger();
            return int(QDialog::Rejected);
        });
        editor->btnLegalEntityClick();
        return int(QDialog::Rejected);
    });
    form->actPosIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(activeShown, mode.at(4) == QLatin1Char('1'));
    // With the check on, the editor does not save and the number stays the same; with it off, the
    // legal entity is added although the point's own editor is cancelled.
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY")), before + (innChecked ? 0 : 1));
}

// An empty INN is accepted even with the check on. In 7707083893 the weighted sum is 267, which
// leaves 3 when divided by 11, and the last digit is 3; 1234567890 fails the same rule.
void tst_Pos::legalEntityInnCheck_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("noInnCheck");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<bool>("saved");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":valid"))) << engine << false << QStringLiteral("7707083893") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":empty"))) << engine << false << QString() << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":invalid"))) << engine << false << QStringLiteral("1234567890") << false;
        QTest::newRow(qPrintable(engine + QStringLiteral(":invalid, check off"))) << engine << true
                                                                                  << QStringLiteral("1234567890") << true;
    }
}

// A new legal entity needs an address, not a name; its INN must pass the check unless
// the operator may skip it.
void tst_Pos::legalEntityInnCheck()
{
    QFETCH(QString, engine);
    QFETCH(bool, noInnCheck);
    QFETCH(QString, inn);
    QFETCH(bool, saved);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    const int before = env.count(QStringLiteral("LEGALENTITY"));
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(nullptr, env.server.schema(), env.session.get()));
    // Set before the editor opens, since the list is what hands the setting on to it.
    list->SetNoInnCheck(noInnCheck);
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = formOf<TfrmLegalEntityInsUpd>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        caption = editor->windowTitle();
        editor->edInn->setText(inn);
        // The address is asked for first, even in the row with the wrong INN, so the message about
        // the INN can come only at the second OK.
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Необходимо указать адрес !"));
        editor->OkBtnClick();
        editor->SetLocation(4);
        if (!saved)
            env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("ИНН задан не корректно!"));
        editor->OkBtnClick();
        // For a refused INN this is still 0, and the list treats the editor as cancelled.
        return editor->result();
    });
    list->actIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(caption, QStringLiteral("Добавление юридического лица"));
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY")), before + (saved ? 1 : 0));
    if (saved) {
        // The list stands on the new entity after the save, so the stored values are read from its
        // current record.
        QCOMPARE(list->qList->value(QStringLiteral("INN")).toString(), inn);
        QCOMPARE(list->qList->value(QStringLiteral("LOCATION")).toString(), QStringLiteral("Санкт-Петербург, Невский пр., 20"));
    }
}

void tst_Pos::taxpayerNumberTakesDigitsOnly_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("noInnCheck");
    QTest::addColumn<QString>("stored");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":letters refused")))
            << engine << QStringLiteral("7707083893ab") << false << QStringLiteral("7707083893");
        // The minus, the space and the point are dropped, and the ten digits around them close up
        // to 7707083893.
        QTest::newRow(qPrintable(engine + QStringLiteral(":signs refused")))
            << engine << QStringLiteral("-7707 083.893") << false << QStringLiteral("7707083893");
        // Leaving the box must not reformat the number as a value.
        QTest::newRow(qPrintable(engine + QStringLiteral(":leading zeros kept")))
            << engine << QStringLiteral("0012345678") << true << QStringLiteral("0012345678");
    }
}

// The operator types the taxpayer number key by key, leaves the box with Tab and presses
// OK: only the digits reach the legal entity.
void tst_Pos::taxpayerNumberTakesDigitsOnly()
{
    QFETCH(QString, engine);
    QFETCH(QString, typed);
    QFETCH(bool, noInnCheck);
    QFETCH(QString, stored);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(nullptr, env.server.schema(), env.session.get()));
    list->SetNoInnCheck(noInnCheck);
    QString shown;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = formOf<TfrmLegalEntityInsUpd>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // The window has to be shown for the focus, the Tab key and the mouse click to work as
        // they do for the operator.
        dialog->show();
        editor->edName->setText(QStringLiteral("ООО «Цифра»"));
        editor->SetLocation(4);
        editor->edInn->setFocus();
        // The keys are sent one at a time, so the box can refuse each character by itself; setting
        // the text as a whole would be another path.
        QTest::keyClicks(editor->edInn, typed);
        QTest::keyClick(editor->edInn, Qt::Key_Tab);
        // Read after Tab, so it includes whatever the box does to its text on losing the focus.
        shown = editor->edInn->text();
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
        return editor->result();
    });
    list->actIns->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // The refused characters are dropped without any message, and OK has nothing to complain
    // about.
    QCOMPARE(env.dialogs.messages().size(), 0);
    QCOMPARE(shown, stored);
    // Read from the table by the entity's name, to compare the stored number itself and not the
    // text the box shows.
    QCOMPARE(env.value(QStringLiteral("SELECT INN FROM &schema.LEGALENTITY WHERE LEGALENTITYNAME = :N"),
                       {{QStringLiteral("N"), QStringLiteral("ООО «Цифра»")}})
                 .toString(),
             stored);
}

// The legal-entity routines refuse a taxpayer number that its box would not have taken.
void tst_Pos::routinesRefuseTaxpayerNumberWithLetters()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // One set of values serves both routines; the update only adds the identifier.
    const QVariantMap values{{QStringLiteral("P_LEGALENTITYNAME"), QStringLiteral("ООО «Буквы»")},
                             {QStringLiteral("P_INN"), QStringLiteral("7707083893ab")}};
    const int before = env.count(QStringLiteral("LEGALENTITY"));
    QVERIFY_THROWS_EXCEPTION(db::Error, env.call(QStringLiteral("PCK_LEGALENTITY.CREATE_LEGALENTITY"), values));
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY")), before);
    QVariantMap update = values;
    update.insert(QStringLiteral("P_LEGALENTITYID"), 2);
    QVERIFY_THROWS_EXCEPTION(db::Error, env.call(QStringLiteral("PCK_LEGALENTITY.UPDATE_LEGALENTITY"), update));
    // Neither the refused creation nor the refused update left the number in the table.
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY WHERE INN = '7707083893ab'")), 0);
    // The same update with the letters taken away goes through, which shows that the number was
    // the reason for the refusal and not another argument.
    update.insert(QStringLiteral("P_INN"), QStringLiteral("7707083893"));
    env.call(QStringLiteral("PCK_LEGALENTITY.UPDATE_LEGALENTITY"), update);
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY WHERE LEGALENTITYID = 2 AND INN = '7707083893'")), 1);
}

// Saving a legal entity with one phone added must keep the phone and the contact it already had,
// as well as store the new description.
void tst_Pos::legalEntityEditKeepsLists()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(nullptr, env.server.schema(), env.session.get()));
    QVERIFY(list->qList->locate(QStringLiteral("LEGALENTITYID"), 1));
    QStringList loaded;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = formOf<TfrmLegalEntityInsUpd>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // What the editor loaded is noted before anything is changed, since the additions below
        // would alter the phone rows.
        loaded << editor->windowTitle() << editor->edInn->text() << editor->edLocation->text()
               << editor->Lists()->PhoneRows() << editor->lbContacts->item(0)->text();
        editor->mmDesc->setPlainText(QStringLiteral("Новое описание"));
        env.dialogs.runDialog(typePhone(QStringLiteral("333")));
        editor->Lists()->PhoneAdd();
        editor->OkBtnClick();
        return editor->result();
    });
    list->actUpd->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(loaded, (QStringList{QStringLiteral("Редактирование юридического лица"), QStringLiteral("7707083893"),
                                  QStringLiteral("Москва, Тверская ул., 12, офис 4"), QStringLiteral("+7 495 200-00-00"),
                                  QStringLiteral("Сидоров Олег Иванович(Бухгалтер)")}));
    QCOMPARE(list->qList->value(QStringLiteral("LEGALENTITYDESC")).toString(), QStringLiteral("Новое описание"));
    // The phone from the demo data and the new 333 make 2; the contact, which was not touched, is
    // there once and not twice.
    QCOMPARE(env.count(QStringLiteral("V_LEGALENTITYPHONE WHERE LEGALENTITYID = 1")), 2);
    QCOMPARE(env.count(QStringLiteral("V_LEGALENTITYCONTACTFACE WHERE LEGALENTITYID = 1")), 1);
}

// First the deletion of marked legal entities, one refused and one carried out, then the deletion
// of the current one without marks, which uses shorter texts that leave out the name.
void tst_Pos::deleteLegalEntity()
{
    QFETCH(QString, engine);
    PosEnv env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.useTranslation();
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(nullptr, env.server.schema(), env.session.get()));
    // Marked as 2 and then 1, and asked about the other way round: entity 1 is refused because
    // points refer to it, and entity 2 after it is still deleted.
    for (int id : {2, 1}) {
        QVERIFY(list->qList->locate(QStringLiteral("LEGALENTITYID"), id));
        list->grdList->AddMark();
    }
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить юридическое лицо \"ООО «Ромашка»\"?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Удаление невозможно!\r\nCуществуют ТО, ссылающиеся на "
                                                             "юридическое лицо \"ООО «Ромашка»\""))
        .answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить юридическое лицо \"ИП Петров\"?"));
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY WHERE LEGALENTITYID IN (1, 2)")), 1);
    // The refused entity keeps its mark, and the mark of the deleted one is gone.
    QCOMPARE(list->grdList->GetCount(), 1);

    // With a mark left the deletion would go by the marks again; it has to be cleared to reach the
    // one for the current record.
    list->grdList->ClearMark();
    QVERIFY(list->qList->locate(QStringLiteral("LEGALENTITYID"), 1));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить юридическое лицо?"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Cуществуют ТО, ссылающиеся на это юридическое лицо."));
    list->actDel->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.count(QStringLiteral("LEGALENTITY WHERE LEGALENTITYID = 1")), 1);
}

// Supplies the main function with the application object that the widgets need. The moc output is
// included below because the test class is declared in this source and not in a header.
QTEST_MAIN(tst_Pos)
#include "tst_pos.moc"

// The schema, client-home and settings dialogs over a Pultron.ini in a folder of the
// test's own; every answer comes from the scripted dialog service.

#include "inifile.h"
#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uConfigPultron.h"
#include "uHomeTuning.h"
#include "uHostBeep.h"
#include "uPultronCfg.h"
#include "uShemaForm.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

namespace {

// Collects column 0 of the direct children, top to bottom, so a comparison with the result checks
// order as well as content. A root without children gives an empty list.
QStringList childTexts(const QTreeWidgetItem *root)
{
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i)
        texts.append(root->child(i)->text(0));
    return texts;
}

// The search has to be recursive because the schemas hang under a root item and are not top-level
// entries. An unknown name gives nullptr, and passing that to setCurrentItem clears the current
// item rather than selecting one.
QTreeWidgetItem *schemeItem(TShemaForm &form, const QString &name)
{
    const auto found = form.tvSchemeList->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Qt Test calls init and cleanup around every test function and every data row, so each row starts
// with a fresh folder and its own settings. The tests first store settings through the
// configuration functions, then build a form directly or open it through its Show function. In the
// second case the scripted service hands the running dialog to a callback, which plays the
// operator and gives back the form's result. Scripted answers are queued before the action that
// uses them, and a remaining count of 0 proves that each one was asked for.
class tst_HostDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void schemeTexts_data();
    void schemeTexts();
    void schemeListAndActivate();
    void schemeButtonsFollowSelection();
    void schemeKeysBeep_data();
    void schemeKeysBeep();
    void newScheme_data();
    void newScheme();
    void deleteScheme_data();
    void deleteScheme();
    void homeEntries_data();
    void homeEntries();
    void homeActivate();
    void settings_data();
    void settings();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The order matters: the program folder is set before the configuration is reset and the first
// setting is written, so that PultronIni works on the new temporary folder.
void tst_HostDialogs::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    win::setProgramFolder(m_folder->path());
    ResetPultronCfg();
    // 25 selects Russian, as the schemeTexts rows show. The Russian captions expected by the other
    // tests depend on it.
    PultronIni().writeInteger(QStringLiteral("START"), QStringLiteral("LangID"), 25);
    // DetectHomes is static and outlives a test. Setting it here gives a default of no homes and
    // also replaces the callback of homeEntries, which refers to local variables of a finished
    // call.
    TfmHomeTuning::DetectHomes = [] { return TOracleHomes(); };
}

// Undoes init before the folder goes: the configuration is reset and the program folder cleared,
// and then destroying the QTemporaryDir deletes the directory with whatever the test wrote into
// it.
void tst_HostDialogs::cleanup()
{
    ResetPultronCfg();
    win::setProgramFolder(QString());
    m_folder.reset();
}

// The texts column follows the order in which schemeTexts reads the form: window title, four
// buttons, the label of the active schema, the root of the tree.
void tst_HostDialogs::schemeTexts_data()
{
    QTest::addColumn<int>("langId");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("russian") << 25 << QStringList{"Схемы БД", "Новая схема", "Удалить", "Активизировать", "Выход",
                                                   "Активная схема", "Доступные схемы"};
    QTest::newRow("english without a language file")
        << 9 << QStringList{"DB schemes", "New scheme", "Delete", "Activate", "Exit", "Active scheme", "Available schemes"};
}

void tst_HostDialogs::schemeTexts()
{
    QFETCH(int, langId);
    QFETCH(QStringList, texts);
    // Overwrites the language stored by init. It has to happen before the form is built, since the
    // texts are read straight after construction.
    PultronIni().writeInteger(QStringLiteral("START"), QStringLiteral("LangID"), langId);
    TShemaForm form;
    const QStringList shown{form.windowTitle(),         form.btnNewScheme->text(),   form.btnDelScheme->text(),
                            form.btnActivateScheme->text(), form.btnExit->text(), form.lblActiveScheme->text(),
                            form.tvSchemeList->topLevelItem(0)->text(0)};
    QCOMPARE(shown, texts);
}

// Runs the whole path through ShowSchemeDialog: the list and the active name are noted as the
// dialog opens, then SECOND is activated, and its name is the function's return value.
void tst_HostDialogs::schemeListAndActivate()
{
    AddScheme(QStringLiteral("FIRST"), true);
    AddScheme(QStringLiteral("SECOND"), false);
    win::ScriptedDialogs dialogs;
    QStringList listed;
    QString activeShown;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TShemaForm *>(dialog);
        listed = childTexts(form->tvSchemeList->topLevelItem(0));
        activeShown = form->StaticText1->text();
        // Activation works on the current item, and the button stays disabled until a schema is
        // selected, so the selection must come before the click.
        form->tvSchemeList->setCurrentItem(schemeItem(*form, QStringLiteral("SECOND")));
        form->btnActivateScheme->click();
        return form->result();
    });
    QCOMPARE(ShowSchemeDialog(), QStringLiteral("SECOND"));
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(listed, (QStringList{"FIRST", "SECOND"}));
    QCOMPARE(activeShown, QStringLiteral("FIRST"));
    // The fallback is true, so a missing key would fail this check as well: activating SECOND must
    // leave FIRST stored as false, not just removed.
    QVERIFY(!PultronIni().readBool(QStringLiteral("SCHEMES"), QStringLiteral("FIRST"), true));
}

void tst_HostDialogs::schemeKeysBeep_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("beeps");
    QTest::newRow("letter in the list") << QStringLiteral("list") << int(Qt::Key_A) << 1;
    QTest::newRow("digit on the exit button") << QStringLiteral("exit") << int(Qt::Key_5) << 1;
    QTest::newRow("arrow in the list") << QStringLiteral("list") << int(Qt::Key_Down) << 0;
}

// A typed character in the schema list or on the exit button sounds one beep; the
// moving keys stay silent.
void tst_HostDialogs::schemeKeysBeep()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, beeps);
    AddScheme(QStringLiteral("ONE"), true);
    TShemaForm form;
    int heard = 0;
    // The callback counts beeps in place of a real sound. It holds a reference to the local
    // counter, so it must not stay installed after this function ends.
    SetHostBeeper([&](TBeepKind) { ++heard; });
    QWidget *widget = target == QLatin1String("list") ? static_cast<QWidget *>(form.tvSchemeList) : form.btnExit;
    // Key events need a shown, active window with the focus on the target widget. Only then does
    // the key take the same way as the operator's typing.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key(key));
    // Taken out before the comparison, because a failing QCOMPARE returns at once and would leave
    // the callback behind.
    SetHostBeeper({});
    QCOMPARE(heard, beeps);
}

// Both buttons depend on the current item being a schema. The active schema qualifies too, as ONE
// is active here, while the root item of the tree disables both again.
void tst_HostDialogs::schemeButtonsFollowSelection()
{
    AddScheme(QStringLiteral("ONE"), true);
    TShemaForm form;
    QVERIFY(!form.btnActivateScheme->isEnabled());
    form.tvSchemeList->setCurrentItem(schemeItem(form, QStringLiteral("ONE")));
    QVERIFY(form.btnActivateScheme->isEnabled());
    QVERIFY(form.btnDelScheme->isEnabled());
    form.tvSchemeList->setCurrentItem(form.tvSchemeList->topLevelItem(0));
    QVERIFY(!form.btnActivateScheme->isEnabled());
    QVERIFY(!form.btnDelScheme->isEnabled());
}

// The listed column is what the tree shows and stored is what the configuration returns. They are
// compared separately, so a form that updates just one of the two fails.
void tst_HostDialogs::newScheme_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("added") << "NEW" << true << QStringList{"ONE", "NEW"} << QStringList{"ONE", "NEW"};
    // The input still carries the text NEW, so this row shows that the cancel decides and the
    // typed name is dropped.
    QTest::newRow("cancelled") << "NEW" << false << QStringList{"ONE"} << QStringList{"ONE"};
    QTest::newRow("empty name refused") << "" << true << QStringList{"ONE"} << QStringList{"ONE"};
}

void tst_HostDialogs::newScheme()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, stored);
    AddScheme(QStringLiteral("ONE"), true);
    win::ScriptedDialogs dialogs;
    dialogs.answerInput(name, accepted);
    // An accepted empty name is answered with a message, which needs its own scripted reply. A
    // cancelled input raises none, and a reply queued for it would remain unused and fail the
    // count below.
    if (accepted && name.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("AddScheme: Scheme(sname) = ' '"));
    TShemaForm form;
    form.btnNewScheme->click();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(childTexts(form.tvSchemeList->topLevelItem(0)), listed);
    QStringList schemes;
    GetSchemes(&schemes);
    QCOMPARE(schemes, stored);
}

void tst_HostDialogs::deleteScheme_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("activeAfter");
    // After yes the remaining schema OTHER is not promoted: the active name becomes DefaultScheme,
    // although that is not in the list.
    QTest::newRow("yes") << int(win::DialogAnswer::Yes) << QStringList{"OTHER"} << DefaultScheme;
    QTest::newRow("no") << int(win::DialogAnswer::No) << QStringList{"ACTIVE", "OTHER"} << "ACTIVE";
}

// Deleting the active schema leaves no active key: the default schema takes its place.
void tst_HostDialogs::deleteScheme()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, activeAfter);
    AddScheme(QStringLiteral("ACTIVE"), true);
    AddScheme(QStringLiteral("OTHER"), false);
    win::ScriptedDialogs dialogs;
    // The second argument is text expected in the question, here the schema's name in quotes, so
    // the operator is asked about the selected schema.
    dialogs.answerMessage(win::DialogAnswer(answer), QStringLiteral("\"ACTIVE\""));
    TShemaForm form;
    form.tvSchemeList->setCurrentItem(schemeItem(form, QStringLiteral("ACTIVE")));
    form.btnDelScheme->click();
    // Checked ahead of the message's caption: once the reply has been used up, the list of
    // messages has a first entry to look at.
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().first().caption, QStringLiteral("Удаление схемы"));
    QCOMPARE(childTexts(form.tvSchemeList->topLevelItem(0)), left);
    QCOMPARE(GetActiveScheme(), activeAfter);
}

// A stored number is the index in the combo box: 0 is Default and n is Home(n-1), so a stored 2
// selects Home1. Valid values run from 0 to 6.
void tst_HostDialogs::homeEntries_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("defaultHome");
    QTest::addColumn<QStringList>("homes");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("storedAfter");
    const QStringList plain{"Default", "Home0", "Home1", "Home2", "Home3", "Home4", "Home5"};
    QTest::newRow("nothing detected") << 2 << "" << QStringList() << plain << 2 << 2;
    // 9 lies beyond the last index 6, so entry 0 is selected and 0 is also written back in place
    // of the 9.
    QTest::newRow("out of range is reset") << 9 << "" << QStringList() << plain << 0 << 0;
    QTest::newRow("negative is reset") << -1 << "" << QStringList() << plain << 0 << 0;
    // Seven homes meet six numbered entries: a to f fill Home0 to Home5 and g is dropped. The
    // default home's name goes to entry 0 and does not shift the others.
    QTest::newRow("named homes, extra ones not shown")
        << 1 << "client" << QStringList{"a", "b", "c", "d", "e", "f", "g"}
        << QStringList{"Default [client]", "Home0 [a]", "Home1 [b]", "Home2 [c]", "Home3 [d]", "Home4 [e]", "Home5 [f]"} << 1 << 1;
}

void tst_HostDialogs::homeEntries()
{
    QFETCH(int, stored);
    QFETCH(QString, defaultHome);
    QFETCH(QStringList, homes);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(int, storedAfter);
    SetHome(stored);
    // Must be set before the form is constructed, since the entries are compared straight after
    // that. It captures by reference, which is good for this call alone.
    TfmHomeTuning::DetectHomes = [&] { return TOracleHomes{defaultHome, homes}; };
    TfmHomeTuning form;
    QStringList shown;
    for (int i = 0; i < form.cbHome->count(); ++i)
        shown.append(form.cbHome->itemText(i));
    QCOMPARE(shown, entries);
    QCOMPARE(form.cbHome->currentIndex(), selected);
    QCOMPARE(form.stActiveHome->text(), entries.at(selected));
    // Building the form is enough to correct a bad stored value; no button has been pressed up to
    // here.
    QCOMPARE(GetHome(), storedAfter);
    // The form opens on the stored home, so there is nothing to activate yet.
    QVERIFY(!form.btnActivate->isEnabled());
    QCOMPARE(form.labActiveHome->text(), QStringLiteral("Активный \"Oracle Home\""));
}

void tst_HostDialogs::homeActivate()
{
    SetHome(3);
    win::ScriptedDialogs dialogs;
    // Both flags start at the opposite of the expected value, so the test also fails if the
    // callback never runs.
    bool enabledOnSame = true;
    bool enabledOnOther = false;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TfmHomeTuning *>(dialog);
        form->cbHome->setCurrentIndex(5);
        enabledOnOther = form->btnActivate->isEnabled();
        form->cbHome->setCurrentIndex(3);
        enabledOnSame = form->btnActivate->isEnabled();
        // Going back to 3, the active home, disabled the button, and click() does nothing on a
        // disabled button. Home 5 must be chosen again first.
        form->cbHome->setCurrentIndex(5);
        form->btnActivate->click();
        return form->result();
    });
    QCOMPARE(ShowHomeDialog(), 5);
    QVERIFY(enabledOnOther);
    QVERIFY(!enabledOnSame);
    QCOMPARE(dialogs.remaining(), 0);
}

// The notice belongs to a changed button size that is confirmed: false to small gives 1, small to
// small gives 0, and a cancel gives 0 whatever was chosen.
void tst_HostDialogs::settings_data()
{
    QTest::addColumn<bool>("miniBefore");
    QTest::addColumn<bool>("chooseSmall");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("notices");
    QTest::addColumn<bool>("miniAfter");
    QTest::newRow("ok, size changed") << false << true << true << 1 << true;
    QTest::newRow("ok, size kept") << true << true << true << 0 << true;
    QTest::newRow("cancel writes nothing") << false << true << false << 0 << false;
}

// The stored values are set opposite to what the callback chooses: on top goes from false to true,
// the logo from true to false. After OK both must have flipped and after a cancel neither, hence
// the comparisons with ok and !ok.
void tst_HostDialogs::settings()
{
    QFETCH(bool, miniBefore);
    QFETCH(bool, chooseSmall);
    QFETCH(bool, ok);
    QFETCH(int, notices);
    QFETCH(bool, miniAfter);
    SetMiniTB(miniBefore);
    SetFormTop(false);
    SetViewLogo(true);
    win::ScriptedDialogs dialogs;
    bool shownViewLogo = false;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *form = qobject_cast<TfmConfigPultron *>(dialog);
        // Read before anything is changed, to show that the dialog opened with the stored value.
        shownViewLogo = form->chViewLogo->isChecked();
        (chooseSmall ? form->rbSmall : form->rbLarge)->setChecked(true);
        form->chFormTop->setChecked(true);
        form->chViewLogo->setChecked(false);
        ok ? form->accept() : form->reject();
        return form->result();
    });
    // Queued behind the dialog's callback, and only as often as the row expects, so a notice too
    // few shows up in the remaining count.
    for (int i = 0; i < notices; ++i)
        dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Настройки вступят в силу после перезагрузки приложения"));
    QCOMPARE(ShowHostSettings(nullptr), ok);
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(shownViewLogo);
    if (notices > 0)
        QCOMPARE(dialogs.messages().first().caption, QStringLiteral("Параметр \"Размер кнопок\""));
    QCOMPARE(IsMiniTB(), miniAfter);
    QCOMPARE(IsFormTop(), ok);
    QCOMPARE(IsViewLogo(), !ok);
}

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included below
// the class; without it the program does not link.
QTEST_MAIN(tst_HostDialogs)
#include "tst_HostDialogs.moc"

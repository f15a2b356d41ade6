// The host's binding of the shared forms library: loaded from the program folder at
// start, its input query used when it has one, the plain input query otherwise.

#include "systemfolders.h"
#include "testing/scripteddialogs.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

// Runs the host's input query with and without a forms library. The tests point the program folder
// at a directory, script the dialogs that will appear, call GridDialogsLoad and then InputQueryEx,
// and finish by requiring that no scripted answer is left over. The program folder and the loaded
// library are process-wide state: the folder must be set before the load, and cleanup puts both
// back.
class tst_PultronFunctions : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void inputQuery_data();
    void inputQuery();
    void emptyNameBeforeLogin_data();
    void emptyNameBeforeLogin();
};

// Qt Test calls this after each data row, even a failed one, so a library loaded for one row
// cannot answer the query of the next.
void tst_PultronFunctions::cleanup()
{
    GridDialogsUnload();
    win::setProgramFolder(QString());
}

void tst_PultronFunctions::inputQuery_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("loadMessage");
    QTest::addColumn<QString>("lookupMessage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<QString>("answer");
    const QString missing = QStringLiteral("Kiv: uPultronFunctions.GridDialogsLoad: GridDialogs.dll library is not found");
    const QString noProc = QStringLiteral("\"GridDialogs.dll@zavInputQuery\" procedure is not found");
    // The expected answer joins the caption, the old value and the limit, which shows that all
    // three reach the library.
    QTest::newRow("library's query") << FAKE_DIALOGS_DIR << "" << "" << "" << 5 << "Схема:old:5";
    QTest::newRow("no query: cut to MaxLen") << NO_DIALOGS_DIR << "" << noProc << "12345678" << 5 << "12345";
    QTest::newRow("no query: MaxLen -1 keeps all") << NO_DIALOGS_DIR << "" << noProc << "12345678" << -1 << "12345678";
    // With no library the load itself reports the fault, and the query must not add a second
    // message about the procedure.
    QTest::newRow("no library") << "" << missing << "" << "abcdefgh" << 5 << "abcde";
}

void tst_PultronFunctions::inputQuery()
{
    QFETCH(QString, folder);
    QFETCH(QString, loadMessage);
    QFETCH(QString, lookupMessage);
    QFETCH(QString, typed);
    QFETCH(int, maxLen);
    QFETCH(QString, answer);
    QTemporaryDir empty;
    win::setProgramFolder(folder.isEmpty() ? empty.path() : folder);
    // Scripted before the load, because GridDialogsLoad already shows a message when the library
    // is missing.
    win::ScriptedDialogs dialogs;
    if (!loadMessage.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, loadMessage);
    if (!lookupMessage.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, lookupMessage);
    if (!typed.isEmpty())
        dialogs.answerInput(typed);

    GridDialogsLoad();
    // Loaded means only that the library was found: the rows whose library lacks the procedure
    // expect true as well.
    QCOMPARE(IsGridDialogsLoaded(), !folder.isEmpty());
    QString value = QStringLiteral("old");
    QVERIFY(InputQueryEx(QStringLiteral("Схема"), QStringLiteral("Имя"), QStringLiteral("OK"), QStringLiteral("Отмена"), value, maxLen));
    QCOMPARE(value, answer);
    QCOMPARE(dialogs.remaining(), 0);
    if (!dialogs.messages().isEmpty())
        QCOMPARE(dialogs.messages().first().caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void tst_PultronFunctions::emptyNameBeforeLogin_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Russian") << "25" << QStringLiteral("Название параметров не должно быть пустым");
    QTest::newRow("English") << "9" << QStringLiteral("The parameter name must not be empty");
}

// The program folder's forms library asked for a name before any login (the schemes
// dialog of "/scheme"): an empty name is refused in the language the host started in.
void tst_PultronFunctions::emptyNameBeforeLogin()
{
    QFETCH(QString, language);
    QFETCH(QString, refusal);
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    QString name;
    QCOMPARE(SelectLanguage(QStringLiteral("-1"), language, name), language);
    GridDialogsLoad();
    QVERIFY(IsGridDialogsLoaded());
    win::ScriptedDialogs dialogs;
    // A single space counts as an empty name. OK is refused and leaves the dialog open, so Cancel
    // has to close it, and InputQueryEx then returns false.
    dialogs.runDialog([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral(" "));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        return dialog->result();
    });
    // The refusal appears while the dialog above is still running, raised by the click on btnOk.
    dialogs.answerMessage(win::DialogAnswer::Ok, refusal);
    QString value;
    QVERIFY(!InputQueryEx(QStringLiteral("Схема"), QStringLiteral("Имя"), QStringLiteral("OK"), QStringLiteral("Отмена"), value, 0));
    QCOMPARE(dialogs.remaining(), 0);
}

QTEST_MAIN(tst_PultronFunctions)
#include "tst_PultronFunctions.moc"

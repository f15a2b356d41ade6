// The developers' phrase collection: Ctrl+Shift+F12 on a form of a translator's
// workstation (Settings.ini names the phrase schema) puts the form's Russian phrases
// into the schema's DPR, DFM and LANG_PHRASE, once each; elsewhere it does nothing.

#include "operatorserver.h"

#include "uComBaseForm.h"
#include "uPhraseCollector.h"
#include "uTranslationModule.h"

#include "inifile.h"
#include "scripteddialogs.h"

#include <QtGui/QAction>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>
#include <QtTest/QTest>

namespace {

// Four distinct Russian phrases on five places: the title, a label and its tooltip with the same
// word, a grid header and a PhraseList entry. "Latin only" and the header "ID" hold no Cyrillic,
// so they must stay out of the collection.
class TPhraseTestForm : public TComBaseForm
{
    Q_OBJECT
public:
    TPhraseTestForm()
    {
        setObjectName(QStringLiteral("PhraseTestForm"));
        setWindowTitle(QStringLiteral("Проверка фраз"));
        auto *layout = new QVBoxLayout(this);
        // The label's text is padded and its tooltip repeats the word bare. Both must end as one
        // phrase, "Фамилия", so the collector has to trim the text and drop the duplicate.
        auto *label = new QLabel(QStringLiteral("  Фамилия  "), this);
        label->setToolTip(QStringLiteral("Фамилия"));
        layout->addWidget(label);
        layout->addWidget(new QLabel(QStringLiteral("Latin only"), this));
        auto *grid = new QTableView(this);
        auto *model = new QStandardItemModel(0, 2, grid);
        model->setHorizontalHeaderLabels({QStringLiteral("Должность"), QStringLiteral("ID")});
        grid->setModel(model);
        layout->addWidget(grid);
        // Stands for a phrase that no widget of the form carries; the collector can find it only
        // through this list.
        PhraseList << QStringLiteral("Добавлено в коде");
    }
};

} // namespace

class tst_PhraseCollector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void collect();
    void saveOnce_data() { kivtest::addEngineRows(); }
    void saveOnce();
    void idleOrRefused_data();
    void idleOrRefused();

private:
    void setPhraseSchema(const QString &schema);

    // One program folder for the run: the workstation's Settings.ini is opened once.
    TemporaryProgramFolder m_folder;
};

// Overwrites the key in the run's shared folder, so the value outlives the test that wrote it. A
// test that depends on the setting must write it itself, even when it wants it empty.
void tst_PhraseCollector::setPhraseSchema(const QString &schema)
{
    rtl::IniFile(QDir(win::programFolder()).filePath(QStringLiteral("Settings.ini")))
        .writeString(QStringLiteral("COM_SETTINGS"), QStringLiteral("PhraseSchema"), schema);
}

void tst_PhraseCollector::collect()
{
    // Calls the collector directly and writes nothing to the schema's tables, so one engine is
    // enough and the phrase schema is not set.
    OperatorServer env(kivtest::engines().constFirst(), {});
    KIV_REQUIRE_SERVER(env.server);
    CreateComLanguages(env.server.schema(), env.session.get());
    {
        TPhraseTestForm form;
        // The comparison is sensitive to order: the list is sorted by text, not by where the
        // phrases stand on the form. The PhraseList entry, added last, comes first here, and the
        // title comes third.
        const QStringList expected{QStringLiteral("Добавлено в коде"), QStringLiteral("Должность"),
                                   QStringLiteral("Проверка фраз"), QStringLiteral("Фамилия")};
        QCOMPARE(CollectFormPhrases(&form, form.PhraseList), expected);
    }
    ReleaseTranslationModule();
}

void tst_PhraseCollector::saveOnce()
{
    QFETCH(QString, engine);
    OperatorServer env(engine, {});
    KIV_REQUIRE_SERVER(env.server);
    CreateComLanguages(env.server.schema(), env.session.get());
    setPhraseSchema(env.server.schema());
    // One confirmation is scripted for each of the two triggers below; remaining() being 0
    // afterwards shows that both were asked for, so the second run also reached its end.
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Слова скопированы"))
        .answerMessage(win::DialogAnswer::Ok, QStringLiteral("Слова скопированы"));
    {
        // The block destroys the form before the translation module is released.
        TPhraseTestForm form;
        form.acTraceOptsExist->trigger();
        form.acTraceOptsExist->trigger(); // a second time adds nothing
    }
    ReleaseTranslationModule();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(env.value(QStringLiteral("SELECT NAME FROM &schema.DPR")).toString(), QStringLiteral("tst_phrasecollector.dpr"));
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.DFM WHERE NAME = 'TPhraseTestForm' AND IS_TRANSLIT = 1"))
                 .toInt(),
             1);
    // Four is the length of the list expected in collect(); a second trigger that inserted its
    // phrases again would make it eight. The DFM key is cast because LANG_PHRASE is compared with
    // it as text.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LANG_PHRASE p JOIN &schema.DFM f"
                                      " ON p.ID_DFM = CAST(f.ID_DFM AS VARCHAR(20))")).toInt(),
             4);
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LANG_PHRASE WHERE PHRASE_TEXT = 'Фамилия'")).toInt(), 1);
}

// Without the setting the command is idle; an operator working in English is told to
// start the Russian version.
void tst_PhraseCollector::idleOrRefused_data()
{
    // Each row leaves one obstacle: the first works in Russian without a schema, the second has
    // the schema but works in English. An empty message means that no dialog is scripted.
    QTest::addColumn<bool>("setting");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("no setting") << false << RussianLanguage << QString();
    QTest::newRow("English") << true << 9 << QStringLiteral("Запустите русскую версию!");
}

void tst_PhraseCollector::idleOrRefused()
{
    QFETCH(bool, setting);
    QFETCH(int, language);
    QFETCH(QString, message);
    OperatorServer env(kivtest::engines().constFirst(), {.language = language});
    KIV_REQUIRE_SERVER(env.server);
    CreateComLanguages(env.server.schema(), env.session.get());
    // The empty value is written, not skipped: saveOnce ran earlier in the same folder and left
    // its schema's name in Settings.ini.
    setPhraseSchema(setting ? env.server.schema() : QString());
    win::ScriptedDialogs dialogs;
    if (!message.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, message);
    {
        TPhraseTestForm form;
        form.acTraceOptsExist->trigger();
    }
    ReleaseTranslationModule();
    QCOMPARE(dialogs.remaining(), 0);
    // Checked for both rows, so the refusal in English must also leave the table empty, not just
    // show its message.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM &schema.LANG_PHRASE")).toInt(), 0);
}

QTEST_MAIN(tst_PhraseCollector)
#include "tst_phrasecollector.moc"

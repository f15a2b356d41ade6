#include "support/formfixture.h"

#include "uBaseForm.h"
#include "uOraQuery.h"

#include "field.h"
#include "uZavComFunctions.h"
#include "uZavSourcesComponent.h"

#include "systemfolders.h"
#include "uErrorLog.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// A service form with a chosen number of access setters; records what they were given.
class AccessForm : public TBaseForm
{
public:
    AccessForm(const QString &schema, db::Session *session, const QString &mode, int setters)
        : TBaseForm(nullptr, schema, session, mode), m_setters(setters)
    {
        button = new QPushButton(QStringLiteral("Vyhod"), this);
        button->setObjectName(QStringLiteral("btnExit"));
    }
    QList<bool> calls;
    QPushButton *button = nullptr;
    std::function<void()> onShow;

protected:
    void InitAccessList() override
    {
        for (int i = 0; i < m_setters; ++i)
            FuncAccessList()->Add([this](bool enabled) { calls << enabled; });
    }
    void FormShow() override
    {
        TBaseForm::FormShow();
        if (onShow)
            onShow();
    }

private:
    int m_setters;
};

// A form with the date edits and plain edits of a designer's form.
class EditsForm : public TBaseForm
{
public:
    EditsForm(const QString &schema, db::Session *session) : TBaseForm(nullptr, schema, session)
    {
        for (const char *format : {"dd.MM.yyyy", "HH:mm", "dd.MM.yyyy HH:mm"}) {
            auto *edit = new QDateTimeEdit(this);
            edit->setDisplayFormat(QString::fromLatin1(format));
            dates << edit;
        }
        readOnly = new QLineEdit(this);
        readOnly->setReadOnly(true);
        writable = new QLineEdit(this);
    }
    QList<QDateTimeEdit *> dates;
    QLineEdit *readOnly = nullptr;
    QLineEdit *writable = nullptr;
};

} // namespace

class tst_BaseForm : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture = std::make_unique<FormFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void accessMode_data();
    void accessMode();
    void schemaOfTheForm_data();
    void schemaOfTheForm();
    void fieldTags_data();
    void fieldTags();
    void translatedOnFirstShowOnly();
    void closeRefused();
    void exceptionWhileHandlingAnEvent_data();
    void exceptionWhileHandlingAnEvent();
    void queriesNeverDeleteOnTheirOwn();
    void findWithoutGridWarns();
    void defaultTextSource();
    void dateEditsShowTheLocaleFormats();
    void readOnlyEditBeeps();

private:
    std::unique_ptr<FormFixture> m_fixture;
};

void tst_BaseForm::accessMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("setters");
    QTest::addColumn<bool>("wrongFirst");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QList<bool>>("calls");
    QTest::newRow("empty mode") << "" << 3 << false << false << QList<bool>{};
    QTest::newRow("no setters") << "1" << 0 << false << false << QList<bool>{};
    QTest::newRow("applied") << "1101" << 3 << false << false << QList<bool>{true, false, true};
    QTest::newRow("wrong first character") << "0110" << 3 << true << false << QList<bool>{};
    QTest::newRow("too short") << "110" << 3 << false << true << QList<bool>{};
    QTest::newRow("too long") << "11011" << 3 << false << true << QList<bool>{};
}

void tst_BaseForm::accessMode()
{
    QFETCH(QString, mode);
    QFETCH(int, setters);
    QFETCH(bool, wrongFirst);
    QFETCH(bool, fails);
    QFETCH(QList<bool>, calls);
    if (wrongFirst)
        m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Неверный режим доступа: FMode = \"0110\""));
    try {
        std::unique_ptr<AccessForm> form(
            CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), mode, setters));
        QVERIFY(!fails);
        QCOMPARE(form->calls, calls);
        QVERIFY(form->CanClose);
    } catch (const Exception &e) {
        QVERIFY2(fails, qPrintable(e.message()));
        QCOMPARE(e.message(), QStringLiteral("Некорректный список прав доступа\r\nВыполните процедуру перерегистрации сервиса"));
    }
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
}

void tst_BaseForm::schemaOfTheForm_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("sessionSchema");
    QTest::newRow("trimmed") << "  KIVT  " << false;
    QTest::newRow("empty: the session's schema") << "" << true;
}

void tst_BaseForm::schemaOfTheForm()
{
    QFETCH(QString, given);
    QFETCH(bool, sessionSchema);
    db::Session &session = m_fixture->session();
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(given, &session, QString(), 0));
    const QString expected = sessionSchema ? session.schema() : QStringLiteral("KIVT");
    QCOMPARE(form->FormShema(), expected);
    QVERIFY(form->IsBound());
    QCOMPARE(form->OraQuery1->session(), &session);

    form->SetShema(QString());
    QCOMPARE(form->FormShema(), session.schema());
}

void tst_BaseForm::fieldTags_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("presetTag");
    QTest::addColumn<int>("nameTag");

    QTest::newRow("visible with label") << "Название" << true << 0 << 255;
    QTest::newRow("empty label") << "  " << true << 0 << 0;
    QTest::newRow("hidden, cyrillic label") << "Название" << false << 0 << 255;
    QTest::newRow("hidden, latin label") << "Name" << false << 0 << 0;
    QTest::newRow("tag kept") << "Название" << true << 7 << 7;
}

void tst_BaseForm::fieldTags()
{
    QFETCH(QString, label);
    QFETCH(bool, visible);
    QFETCH(int, presetTag);
    QFETCH(int, nameTag);
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM (ID, NAME) VALUES (1, 'A')"));
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &session, QString(), 0));
    auto *query = new TOraQuery(form.get(), QStringLiteral("qItems"));
    query->setSession(&session);
    query->setSql(QStringLiteral("SELECT ID, NAME FROM KIVT.T_ITEM"));
    query->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    query->open();
    db::Field *name = query->fieldByName(QStringLiteral("NAME"));
    name->setDisplayLabel(label);
    name->setVisible(visible);
    name->setTag(quint16(presetTag));

    form->SetFieldTags(query);
    QCOMPARE(int(name->tag()), nameTag);
    QCOMPARE(int(query->fieldByName(QStringLiteral("ID"))->tag()), 255);
    QCOMPARE(int(query->fieldByName(QStringLiteral("RCHECK"))->tag()), 252);
}

void tst_BaseForm::translatedOnFirstShowOnly()
{
    m_fixture.reset();
    m_fixture = std::make_unique<FormFixture>(9);
    FakeLanguage::instance().latin.insert(QStringLiteral("Vyhod"), QStringLiteral("Exit"));
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), QString(), 0));
    QCOMPARE(form->button->text(), QStringLiteral("Vyhod"));
    form->show();
    QCOMPARE(form->button->text(), QStringLiteral("Exit"));
    QVERIFY(form->IsTranslated());

    form->hide();
    form->button->setText(QStringLiteral("Vyhod"));
    form->ExcludeFromTranslation(form->button); // too late: no effect, no failure
    form->show();
    QCOMPARE(form->button->text(), QStringLiteral("Vyhod"));
    QCOMPARE(FakeLanguage::instance().askedLatin.count(QStringLiteral("Vyhod")), 1);
}

void tst_BaseForm::closeRefused()
{
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), QString(), 0));
    form->show();
    form->CanClose = false;
    form->CloseRefusal = QStringLiteral("Идет загрузка данных");
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("Идет загрузка данных"));
    form->close();
    QVERIFY(form->isVisible());
    QVERIFY(!form->SavingDone());
    QCOMPARE(m_fixture->dialogs->messages().last().caption, QStringLiteral("Закрытие окна"));

    form->CanClose = true;
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(form->SavingDone());
}

void tst_BaseForm::exceptionWhileHandlingAnEvent_data()
{
    QTest::addColumn<bool>("logWritable");
    QTest::newRow("log written") << true;
    // A program folder that cannot take "Kiverror.log" (here a plain file): the operator
    // still gets the message and the program goes on.
    QTest::newRow("log not writable") << false;
}

void tst_BaseForm::exceptionWhileHandlingAnEvent()
{
    QFETCH(bool, logWritable);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString programFolder = logWritable ? folder.path() : folder.filePath(QStringLiteral("plain-file"));
    if (!logWritable) {
        QFile blocker(programFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    win::setProgramFolder(programFolder);
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    const auto restore = qScopeGuard([] {
        win::setProgramFolder(QString());
        qunsetenv("XDG_DATA_HOME");
    });
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), QString(), 0));
    form->onShow = [] { throw EMyException(QStringLiteral("uTest.Show: broken")); };
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok, QStringLiteral("TBaseForm catch exception\ruTest.Show: broken"));
    form->show();
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    const QString log = QDir(logWritable ? programFolder : errorLogFallbackFolder()).filePath(QStringLiteral("Kiverror.log"));
    QFile file(log);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(log));
    QVERIFY(file.readAll().contains("uTest.Show: broken"));
}

void tst_BaseForm::queriesNeverDeleteOnTheirOwn()
{
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("CREATE TABLE KIVT.T_DEL (ID INTEGER)"));
    session.execute(QStringLiteral("INSERT INTO KIVT.T_DEL (ID) VALUES (1)"));
    struct QueryForm : AccessForm
    {
        QueryForm(const QString &schema, db::Session *session) : AccessForm(schema, session, QString(), 0)
        {
            query = new TOraQuery(this, QStringLiteral("qDel"));
            query->setSql(QStringLiteral("SELECT ID FROM &shema.T_DEL"));
            query->setSqlDelete(QStringLiteral("DELETE FROM &shema.T_DEL WHERE ID = :OLD_ID"));
        }
        TOraQuery *query;
    };
    std::unique_ptr<QueryForm> form(CreateForm<QueryForm>(m_fixture->schema(), &session));
    QCOMPARE(form->query->session(), &session);
    form->query->open();
    form->query->deleteRecord();
    QCOMPARE(form->query->recordCount(), 1);
    QCOMPARE(session.singleValue(QStringLiteral("SELECT COUNT(*) FROM KIVT.T_DEL")).toInt(), 1);
}

void tst_BaseForm::findWithoutGridWarns()
{
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), QString(), 0));
    form->SetActiveControl(form->button);
    m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok);
    form->Find();
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    const QString text = m_fixture->dialogs->messages().last().text;
    QVERIFY2(text == QStringLiteral("Выберите таблицу") || text == QStringLiteral("Select the table"), qPrintable(text));
}

void tst_BaseForm::defaultTextSource()
{
    m_fixture.reset();
    m_fixture = std::make_unique<FormFixture>(9);
    FakeLanguage::instance().russian.insert(QStringLiteral("Поиск"), QStringLiteral("Search"));
    std::unique_ptr<AccessForm> form(CreateForm<AccessForm>(m_fixture->schema(), &m_fixture->session(), QString(), 0));
    TZavSources *sources = form->ZavSourcesReference->ZavSources();
    QVERIFY(sources);
    QCOMPARE(sources->GetSource(136), QStringLiteral("Search"));
    QCOMPARE(sources->GetSource(98), QStringLiteral("16711680"));
    // 120 is not filled.
    QVERIFY(sources->GetLocalId(120) < 0);
    QCOMPARE(sources->GetSource(145), QStringLiteral("?Квартал"));
}

// Date and time edits show the locale's formats of what they were designed to show.
void tst_BaseForm::dateEditsShowTheLocaleFormats()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    std::unique_ptr<EditsForm> form(CreateForm<EditsForm>(m_fixture->schema(), &m_fixture->session()));
    QCOMPARE(form->dates.at(0)->displayFormat(), QStringLiteral("M/d/yy"));
    QCOMPARE(form->dates.at(1)->displayFormat(), QStringLiteral("h:mm:ss AP"));
    QCOMPARE(form->dates.at(2)->displayFormat(), QStringLiteral("M/d/yy h:mm:ss AP"));
}

// A character typed into an enabled read-only edit beeps; a writable edit takes it silently.
void tst_BaseForm::readOnlyEditBeeps()
{
    int beeps = 0;
    SetMessageBeepHandler([&beeps] { ++beeps; });
    const auto restore = qScopeGuard([] { SetMessageBeepHandler({}); });
    std::unique_ptr<EditsForm> form(CreateForm<EditsForm>(m_fixture->schema(), &m_fixture->session()));
    QTest::keyClick(form->writable, 'a');
    QCOMPARE(beeps, 0);
    QTest::keyClick(form->readOnly, 'a');
    QTest::keyClick(form->readOnly, Qt::Key_Left); // moving the caret is no typing
    QCOMPARE(beeps, 1);
    QCOMPARE(form->readOnly->text(), QString());
}

QTEST_MAIN(tst_BaseForm)
#include "tst_baseform.moc"

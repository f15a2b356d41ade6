/*
 * Checks a main form derived from TKivMainBaseForm in its two uses: opened through the host, which
 * supplies the connection, and opened as a picker on a session handed in by the caller. The tests
 * change geometry, sort order or grid columns, close the form, then read the ini file or open a
 * second form to see what came back. They also pin down who frees the form, since the hosted one
 * deletes itself after closing and the picker does not. init() builds the folder, fixture and host
 * for a test, and cleanup() takes them down after pending deletions have run.
 */
#include "support/formfixture.h"
#include "support/programfolder.h"
#include "support/testhost.h"

#include "uComFormGFG.h"
#include "uKivLoadSavesIni.h"
#include "uKivMainBaseForm.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include "datasource.h"

#include "inifile.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtTest/QTest>

namespace {

const char16_t ServiceId[] = u"{6B1C9C1E-0000-4000-8000-0000000000F2}";

// The main form of a service with one sortable query.
class AccessMain : public TKivMainBaseForm
{
    Q_OBJECT
public:
    // Passes neither schema nor session, so the form has to get both from the connection that
    // init() gives to the test host.
    AccessMain(TICallback *callback)
        : TKivMainBaseForm(QString(), nullptr, ServiceId, callback)
    {
        createQuery();
    }
    void createQuery()
    {
        qItems = new TOraQuery(this, QStringLiteral("qItems"));
        // The sort clause is made of two macros and starts as ORDER BY ID. A changed order lives
        // in FIELD alone, which is the text that gets saved.
        qItems->setSql(QStringList{QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM"),
                                   QStringLiteral("&ORDER &FIELD")});
        qItems->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
        qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    }
    // The module's own picker export makes the form on the caller's session and schema.
    AccessMain(const QString &schema, db::Session *session)
        : TKivMainBaseForm(nullptr, schema, session)
    {
        createQuery();
    }
    TOraQuery *qItems = nullptr;

protected:
    // Runs during creation: the picker test finds the query open before show() is called.
    void InitForm() override { qItems->open(); }
};

// A main form whose list is a plain data grid with the columns made from the fields.
class PlainGridMain : public TKivMainBaseForm
{
    Q_OBJECT
public:
    PlainGridMain(const QString &schema, db::Session *session)
        : TKivMainBaseForm(nullptr, schema, session)
    {
        qItems = new TOraQuery(this, QStringLiteral("qItems"));
        qItems->setSql(QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM"));
        source = new db::DataSource(qItems);
        grid = new TPlusDBGridCustom(this);
        grid->setObjectName(QStringLiteral("grdItems"));
        grid->setDataSource(source);
    }
    ~PlainGridMain() override
    {
        // The grid is a child that outlives this body, so it must let go of the source before the
        // source is deleted.
        grid->setDataSource(nullptr);
        delete source;
    }
    QStringList columnOrder() const
    {
        QStringList names;
        for (int i = 0; i < grid->ColumnsCount(); ++i)
            names << grid->Columns(i)->FieldName();
        return names;
    }
    TOraQuery *qItems = nullptr;
    db::DataSource *source = nullptr;
    TPlusDBGridCustom *grid = nullptr;

protected:
    void InitForm() override { qItems->open(); }
};

void deletePostedForms()
{
    // The tests run no event loop, so a form that asked for deferred deletion would stay alive
    // without this explicit delivery.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_KivMainBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void escClosesAndSavesLayout();
    void layoutPerUserAndClass_data();
    void layoutPerUserAndClass();
    void savedOrderKeptPerSchema();
    void pickerWithoutTheHost();
    void plainGridKeptPerDataSet_data();
    void plainGridKeptPerDataSet();

private:
    QString section() const { return m_fixture->session().userName() + QStringLiteral(".AccessMain"); }

    std::unique_ptr<TemporaryProgramFolder> m_dir;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TestHost> m_host;
};

void tst_KivMainBaseForm::init()
{
    m_dir = std::make_unique<TemporaryProgramFolder>();
    FinalizeHostHandshake();
    m_fixture = std::make_unique<FormFixture>();
    ReleaseTranslationModule();
    m_host = std::make_unique<TestHost>();
    // The host is given the fixture's schema and session, so the fixture has to exist first.
    m_host->setConnection(m_fixture->schema(), &m_fixture->session());
    m_fixture->session().execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (1, 'a')"));
}

void tst_KivMainBaseForm::cleanup()
{
    // Forms waiting for deletion must go while the host and session they use still exist.
    deletePostedForms();
    m_host.reset();
    m_fixture.reset();
    FinalizeHostHandshake();
    m_dir.reset();
}

void tst_KivMainBaseForm::escClosesAndSavesLayout()
{
    // QPointer turns null when the form is destroyed, which makes the form's own deletion
    // observable.
    QPointer<AccessMain> form(CreateForm<AccessMain>(nullptr));
    form->show();
    form->move(30, 40);
    form->resize(500, 300);
    QCOMPARE(form->actEventKeyDownEsc->shortcut(), QKeySequence(Qt::Key_Escape));
    // Closing hides the form at once, but the object goes away when the deferred deletion is
    // delivered below.
    form->actEventKeyDownEsc->trigger();
    QVERIFY(!form->isVisible());
    deletePostedForms();
    QVERIFY(!form);

    const rtl::IniFile ini(UserSavesFileName());
    QCOMPARE(ini.readString(section(), QStringLiteral("FORMLEFT"), {}), QStringLiteral("30"));
    QCOMPARE(ini.readString(section(), QStringLiteral("FORMWIDTH"), {}), QStringLiteral("500"));
    QCOMPARE(ini.readString(section(), QStringLiteral("FORMALIGN"), {}), QStringLiteral("0"));

    QPointer<AccessMain> again(CreateForm<AccessMain>(nullptr));
    again->show();
    QCOMPARE(QRect(again->pos(), again->size()), QRect(30, 40, 500, 300));
    // This form was not closed, so nothing has scheduled its deletion and the test frees it.
    delete again.data();
}

void tst_KivMainBaseForm::layoutPerUserAndClass_data()
{
    QTest::addColumn<QString>("storedSection");
    QTest::addColumn<bool>("applied");
    QTest::newRow("own user and class") << QString() << true;
    QTest::newRow("another user") << QStringLiteral("SOMEONE.AccessMain") << false;
    // The star is replaced by the user's name in the test, because data functions run before
    // init() and have no session to ask.
    QTest::newRow("another class") << QStringLiteral("*.TOtherForm") << false;
}

void tst_KivMainBaseForm::layoutPerUserAndClass()
{
    QFETCH(QString, storedSection);
    QFETCH(bool, applied);
    QString s = storedSection.isEmpty() ? section() : storedSection;
    s.replace(QStringLiteral("*"), m_fixture->session().userName());
    WriteFormLeft(s, 11);
    WriteFormTop(s, 12);
    WriteFormWidth(s, 333);
    WriteFormHeight(s, 222);
    std::unique_ptr<AccessMain> form(CreateForm<AccessMain>(nullptr));
    QCOMPARE(form->GetLayoutSection(), section());
    // Moved before show(): saved geometry is applied on showing and replaces these values, but
    // only if it was stored under the form's own section.
    form->move(50, 60);
    form->resize(400, 250);
    form->show();
    QCOMPARE(QRect(form->pos(), form->size()), applied ? QRect(11, 12, 333, 222) : QRect(50, 60, 400, 250));
}

void tst_KivMainBaseForm::savedOrderKeptPerSchema()
{
    QString key;
    {
        std::unique_ptr<AccessMain> form(CreateForm<AccessMain>(nullptr));
        // The key is taken while the form and its query still exist, as it is needed after both
        // are gone.
        key = form->GetQueryKey(form->qItems);
        form->show();
        form->qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("NAME DESC"));
        // Closing is what stores the order. The unique_ptr then deletes the form, and destroying a
        // QObject also discards a deletion still queued for it.
        form->close();
    }
    deletePostedForms();
    QString value;
    QVERIFY(ReadSavedOrder(m_fixture->schema(), key, value));
    QCOMPARE(value, QStringLiteral("NAME DESC"));
    // The operator's order and the default order are kept apart: saving the one must not create
    // the other.
    QVERIFY(!ReadDefaultOrder(m_fixture->schema(), key, value));
    // The same key under another schema finds nothing.
    QVERIFY(!ReadSavedOrder(QStringLiteral("OTHER"), key, value));
}

void tst_KivMainBaseForm::pickerWithoutTheHost()
{
    db::Session &session = m_fixture->session();
    QPointer<AccessMain> form(CreateForm<AccessMain>(m_fixture->schema(), &session));
    // With schema and session given, the form must not ask the host for a connection.
    QCOMPARE(m_host->requests, 0);
    QVERIFY(form->qItems->isActive());
    QCOMPARE(form->qItems->recordCount(), 1);
    form->show();
    form->move(70, 80);
    // Gives the session a change to settle, so the later check shows that closing the form leaves
    // no open transaction. It does not tell a commit from a rollback.
    session.execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (2, 'b')"));
    form->actEventKeyDownEsc->trigger();
    QVERIFY(!form->isVisible());
    QVERIFY(!session.hasPendingChanges());
    deletePostedForms();
    // The creator reads the chosen record after the close, then frees the form.
    QVERIFY(form);
    QVERIFY(form->qItems->isActive());
    delete form.data();
    const rtl::IniFile ini(UserSavesFileName());
    QCOMPARE(ini.readString(section(), QStringLiteral("FORMLEFT"), {}), QStringLiteral("70"));
}

void tst_KivMainBaseForm::plainGridKeptPerDataSet_data()
{
    QTest::addColumn<int>("nameWidth");
    // The designed width is not known in advance, because the grid makes its columns from the
    // fields; -1 tells the test to use the width it measured.
    QTest::addColumn<int>("restoredWidth"); // -1: the width the grid gave it
    QTest::newRow("operator's width") << 77 << 77;
    QTest::newRow("width 10 keeps the designed one") << 10 << -1;
}

void tst_KivMainBaseForm::plainGridKeptPerDataSet()
{
    QFETCH(int, nameWidth);
    QFETCH(int, restoredWidth);
    db::Session &session = m_fixture->session();
    // For a plain grid the section ends with the data set's name, qItems, and not with the grid's
    // name, grdItems.
    const QString dataSetSection = session.userName() + QStringLiteral(".PlainGridMain.qItems");
    int designedWidth = 0;
    {
        std::unique_ptr<PlainGridMain> form(CreateForm<PlainGridMain>(m_fixture->schema(), &session));
        form->show();
        QCOMPARE(form->columnOrder(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
        // Measured before the move, while NAME is still column 1; afterwards it is column 0.
        designedWidth = form->grid->Columns(1)->Width();
        form->grid->moveColumn(1, 0);
        form->grid->Columns(0)->setWidth(nameWidth);
        form->hide();
    }
    const rtl::IniFile ini(UserSavesFileName());
    // Here an order entry holds the field name, not a column number, and the width key ends in the
    // field name too.
    QCOMPARE(ini.readString(dataSetSection, QStringLiteral("ORDER_0"), {}), QStringLiteral("NAME"));
    QCOMPARE(ini.readString(dataSetSection, QStringLiteral("ORDER_1"), {}), QStringLiteral("ID"));
    // A width of 10 is written to the file like any other; it is on restoring that it counts as
    // "not set".
    QCOMPARE(ini.readString(dataSetSection, QStringLiteral("WIDTH_NAME"), {}), QString::number(nameWidth));

    std::unique_ptr<PlainGridMain> again(CreateForm<PlainGridMain>(m_fixture->schema(), &session));
    again->show();
    QCOMPARE(again->columnOrder(), (QStringList{QStringLiteral("NAME"), QStringLiteral("ID")}));
    QCOMPARE(again->grid->Columns(0)->Width(), restoredWidth < 0 ? designedWidth : restoredWidth);
}

QTEST_MAIN(tst_KivMainBaseForm)
#include "tst_kivmainbaseform.moc"

#include "support/formfixture.h"
#include "support/testhost.h"

#include "uComFormGFG.h"
#include "uKivLoadSavesIni.h"
#include "uKivMainBaseForm.h"
#include "uOraQuery.h"

#include "inifile.h"
#include "systemfolders.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QTest>

namespace {

const char16_t ServiceId[] = u"{6B1C9C1E-0000-4000-8000-0000000000F2}";

// The main form of a service with one sortable query.
class AccessMain : public TKivMainBaseForm
{
    Q_OBJECT
public:
    AccessMain(TICallback *callback)
        : TKivMainBaseForm(QString(), nullptr, ServiceId, callback)
    {
        qItems = new TOraQuery(this, QStringLiteral("qItems"));
        qItems->setSql(QStringList{QStringLiteral("SELECT ID, NAME FROM &shema.T_ITEM"),
                                   QStringLiteral("&ORDER &FIELD")});
        qItems->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
        qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("ID"));
    }
    TOraQuery *qItems = nullptr;

protected:
    void InitForm() override { qItems->open(); }
};

void deletePostedForms()
{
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

private:
    QString section() const { return m_fixture->session().userName() + QStringLiteral(".AccessMain"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TestHost> m_host;
};

void tst_KivMainBaseForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    win::setProgramFolder(m_dir->path());
    FinalizeHostHandshake();
    m_fixture = std::make_unique<FormFixture>();
    ReleaseTranslationModule();
    m_host = std::make_unique<TestHost>();
    m_host->setConnection(m_fixture->schema(), &m_fixture->session());
    m_fixture->session().execute(QStringLiteral("CREATE TABLE KIVT.T_ITEM (ID INTEGER, NAME VARCHAR(20))"));
    m_fixture->session().execute(QStringLiteral("INSERT INTO KIVT.T_ITEM VALUES (1, 'a')"));
}

void tst_KivMainBaseForm::cleanup()
{
    deletePostedForms();
    m_host.reset();
    m_fixture.reset();
    FinalizeHostHandshake();
    win::setProgramFolder(QString());
    m_dir.reset();
}

void tst_KivMainBaseForm::escClosesAndSavesLayout()
{
    QPointer<AccessMain> form(CreateForm<AccessMain>(nullptr));
    form->show();
    form->move(30, 40);
    form->resize(500, 300);
    QCOMPARE(form->actEventKeyDownEsc->shortcut(), QKeySequence(Qt::Key_Escape));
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
    delete again.data();
}

void tst_KivMainBaseForm::layoutPerUserAndClass_data()
{
    QTest::addColumn<QString>("storedSection");
    QTest::addColumn<bool>("applied");
    QTest::newRow("own user and class") << QString() << true;
    QTest::newRow("another user") << QStringLiteral("SOMEONE.AccessMain") << false;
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
        key = form->GetQueryKey(form->qItems);
        form->show();
        form->qItems->setMacro(QStringLiteral("FIELD"), QStringLiteral("NAME DESC"));
        form->close();
    }
    deletePostedForms();
    QString value;
    QVERIFY(ReadSavedOrder(m_fixture->schema(), key, value));
    QCOMPARE(value, QStringLiteral("NAME DESC"));
    QVERIFY(!ReadDefaultOrder(m_fixture->schema(), key, value));
    QVERIFY(!ReadSavedOrder(QStringLiteral("OTHER"), key, value));
}

QTEST_MAIN(tst_KivMainBaseForm)
#include "tst_kivmainbaseform.moc"

#include "support/formfixture.h"
#include "support/testhost.h"

#include "uMainBaseForm.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

const char16_t ServiceId[] = u"{6B1C9C1E-0000-4000-8000-000000000001}";

void deletePostedForms()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_MainBaseForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdInsideTheHost();
    void refusedHostCreatesNoForm();
    void referenceCountingNeverFreesTheForm();
    void hostCommandsReachTheForm();
    void closeCommitsAndFreesTheForm();
    void destructionTellsTheHost_data();
    void destructionTellsTheHost();
    void destructionWithoutCallback();
    void createdWithoutTheHost_data();
    void createdWithoutTheHost();
    void directFormCloseCommitsAndStays();

private:
    TMainBaseForm *create(TICallback *callback, const QString &mode = QString())
    {
        return CreateForm<TMainBaseForm>(mode, nullptr, ServiceId, callback);
    }

    std::unique_ptr<FormFixture> m_fixture;
    std::unique_ptr<TestHost> m_host;
};

void tst_MainBaseForm::init()
{
    FinalizeHostHandshake();
    m_fixture = std::make_unique<FormFixture>();
    // The host's main form creates the translation module in a real module; here the
    // first main form does it, so start without one.
    ReleaseTranslationModule();
    m_host = std::make_unique<TestHost>();
    m_host->setConnection(m_fixture->schema(), &m_fixture->session());
}

void tst_MainBaseForm::cleanup()
{
    deletePostedForms();
    m_host.reset();
    m_fixture.reset();
    FinalizeHostHandshake();
}

void tst_MainBaseForm::createdInsideTheHost()
{
    TestCallback callback;
    std::unique_ptr<TMainBaseForm> form(create(&callback));
    QVERIFY(TranslationModuleExists());
    QCOMPARE(form->FormSession(), &m_fixture->session());
    QCOMPARE(form->FormShema(), m_fixture->schema());
    QCOMPARE(form->ServiceGUID(), QString::fromUtf16(ServiceId));
    QVERIFY(form->OwnedByHost());
    QVERIFY(qobject_cast<IDorvalex *>(form.get()));
    QCOMPARE(form->OkBtn->text(), QStringLiteral("Выход"));
}

void tst_MainBaseForm::refusedHostCreatesNoForm()
{
    m_host.reset();
    FinalizeHostHandshake();
    m_host = std::make_unique<TestHost>(QStringLiteral("4.0.0.9"));
    m_host->setConnection(m_fixture->schema(), &m_fixture->session());
    TestCallback callback;
    QVERIFY_THROWS_EXCEPTION(EMyException, create(&callback));
    QVERIFY(callback.commands.isEmpty());
    QVERIFY(!TranslationModuleExists());
}

void tst_MainBaseForm::referenceCountingNeverFreesTheForm()
{
    QPointer<TMainBaseForm> form(create(nullptr));
    IDorvalex *intf = qobject_cast<IDorvalex *>(form.data());
    for (int i = 0; i < 3; ++i)
        intf->AddRef();
    for (int i = 0; i < 3; ++i)
        intf->Release();
    QCOMPARE(intf->Release(), 0);
    deletePostedForms();
    QVERIFY(form);
    delete form.data();
}

void tst_MainBaseForm::hostCommandsReachTheForm()
{
    std::unique_ptr<TMainBaseForm> form(create(nullptr));
    IDorvalex *intf = qobject_cast<IDorvalex *>(form.get());
    intf->SetSession(&m_fixture->session());
    intf->SetShema(u"  KIVT ");
    QCOMPARE(form->FormShema(), QStringLiteral("KIVT"));
    intf->CloseService();
    QVERIFY(form);
    QCOMPARE(form->FormSession(), &m_fixture->session());
}

void tst_MainBaseForm::closeCommitsAndFreesTheForm()
{
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("CREATE TABLE KIVT.T_WORK (ID INTEGER)"));
    session.commit();
    session.execute(QStringLiteral("INSERT INTO KIVT.T_WORK (ID) VALUES (1)"));
    QVERIFY(session.hasPendingChanges());

    TestCallback callback;
    QPointer<TMainBaseForm> form(create(&callback));
    form->show();
    form->OkBtn->click();
    QVERIFY(!session.hasPendingChanges());
    session.rollback();
    QCOMPARE(session.singleValue(QStringLiteral("SELECT COUNT(*) FROM KIVT.T_WORK")).toInt(), 1);
    deletePostedForms();
    QVERIFY(!form);
    QCOMPARE(callback.commands, QList<int>{1});
    QCOMPARE(callback.guids, QStringList{QString::fromUtf16(ServiceId)});
}

void tst_MainBaseForm::destructionTellsTheHost_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("reason");
    QTest::newRow("forgotten") << 0 << "";
    QTest::newRow("no form") << 1 << "Ошибка загрузки";
    QTest::newRow("unknown service") << 3 << "Не найдено";
    QTest::newRow("anything else") << 4 << "Неизвестная ошибка";
}

void tst_MainBaseForm::destructionTellsTheHost()
{
    QFETCH(int, result);
    QFETCH(QString, reason);
    TestCallback callback;
    callback.result = result;
    TMainBaseForm *form = create(&callback);
    form->setWindowTitle(QStringLiteral("Терминалы"));
    if (!reason.isEmpty())
        m_fixture->dialogs->answerMessage(win::DialogAnswer::Ok,
                                          QStringLiteral("Сервис \"Терминалы\"\r\n") + reason);
    delete form;
    QCOMPARE(callback.commands, QList<int>{1});
    QCOMPARE(m_fixture->dialogs->remaining(), 0);
    if (!reason.isEmpty())
        QCOMPARE(m_fixture->dialogs->messages().last().caption, QStringLiteral("TMainBaseForm.Destroy"));
    else
        QVERIFY(m_fixture->dialogs->messages().isEmpty());
}

void tst_MainBaseForm::destructionWithoutCallback()
{
    TMainBaseForm *form = create(nullptr);
    delete form;
    QVERIFY(m_fixture->dialogs->messages().isEmpty());
}

void tst_MainBaseForm::createdWithoutTheHost_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<bool>("userSchema");
    QTest::newRow("given schema") << QStringLiteral(" KIVT ") << false;
    QTest::newRow("empty schema is the session's") << QString() << true;
}

void tst_MainBaseForm::createdWithoutTheHost()
{
    QFETCH(QString, schema);
    QFETCH(bool, userSchema);
    db::Session &session = m_fixture->session();
    std::unique_ptr<TMainBaseForm> form(CreateForm<TMainBaseForm>(nullptr, schema, &session));
    QCOMPARE(m_host->requests, 0);
    QVERIFY(TranslationModuleExists());
    QCOMPARE(form->FormSession(), &session);
    QCOMPARE(form->FormShema(), userSchema ? session.schema() : QStringLiteral("KIVT"));
    QVERIFY(!form->OwnedByHost());
    QVERIFY(!form->Callback());
    QCOMPARE(form->OkBtn->text(), QStringLiteral("Выход"));
}

void tst_MainBaseForm::directFormCloseCommitsAndStays()
{
    db::Session &session = m_fixture->session();
    session.execute(QStringLiteral("CREATE TABLE KIVT.T_PICK (ID INTEGER)"));
    session.commit();
    QPointer<TMainBaseForm> form(CreateForm<TMainBaseForm>(nullptr, m_fixture->schema(), &session));
    session.execute(QStringLiteral("INSERT INTO KIVT.T_PICK (ID) VALUES (7)"));
    form->show();
    form->OkBtn->click();
    QVERIFY(!form->isVisible());
    QVERIFY(!session.hasPendingChanges());
    session.rollback();
    QCOMPARE(session.singleValue(QStringLiteral("SELECT COUNT(*) FROM KIVT.T_PICK")).toInt(), 1);
    // Its creator reads the chosen record after the close, then frees it.
    deletePostedForms();
    QVERIFY(form);
    delete form.data();
    QVERIFY(m_fixture->dialogs->messages().isEmpty());
}

QTEST_MAIN(tst_MainBaseForm)
#include "tst_mainbaseform.moc"

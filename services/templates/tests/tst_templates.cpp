// The template list and the template dialog on a small model of their own, on both
// engines, with scripted dialogs.

#include "uTemplate.h"
#include "uTemplateEdit.h"

#include "uSelectApp.h"
#include "uSelectAppVer.h"

#include "testserver.h"

#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtTest/QTest>

namespace {

// Application 501 with versions 601 (parameters 520 and 521, defaults "5" and "x") and
// 602; templates 700 "T1" (601, body 520 = "9"), 701 "T2" (601, a configuration
// stands on it) and 702 "T3" (602).
struct Env
{
    explicit Env(const QString &engine)
        : server(engine, kivtest::TestServer::Install)
    {
        if (!server.isReady() || !programDir.isValid())
            return;
        win::setProgramFolder(programDir.path());
        session = server.connectAdmin();
        db::StoredProc::call(*session, server.schema() + QStringLiteral(".LANG_PACK.SET_USER_APL_LANG"),
                             QVariantMap{{QStringLiteral("P_LANG_ID"), 25}, {QStringLiteral("P_SUB_ID"), 0}});
        fill();
        session->commit();
        CreateComLanguages(server.schema(), session.get());
    }
    ~Env()
    {
        form.reset();
        ReleaseTranslationModule();
        win::setProgramFolder(QString());
    }

    void exec(const QString &sql)
    {
        db::Query q(session.get());
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.execSql();
    }
    void fill()
    {
        const QStringList rows{
            QStringLiteral("APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')"),
            QStringLiteral("APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'about', 500)"),
            QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (601, 501, '1.0', 'A')"),
            QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (602, 501, '2.0', 'A')"),
            QStringLiteral("MODULE (MODULEID, APPID, MODULECONFIGID) VALUES (510, 501, 1)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND) VALUES (520, 510, 1, 'S')"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND) VALUES (521, 510, 2, 'S')"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, DEFVAL) VALUES (530, 520, 'a', '5')"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, DEFVAL) VALUES (531, 521, 'b', 'x')"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (520, 601, 530)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (521, 601, 531)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (521, 602, 531)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (700, 'T1', 601)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (701, 'T2', 601)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (702, 'T3', 602)"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 520, '9')"),
            QStringLiteral("TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID) VALUES (800, 701, 601)"),
        };
        for (const QString &row : rows)
            exec(QStringLiteral("INSERT INTO &schema.") + row);
    }

    // Values read on a session of its own: what was committed.
    QStringList committed(const QString &sql)
    {
        auto other = server.connectAdmin();
        return read(other.get(), sql);
    }
    QStringList read(db::Session *on, const QString &sql)
    {
        db::Query q(on);
        q.setSql(sql);
        q.setMacro(QStringLiteral("schema"), server.schema());
        q.open();
        QStringList rows;
        for (q.first(); !q.isEof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i)->value().toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    TfmTemplate *open(const QString &access = QStringLiteral("111111"))
    {
        form.reset(CreateForm<TfmTemplate>(nullptr, server.schema(), session.get(), access));
        return form.get();
    }

    QTemporaryDir programDir;
    kivtest::TestServer server;
    std::unique_ptr<db::Session> session;
    win::ScriptedDialogs dialogs;
    std::unique_ptr<TfmTemplate> form;
};

TfmTemplateEdit *editorOf(QDialog *dialog)
{
    auto *editor = qobject_cast<TfmTemplateEdit *>(dialog);
    if (editor)
        editor->show();
    else
        qWarning("the dialog is not the template dialog");
    return editor;
}

} // namespace

class tst_Templates : public QObject
{
    Q_OBJECT
private slots:
    void rightsEnableActions_data();
    void rightsEnableActions();
    void createTemplate_data() { kivtest::addEngineRows(); }
    void createTemplate();
    void editModes_data();
    void editModes();
    void inputChecks_data();
    void inputChecks();
    void deleteTemplates_data();
    void deleteTemplates();
    void failedSaveKeepsListWork_data() { kivtest::addEngineRows(); }
    void failedSaveKeepsListWork();
};

void tst_Templates::rightsEnableActions_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("enabled"); // I create, C copy, U change, D delete, V view
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        row("first right: change and copy") << engine << QStringLiteral("110000") << 0 << QStringLiteral("CUV");
        row("second right: create") << engine << QStringLiteral("101000") << 0 << QStringLiteral("IV");
        row("third right: delete") << engine << QStringLiteral("100100") << 0 << QStringLiteral("DV");
        row("marks stop change, copy and view") << engine << QStringLiteral("111111") << 1 << QStringLiteral("ID");
    }
}

void tst_Templates::rightsEnableActions()
{
    QFETCH(QString, engine);
    QFETCH(QString, access);
    QFETCH(int, marks);
    QFETCH(QString, enabled);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open(access);
    form->show();
    for (int i = 0; i < marks; ++i)
        form->pdbgrTemplate->AddMark();
    form->UpdateEditActions();
    QString actual;
    const std::pair<QChar, QAction *> actions[] = {{u'I', form->acInsert}, {u'C', form->acCopy}, {u'U', form->acUpdate},
                                                   {u'D', form->acDelete}, {u'V', form->acEditReadOnly}};
    for (const auto &[letter, action] : actions)
        if (action->isEnabled())
            actual += letter;
    QCOMPARE(actual, enabled);
    QCOMPARE(form->acMarked->text(), QString::number(marks));
}

// A new template takes the chosen version, gets the version's parameters with their
// defaults, is committed and becomes the list's current record.
void tst_Templates::createTemplate()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open();
    form->show();
    int newId = 0;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTemplateEdit *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        env.dialogs.runDialog([&](QDialog *apps) {
            apps->show();
            auto *picker = static_cast<TfmSelectApp *>(apps);
            env.dialogs.runDialog([&](QDialog *versions) {
                versions->show();
                static_cast<TfmSelectAppVer *>(versions)->OkBtn->click();
                return versions->result();
            });
            picker->ConfirmCurrent();
            picker->OkBtn->click();
            return apps->result();
        });
        editor->acSelectApp->trigger();
        editor->edTemplateName->setText(QStringLiteral("New"));
        editor->reTemplateDesc->setPlainText(QStringLiteral("made in a test"));
        editor->OkBtn->click();
        newId = editor->TemplateId;
        return editor->result();
    });
    form->acInsert->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(newId > 0);
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TEMPLATECONFIGID")).toInt(), newId);
    const QString id = QString::number(newId);
    QCOMPARE(env.committed(QStringLiteral("SELECT TEMPLATECONFIGNAME, TEMPLATECONFIGDESC, APPLICATIONVERSIONID "
                                          "FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = ") + id),
             QStringList{QStringLiteral("New|made in a test|601")});
    QCOMPARE(env.committed(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                          "WHERE TEMPLATECONFIGID = ") + id + QStringLiteral(" ORDER BY PARAMID")),
             QStringList({QStringLiteral("520|5"), QStringLiteral("521|x")}));
}

void tst_Templates::editModes_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("headRowsShown");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":change"))) << engine << int(TfmTemplateEdit::ModeChange)
                                                                      << QStringLiteral("Изменение шаблона № 700 \"T1\"") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":view"))) << engine << int(TfmTemplateEdit::ModeView)
                                                                    << QStringLiteral("Просмотр шаблона № 700 \"T1\"") << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":copy"))) << engine << int(TfmTemplateEdit::ModeCopy)
                                                                    << QStringLiteral("Копирование шаблона № 700 \"T1\"") << false;
    }
}

// Change writes the typed name, view writes the shown one back, copy makes a new head
// with the source's version and body; each commits.
void tst_Templates::editModes()
{
    QFETCH(QString, engine);
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(bool, headRowsShown);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open();
    form->show();
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 700));
    QString shownCaption;
    bool idShown = false;
    bool nameEditable = false;
    int resultId = 0;
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTemplateEdit *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        shownCaption = editor->windowTitle();
        idShown = editor->edTemplateID->isVisibleTo(editor);
        nameEditable = !editor->edTemplateName->isReadOnly();
        if (mode == TfmTemplateEdit::ModeChange)
            editor->edTemplateName->setText(QStringLiteral("T1 changed"));
        editor->OkBtn->click();
        resultId = editor->TemplateId;
        return editor->result();
    });
    form->EditTemplate(mode);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(idShown, headRowsShown);
    QCOMPARE(nameEditable, mode != TfmTemplateEdit::ModeView);
    const QString head = QStringLiteral("SELECT TEMPLATECONFIGNAME, APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG "
                                        "WHERE TEMPLATECONFIGID = %1");
    if (mode == TfmTemplateEdit::ModeCopy) {
        QVERIFY(resultId != 700);
        QCOMPARE(env.committed(head.arg(resultId)), QStringList{QStringLiteral("T1|601")});
        QCOMPARE(env.committed(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                              "WHERE TEMPLATECONFIGID = %1").arg(resultId)),
                 QStringList{QStringLiteral("520|9")});
    } else {
        QCOMPARE(resultId, 700);
        QCOMPARE(env.committed(head.arg(700)),
                 QStringList{(mode == TfmTemplateEdit::ModeChange ? QStringLiteral("T1 changed") : QStringLiteral("T1"))
                             + QStringLiteral("|601")});
    }
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TEMPLATECONFIGID")).toInt(), resultId);
}

void tst_Templates::inputChecks_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: accepted
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        row("empty name") << engine << false << QString() << QStringLiteral("Укажите название шаблона - оно не должно быть пустым");
        row("no application") << engine << true << QStringLiteral("X") << QStringLiteral("Шаблон некорректен - необходимо указать приложение");
        row("blanks are a name") << engine << false << QStringLiteral("   ") << QString();
    }
}

void tst_Templates::inputChecks()
{
    QFETCH(QString, engine);
    QFETCH(bool, create);
    QFETCH(QString, name);
    QFETCH(QString, message);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    std::unique_ptr<TfmTemplateEdit> editor(CreateForm<TfmTemplateEdit>(nullptr, env.server.schema(), env.session.get()));
    if (!create)
        editor->Record = {700, QStringLiteral("T1"), QVariant(), QVariant(), QStringLiteral("Alpha"), QVariant(),
                          QStringLiteral("1.0A"), 601};
    if (!message.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    editor->show();
    editor->edTemplateName->setText(name);
    editor->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(editor->result() == QDialog::Accepted, message.isEmpty());
    QCOMPARE(env.committed(QStringLiteral("SELECT TEMPLATECONFIGNAME FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 700")),
             QStringList{message.isEmpty() ? name : QStringLiteral("T1")});
}

void tst_Templates::deleteTemplates_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<QList<int>>("marked"); // empty: the current template 701 alone
    QTest::addColumn<QString>("left");
    QTest::addColumn<int>("marksLeft");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":single with configurations")))
            << engine << QList<int>() << QStringLiteral("700,701,702") << 0;
        QTest::newRow(qPrintable(engine + QStringLiteral(":marked")))
            << engine << QList<int>{700, 701, 702} << QStringLiteral("701") << 1;
    }
}

// Templates with configurations stay: a single one is refused with a message naming it,
// a marked one stays marked without a word.
void tst_Templates::deleteTemplates()
{
    QFETCH(QString, engine);
    QFETCH(QList<int>, marked);
    QFETCH(QString, left);
    QFETCH(int, marksLeft);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open();
    form->show();
    for (int id : marked) {
        QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), id));
        form->pdbgrTemplate->AddMark();
    }
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 701));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить шаблоны?"));
    if (marked.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok,
                                  QStringLiteral("Удаление шаблона № 701 \"T2\" невозможно, т.к. есть конфигурации, основанные на нем!"));
    form->acDelete->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT TEMPLATECONFIGID FROM &schema.TEMPLATECONFIG ORDER BY 1"))
                 .join(QLatin1Char(',')),
             left);
    QCOMPARE(form->pdbgrTemplate->GetCount(), marksLeft);
    // Deleting does not commit.
    QCOMPARE(env.committed(QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATECONFIG")), QStringList{QStringLiteral("3")});
}

// A dialog whose write fails stays open and undoes only its own work: a deletion made in
// the list before it is still there to be committed.
void tst_Templates::failedSaveKeepsListWork()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open();
    form->show();
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 702));
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить шаблоны?"));
    form->acDelete->trigger();
    std::unique_ptr<TfmTemplateEdit> editor(CreateForm<TfmTemplateEdit>(nullptr, env.server.schema(), env.session.get()));
    // The template went away while its dialog was open.
    editor->Record = {702, QStringLiteral("T3"), QVariant(), QVariant(), QStringLiteral("Alpha"), QVariant(),
                      QStringLiteral("2.0A"), 602};
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("702"));
    editor->show();
    editor->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(editor->isVisible());
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 702")),
             QStringList{QStringLiteral("0")});
}

QTEST_MAIN(tst_Templates)
#include "tst_templates.moc"

// The template list and the template dialog on a small model of their own, on both
// engines, with scripted dialogs.

#include "uTemplate.h"
#include "uTemplateEdit.h"
#include "uTemplateBodyEdit.h"

#include "inspector.h"
#include "uOverloadInspClass.h"
#include "uTreeItems.h"

#include "uSelectApp.h"
#include "uSelectAppVer.h"
#include "uSelectItemVal.h"

#include "templatetestsql.h"
#include "formsenv.h"
#include "testserver.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uTranslationModule.h"

#include "field.h"
#include "query.h"
#include "scripteddialogs.h"
#include "session.h"
#include "storedproc.h"
#include "systemfolders.h"
#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtTest/QTest>

namespace {

// Application 501 with versions 601 and 602. Version 601 has module 510 with section
// 540 "Main" holding 520 (UINT16 0..100, default "5"), 521 (STRING, "x"), 522 (BOOL,
// "0"), 523 (BINARY, "AB") and 524 (enumeration 550: 0 "Off", 1 "On"; default "0");
// 602 only 521. Templates 700 "T1" (601, body 520 = "9",
// the rest at their defaults), 701 "T2" (601, a configuration stands on it, body at the
// defaults) and 702 "T3" (602, no body); 524 is "1" in 700.
struct Env : FormsEnv
{
    // Builds the model before a test body starts. Tests construct an Env and check env.server
    // straight afterwards, so the constructor has to come back normally even when no server is
    // available. Each test makes its own Env, and no rows are shared through this object.
    explicit Env(const QString &engine) : FormsEnv(engine)
    {
        // With no ready server there is no session to fill, so the constructor leaves before any
        // SQL is run.
        if (!server.isReady())
            return;
        fill();
        // The commit separates the model from the work under test. committed() reads through
        // another connection and would see no rows without it, and an undo of the whole
        // transaction in a form would take the model away too.
        session->commit();
    }

    // Runs on the session the forms use and does not commit. Rows a test adds this way are visible
    // to its forms at once but stay part of the open transaction until something commits it.
    void exec(const QString &sql) { templatetest::exec(session.get(), server.schema(), sql); }
    void fill()
    {
        // Each entry is the tail of an INSERT, and parents stand before the rows that name them:
        // definition 560 before TYPEIF 530, PARAM before TYPEIF, TYPEIF before PARAM_VER,
        // templates before their parameters. A new row belongs after everything it refers to.
        // Definition 560 gives parameter 520 its accepted range 0 to 50, the excluded value 13 and
        // the notation "zero" for 0, which the rules label and the key filter tests rely on.
        const QStringList rows{
            QStringLiteral("APPTYPE (APPTYPEID, APPTYPENAME) VALUES (500, 'POS')"),
            QStringLiteral("APPLICATION (APPID, APPNAME, APPDESC, APPTYPEID) VALUES (501, 'Alpha', 'about', 500)"),
            QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (601, 501, '1.0', 'A')"),
            QStringLiteral("APPLICATIONVERSION (APPLICATIONVERSIONID, APPID, APPVERSION, VERSIONLETTER) VALUES (602, 501, '2.0', 'A')"),
            QStringLiteral("MODULE (MODULEID, APPID, MODULECONFIGID, MODULENAME) VALUES (510, 501, 1, 'Core')"),
            QStringLiteral("MODULE_VER (MODULEID, APPLICATIONVERSIONID) VALUES (510, 601)"),
            QStringLiteral("PARAMSECTION (SECTIONID, MODULEID, SECTIONNAME, SECTIONORDER) VALUES (540, 510, 'Main', 1)"),
            QStringLiteral("SECTION_VER (SECTIONID, APPLICATIONVERSIONID) VALUES (540, 601)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (520, 510, 1, 'P', 540, 'Count', 1)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (521, 510, 2, 'P', 540, 'Name', 2)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (522, 510, 3, 'P', 540, 'Flag', 3)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (523, 510, 4, 'P', 540, 'Key', 4)"),
            QStringLiteral("DEFINITION (DEFINEID) VALUES (560)"),
            QStringLiteral("DEFINEELEMENT (ELEMENTID, ACTIONAREA, DEFINETYPE, COLUMNFIRST, COLUMNSECOND) VALUES (561, 'ACCEPT', 'RANGE', '0', '50')"),
            QStringLiteral("DEFINEELEMENT (ELEMENTID, ACTIONAREA, DEFINETYPE, COLUMNFIRST) VALUES (562, 'EXCEPT', 'VALUE', '13')"),
            QStringLiteral("DEFINEELEMENT (ELEMENTID, ACTIONAREA, DEFINETYPE, COLUMNFIRST, COLUMNSECOND) VALUES (563, 'NOTAT', 'NOTAT', '0', 'zero')"),
            QStringLiteral("DEFINITION_ELEMENT (DEFINEID, ELEMENTID, ELEMENTORDER) VALUES (560, 561, 1)"),
            QStringLiteral("DEFINITION_ELEMENT (DEFINEID, ELEMENTID, ELEMENTORDER) VALUES (560, 562, 2)"),
            QStringLiteral("DEFINITION_ELEMENT (DEFINEID, ELEMENTID, ELEMENTORDER) VALUES (560, 563, 3)"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL, MINVAL, MAXVAL, DEFINEID) VALUES (530, 520, 'a', 5, '5', 0, 100, 560)"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (531, 521, 'b', 7, 'x')"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (532, 522, 'c', 8, '0')"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (533, 523, 'd', 9, 'AB')"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (520, 601, 530)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (521, 601, 531)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (522, 601, 532)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (523, 601, 533)"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (521, 602, 531)"),
            QStringLiteral("PARAMTYPE (TYPEID, TYPENAME, APPTYPEID, TYPEKIND, BASETYPE) VALUES (550, 'MODE', 500, 'ENUM', 2)"),
            QStringLiteral("ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME) VALUES (551, 550, 0, 'Off')"),
            QStringLiteral("ITEM (ITEMID, TYPEID, ITEMINDEX, ITEMNAME) VALUES (552, 550, 1, 'On')"),
            QStringLiteral("ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (551, 601)"),
            QStringLiteral("ITEM_VER (ITEMID, APPLICATIONVERSIONID) VALUES (552, 601)"),
            QStringLiteral("PARAM (PARAMID, MODULEID, CONFIGID, PARAMKIND, SECTIONID, PARAMNAME, PARAMORDER) VALUES (524, 510, 5, 'P', 540, 'Mode', 5)"),
            QStringLiteral("TYPEIF (TYPEIFID, PARAMID, SIGNATURE, TYPEID, DEFVAL) VALUES (534, 524, 'e', 550, '0')"),
            QStringLiteral("PARAM_VER (PARAMID, APPLICATIONVERSIONID, TYPEIFID) VALUES (524, 601, 534)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (700, 'T1', 601)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (701, 'T2', 601)"),
            QStringLiteral("TEMPLATECONFIG (TEMPLATECONFIGID, TEMPLATECONFIGNAME, APPLICATIONVERSIONID) VALUES (702, 'T3', 602)"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 520, '9')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 521, 'x')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 522, '0')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 523, 'AB')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (700, 524, '1')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (701, 524, '0')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (701, 520, '5')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (701, 521, 'x')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (701, 522, '0')"),
            QStringLiteral("TEMPLATEPARAM (TEMPLATECONFIGID, PARAMID, PARAMVALUE) VALUES (701, 523, 'AB')"),
            QStringLiteral("TERMINALCONFIG (TERMINALCONFIGID, TEMPLATECONFIGID, APPLICATIONVERSIONID) VALUES (800, 701, 601)"),
        };
        for (const QString &row : rows)
            exec(QStringLiteral("INSERT INTO &schema.") + row);
    }

    // Values read on a session of its own: what was committed.
    QStringList committed(const QString &sql)
    {
        // A fresh connection is opened for each call and lives until the rows are read. It sees
        // nothing the session under test has left uncommitted, so comparing this result with
        // read() on env.session tells a written value from a committed one.
        auto other = server.connectAdmin();
        return read(other.get(), sql);
    }
    // Gives one string per row with the columns joined by a bar, for example "520|9". Called with
    // the test's own session it also shows changes that are not committed yet.
    QStringList read(db::Session *on, const QString &sql)
    {
        return templatetest::read(on, server.schema(), sql);
    }

    // Creates the list without showing it. Env keeps ownership, so the returned pointer is valid
    // until the next open() or the end of Env. The access string holds one character per right,
    // and the default grants all six.
    TfmTemplate *open(const QString &access = QStringLiteral("111111"))
    {
        form.reset(CreateForm<TfmTemplate>(nullptr, server.schema(), session.get(), access));
        return form.get();
    }
    // The list, shown, after template id was deleted there (which does not commit).
    TfmTemplate *openAfterDeleting(int id)
    {
        TfmTemplate *list = open();
        list->show();
        if (list->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), id)) {
            // The answer is queued before the action is triggered, because the question is asked
            // inside trigger() and must find its answer waiting. The deletion then stays in the
            // open transaction of the shared session, which is the state the callers need.
            dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить шаблоны?"));
            list->acDelete->trigger();
        }
        return list;
    }

    // Members are destroyed in reverse order, so the form goes first, while the scripted dialogs
    // and the session held by the base class still exist. Keep form declared last.
    win::ScriptedDialogs dialogs;
    std::unique_ptr<TfmTemplate> form;
};

// A body editor shown on one template or a group, with its section chosen.
std::unique_ptr<TfmTemplateBodyEdit> openBody(Env &env, const QList<qint32> &group = {})
{
    // The ids are set between creation and show(), so whatever the form loads when it is shown
    // already has them. An empty group means template 700 alone; otherwise the first id of the
    // group is also the TemplateId. The version is fixed at 601, so a group passed here has to
    // consist of 601 templates such as 700 and 701.
    std::unique_ptr<TfmTemplateBodyEdit> editor(
        CreateForm<TfmTemplateBodyEdit>(nullptr, env.server.schema(), env.session.get()));
    editor->TemplateId = group.isEmpty() ? 700 : group.first();
    editor->VersionId = 601;
    editor->GroupIds = group;
    editor->show();
    return editor;
}

// Walks the whole tree from the top and returns the first node whose item is a section, or null
// when there is none. Nodes that carry no item are passed over. The model has a single section,
// 540, so the first one found is the one the tests mean.
QTreeWidgetItem *sectionNode(TfmTemplateBodyEdit *editor)
{
    for (QTreeWidgetItemIterator it(editor->tvTree); *it; ++it)
        if (const TTreeItem *item = TTreeNode::ItemOf(*it); item && item->Kind == tikSection)
            return *it;
    return nullptr;
}

// The editor opens on the module, where the inspector offers only a way back and the section.
// Parameter rows exist once the section node is selected, so tests that look up a parameter start
// from here. The editor uses env.session and must be gone before env is.
std::unique_ptr<TfmTemplateBodyEdit> openBodyAtSection(Env &env)
{
    auto editor = openBody(env);
    editor->SelectNode(sectionNode(editor.get()));
    return editor;
}

// Finds a parameter by the id kept in the row's tag, because the order of the rows on screen
// follows the parameters' types and not their ids. Category rows are skipped. The result is -1
// when the parameter is not listed, and it holds only until the inspector is filled for another
// node.
int rowOf(Inspector *inspector, int paramId)
{
    for (int i = 0; i < inspector->rowCount(); ++i)
        if (!inspector->row(i)->isCategory() && inspector->row(i)->tag() == paramId)
            return i;
    return -1;
}

// What the operator types into a row's value cell.
void type(Inspector *inspector, int paramId, const QString &text)
{
    // The row number also serves as the index of the top-level item. Setting the text of column 1
    // changes the cell directly without opening a cell editor, so the key filter takes no part;
    // bodyKeyFilter() goes through the real editor for that. A failing QVERIFY leaves only this
    // helper, and the calling test runs on with the failure recorded.
    const int row = rowOf(inspector, paramId);
    QVERIFY(row >= 0);
    inspector->topLevelItem(row)->setText(1, text);
}

// Checks that the dialog handed to a script is the template dialog and shows it. For another
// dialog it returns null and the scripts answer Rejected. The warning does not fail the test by
// itself; the checks after the script do, as the values it should have collected are still at
// their initial ones.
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

// Qt Test runs each slot once per row of the slot with the same name and the suffix _data. As
// every test builds its own Env, a row can change, delete or commit anything without affecting the
// next one.
class tst_Templates : public QObject
{
    Q_OBJECT
private slots:
    void rightsEnableActions_data();
    void rightsEnableActions();
    // Tests that vary by nothing but the database engine take their rows from the shared helper.
    // The others declare the engine column first and then their own columns, repeating their cases
    // for each engine.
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
    void bodyTreeAndRows_data() { kivtest::addEngineRows(); }
    void bodyTreeAndRows();
    void bodyTextEdits_data();
    void bodyTextEdits();
    void bodyApplyAndCancel_data() { kivtest::addEngineRows(); }
    void bodyApplyAndCancel();
    void bodyCancelKeepsListDeletions_data() { kivtest::addEngineRows(); }
    void bodyCancelKeepsListDeletions();
    void bodyGroupEdit_data() { kivtest::addEngineRows(); }
    void bodyGroupEdit();
    void bodyGroupNeedsOneVersion_data() { kivtest::addEngineRows(); }
    void bodyGroupNeedsOneVersion();
    void bodyKeyFilter_data();
    void bodyKeyFilter();
    void bodyEnumValue_data() { kivtest::addEngineRows(); }
    void bodyEnumValue();
    void versionChange_data();
    void versionChange();
    void fileOperationAction_data();
    void fileOperationAction();
    void softwareColumnSortsByFlag_data() { kivtest::addEngineRows(); }
    void softwareColumnSortsByFlag();
};

void tst_Templates::rightsEnableActions_data()
{
    // The engine column is added first because values are streamed into a row in the order of the
    // columns. Each row below therefore starts with the engine.
    kivtest::addEngineColumn();
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("enabled"); // I create, C copy, U change, D delete, V view, B body
    for (const QString &engine : kivtest::engines()) {
        // The engine name goes in front of the tag, so the same case has a different row name on
        // each engine. newRow() copies the name, which lets the temporary string end with the
        // expression.
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        // The first character is 1 in all of these rows, and the second one is the first right
        // that varies. "110000" gives copy and change but not create, while "101000" gives create
        // without copy: copying goes with the right to change. View is enabled in all the rows
        // without marks.
        row("first right: change and copy") << engine << QStringLiteral("110000") << 0 << QStringLiteral("CUV");
        row("second right: create") << engine << QStringLiteral("101000") << 0 << QStringLiteral("IV");
        row("third right: delete") << engine << QStringLiteral("100100") << 0 << QStringLiteral("DV");
        row("fourth right: body") << engine << QStringLiteral("100010") << 0 << QStringLiteral("VB");
        // All rights are granted here, so what is missing is due to the marks alone. Create and
        // delete stay enabled. The body is off for one mark and on again for two, because two or
        // more templates form a group that can be edited together.
        row("one mark stops change, copy, view and body") << engine << QStringLiteral("111111") << 1 << QStringLiteral("ID");
        row("two marks allow the group body") << engine << QStringLiteral("111111") << 2 << QStringLiteral("IDB");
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
    for (int i = 0; i < marks; ++i) {
        // The template ids are consecutive, so a count of two marks 700 and 701. AddMark() works
        // on the current record, which is why each template is located first.
        form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 700 + i);
        form->pdbgrTemplate->AddMark();
    }
    form->UpdateEditActions();
    QString actual;
    // The order of this array decides the order of the letters in the result, and the strings are
    // compared as a whole. The expected strings in the data rows must keep the order I, C, U, D,
    // V, B.
    const std::pair<QChar, QAction *> actions[] = {{u'I', form->acInsert}, {u'C', form->acCopy}, {u'U', form->acUpdate},
                                                   {u'D', form->acDelete}, {u'V', form->acEditReadOnly}, {u'B', form->acTemplateBody}};
    for (const auto &[letter, action] : actions)
        if (action->isEnabled())
            actual += letter;
    QCOMPARE(actual, enabled);
    QCOMPARE(form->acMarked->text(), QString::number(marks));
    // The legend shows the mark sample while anything is marked.
    QCOMPARE(form->lblMarkSample->isVisibleTo(form), marks > 0);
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
    // The script runs later, inside acInsert->trigger(), when the form opens its dialog. The
    // locals it captures by reference outlive it because trigger() returns only after the dialog
    // has ended.
    env.dialogs.runDialog([&](QDialog *dialog) {
        TfmTemplateEdit *editor = editorOf(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // The scripts are nested in the way the dialogs are: the template dialog opens the
        // application picker, and that one opens the version picker. Each inner script is queued
        // while the outer dialog is running and before the step that brings up the inner one.
        env.dialogs.runDialog([&](QDialog *apps) {
            apps->show();
            auto *picker = static_cast<TfmSelectApp *>(apps);
            env.dialogs.runDialog([&](QDialog *versions) {
                versions->show();
                static_cast<TfmSelectAppVer *>(versions)->OkBtn->click();
                return versions->result();
            });
            // The version picker comes up while the choice in the application picker is being
            // confirmed, so its script has to be queued above this line. It presses OK without
            // moving, and the stored version 601 checked further down shows which record it stood
            // on.
            picker->ConfirmCurrent();
            picker->OkBtn->click();
            return apps->result();
        });
        // The application is picked before OK is pressed, since saving a new template without one
        // is refused, as inputChecks() shows.
        editor->acSelectApp->trigger();
        editor->edTemplateName->setText(QStringLiteral("New"));
        editor->reTemplateDesc->setPlainText(QStringLiteral("made in a test"));
        editor->OkBtn->click();
        // Read after the click on OK, when the saved template has its number. If the script gives
        // up early, newId stays 0 and the QVERIFY below fails.
        newId = editor->TemplateId;
        return editor->result();
    });
    form->acInsert->trigger();
    // Zero means that each scripted dialog and queued answer was used. A picker that never opened
    // would leave its script behind and be caught here, even if the rest looked right.
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(newId > 0);
    QCOMPARE(form->OraQuery1->value(QStringLiteral("TEMPLATECONFIGID")).toInt(), newId);
    const QString id = QString::number(newId);
    QCOMPARE(env.committed(QStringLiteral("SELECT TEMPLATECONFIGNAME, TEMPLATECONFIGDESC, APPLICATIONVERSIONID "
                                          "FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = ") + id),
             QStringList{QStringLiteral("New|made in a test|601")});
    // A new template has parameter rows even though nobody typed a value. They are the defaults of
    // version 601, so 520 is "5" and 524 is "0", unlike template 700 with "9" and "1".
    QCOMPARE(env.committed(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                          "WHERE TEMPLATECONFIGID = ") + id + QStringLiteral(" ORDER BY PARAMID")),
             QStringList({QStringLiteral("520|5"), QStringLiteral("521|x"), QStringLiteral("522|0"), QStringLiteral("523|AB"),
                          QStringLiteral("524|0")}));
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
        // The caption of a copy names the source, number 700, while the row with the template's
        // own number is hidden.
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
    // The script records what the dialog shows before pressing OK and the resulting id afterwards.
    // In copy mode the id changes with the save, so reading it earlier would not give the new
    // template. Only change mode types a name; view and copy press OK on what is already there.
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
    // The mode is passed straight to the form, so one test body covers the three ways into the
    // dialog without going through the separate actions.
    form->EditTemplate(mode);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(idShown, headRowsShown);
    QCOMPARE(nameEditable, mode != TfmTemplateEdit::ModeView);
    const QString head = QStringLiteral("SELECT TEMPLATECONFIGNAME, APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG "
                                        "WHERE TEMPLATECONFIGID = %1");
    // The copy keeps the name "T1", so two templates may share a name. Its body has 520 = "9" and
    // 524 = "1", where a body built from the defaults would have "5" and "0". These two values
    // tell a real copy from a new template.
    if (mode == TfmTemplateEdit::ModeCopy) {
        QVERIFY(resultId != 700);
        QCOMPARE(env.committed(head.arg(resultId)), QStringList{QStringLiteral("T1|601")});
        QCOMPARE(env.committed(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                              "WHERE TEMPLATECONFIGID = %1 ORDER BY PARAMID").arg(resultId)),
                 QStringList({QStringLiteral("520|9"), QStringLiteral("521|x"), QStringLiteral("522|0"), QStringLiteral("523|AB"),
                              QStringLiteral("524|1")}));
    } else {
        QCOMPARE(resultId, 700);
        QCOMPARE(env.committed(head.arg(700)),
                 QStringList{(mode == TfmTemplateEdit::ModeChange ? QStringLiteral("T1 changed") : QStringLiteral("T1"))
                             + QStringLiteral("|601")});
    }
    // After the dialog the list stands on the template that was saved: 700 for change and view,
    // the new number for a copy.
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
        // The message column also decides the expected outcome: a text means that OK is refused
        // with it, an empty one that the dialog is accepted. The third row shows that names are
        // not trimmed, as three blanks are stored as three blanks.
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
    // Filling the record makes the dialog edit template 700. When a new template is wanted the
    // record is left as constructed, with no application in it, and the "no application" case
    // depends on that.
    if (!create)
        editor->Record = {700, QStringLiteral("T1"), QVariant(), QVariant(), QStringLiteral("Alpha"), QVariant(),
                          QStringLiteral("1.0A"), 601};
    if (!message.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    editor->show();
    editor->edTemplateName->setText(name);
    editor->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    // A refused dialog has not been accepted, so its result is still Rejected. The query below
    // reads template 700 in all cases: it has the typed name after an accepted save and is still
    // "T1" after a refusal, including the one for a new template.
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
        // Of the three marked templates 700 and 702 are deleted and 701 remains, because terminal
        // configuration 800 stands on it. It keeps its mark, which gives the count of 1.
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
    // The cursor is put on 701 in both cases. With no marks this is the template to delete. With
    // marks it shows that they take precedence over the current record: the current one cannot be
    // deleted, yet no refusal is expected.
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 701));
    // Answers are queued in the order in which the messages appear, first the question and then
    // the refusal. The refusal is queued only for the single template, so in the marked case a
    // second message would find no answer.
    env.dialogs.answerMessage(win::DialogAnswer::Yes, QStringLiteral("Удалить шаблоны?"));
    if (marked.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok,
                                  QStringLiteral("Удаление шаблона № 701 \"T2\" невозможно, т.к. есть конфигурации, основанные на нем!"));
    form->acDelete->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    // Read on the form's own session, which sees its uncommitted deletions. The count read through
    // another connection at the end is still 3.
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
    // Leaves the deletion of 702 uncommitted in the session that the dialog below also uses. Both
    // pieces of work are in one transaction, and the dialog has to undo its own part without
    // ending it.
    TfmTemplate *form = env.openAfterDeleting(702);
    QVERIFY(!form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 702));
    std::unique_ptr<TfmTemplateEdit> editor(CreateForm<TfmTemplateEdit>(nullptr, env.server.schema(), env.session.get()));
    // The template went away while its dialog was open.
    editor->Record = {702, QStringLiteral("T3"), QVariant(), QVariant(), QStringLiteral("Alpha"), QVariant(),
                      QStringLiteral("2.0A"), 602};
    // The expected text is just the template's number, so the test does not depend on the wording
    // of the error. Saving fails because the row for 702 is already gone in this session.
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("702"));
    editor->show();
    editor->OkBtn->click();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(editor->isVisible());
    // Zero rows means that the earlier deletion survived the failed save. Had the dialog rolled
    // back the whole transaction, 702 would be back and the count would be 1.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT COUNT(*) FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 702")),
             QStringList{QStringLiteral("0")});
}

// The tree shows the application, its module and section; the module level offers only
// its first section; the section lists its parameters by type.
void tst_Templates::bodyTreeAndRows()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBody(env);
    QCOMPARE(editor->tvTree->topLevelItemCount(), 1);
    QCOMPARE(editor->tvTree->topLevelItem(0)->text(0), QStringLiteral("Alpha 1.0A"));
    // Without a selection from the test the editor stands on the module. Its inspector has two
    // rows, the way back and the section, and activating the second one moves the tree to the
    // section.
    QCOMPARE(TTreeNode::ItemOf(editor->tvTree->currentItem())->Kind, quint8(tikModule));
    Inspector *inspector = editor->dxinspParams;
    QCOMPARE(inspector->rowCount(), 2);
    QVERIFY(dynamic_cast<TConfBack *>(inspector->row(0)));
    QVERIFY(dynamic_cast<TConfSection *>(inspector->row(1)));
    inspector->activateRow(inspector->row(1));
    QCOMPARE(editor->lblPath->text(), QStringLiteral("Alpha 1.0A\\Core\\Main"));
    // Five parameters and the way back make six rows. The row numbers from the module level no
    // longer apply, so each parameter is looked up again by its id.
    QCOMPARE(inspector->rowCount(), 6);
    QVERIFY(dynamic_cast<TConfText *>(inspector->row(rowOf(inspector, 520))));
    QVERIFY(dynamic_cast<TConfText *>(inspector->row(rowOf(inspector, 521))));
    QVERIFY(dynamic_cast<TConfCheck *>(inspector->row(rowOf(inspector, 522))));
    QCOMPARE(inspector->row(rowOf(inspector, 520))->text(), QStringLiteral("9"));
    // The rules text follows the focused row and is built from definition 560: the accepted range,
    // the excluded value and the notation. The limits 0 and 100 of the type itself do not appear
    // in it. Parameter 521 has no definition, so moving the focus there must empty the label.
    inspector->setFocusedRow(inspector->row(rowOf(inspector, 520)));
    QCOMPARE(editor->lblRules->text(), QStringLiteral("-- Допустимые значения --\n0 - 50\n-- Недопустимые значения --\n13\n"
                                                      "-- Представления значений --\n0 в виде zero"));
    inspector->setFocusedRow(inspector->row(rowOf(inspector, 521)));
    QVERIFY(editor->lblRules->text().isEmpty());
    inspector->activateRow(inspector->row(0));
    QCOMPARE(TTreeNode::ItemOf(editor->tvTree->currentItem())->Kind, quint8(tikModule));
    // Moving through the tree and the rows writes nothing, so there is nothing to apply and the
    // button stays disabled.
    QVERIFY(!editor->OkBtn->isEnabled());
}

void tst_Templates::bodyTextEdits_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("stored");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        row("number in range") << engine << 520 << QStringLiteral("42") << QString() << QStringLiteral("42");
        // The upper limit is the 100 stored with the parameter's type. Typing 150 brings a message
        // and then 100 is stored in its place, so this row differs from "abc", where the old "9"
        // is kept.
        row("number above the maximum") << engine << 520 << QStringLiteral("150") << QStringLiteral("больше максимального допустимого")
                                        << QStringLiteral("100");
        row("no number") << engine << 520 << QStringLiteral("abc") << QStringLiteral("abc") << QStringLiteral("9");
        // The operator types the notation and the database gets the value it represents: "zero"
        // becomes "0".
        row("notation to the stored form") << engine << 520 << QStringLiteral("zero") << QString() << QStringLiteral("0");
        row("text") << engine << 521 << QStringLiteral("hello") << QString() << QStringLiteral("hello");
        // Two digits make one byte, so the three characters of "ABC" cannot be stored and the old
        // value "AB" stays.
        row("binary of odd length") << engine << 523 << QStringLiteral("ABC")
                                    << QStringLiteral("Длина бинарного значения \"ABC\" не кратна 2!") << QStringLiteral("AB");
        row("binary") << engine << 523 << QStringLiteral("ABCD") << QString() << QStringLiteral("ABCD");
    }
}

// A typed value is checked by the parameter's type and limits before it is written; a
// refused one writes nothing.
void tst_Templates::bodyTextEdits()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBodyAtSection(env);
    // Queued only when a message is expected. The check of remaining() after typing then catches
    // an expected message that never came.
    if (!message.isEmpty())
        env.dialogs.answerMessage(win::DialogAnswer::Ok, message);
    type(editor->dxinspParams, param, typed);
    QCOMPARE(env.dialogs.remaining(), 0);
    // The value is read on the editor's session without pressing Apply: an accepted edit is
    // written to the database at once and is only not committed yet.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                                        "WHERE TEMPLATECONFIGID = 700 AND PARAMID = %1").arg(param)),
             QStringList{stored});
}

// Apply commits what was written; Cancel undoes what was written after it.
void tst_Templates::bodyApplyAndCancel()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBodyAtSection(env);
    type(editor->dxinspParams, 521, QStringLiteral("first"));
    QVERIFY(editor->OkBtn->isEnabled());
    editor->tvTree->setFocus();
    // Here OK means apply: it commits and sets Saved, and the editor stays open for more edits.
    // The button goes back to disabled because nothing is pending any more.
    editor->OkBtn->click();
    QVERIFY(editor->Saved);
    QVERIFY(!editor->OkBtn->isEnabled());
    const int check = rowOf(editor->dxinspParams, 522);
    // Two further writes follow the commit, one through the check box and one through text, so
    // that Cancel has both kinds to undo.
    editor->dxinspParams->topLevelItem(check)->setCheckState(1, Qt::Checked);
    type(editor->dxinspParams, 521, QStringLiteral("second"));
    editor->reject();
    // "first" is what was applied, and 522 is back at "0" from the model. An undo reaching too far
    // would show "x" for 521, and one that did nothing would show "second" and a changed 522.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                                        "WHERE TEMPLATECONFIGID = 700 AND PARAMID IN (521, 522) ORDER BY PARAMID")),
             QStringList({QStringLiteral("521|first"), QStringLiteral("522|0")}));
}

// A template deleted in the list stays deleted when the body editor opened afterwards is
// cancelled: Cancel undoes the editor's own writes only, and closing the list commits the
// deletion the operator was told about.
void tst_Templates::bodyCancelKeepsListDeletions()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.openAfterDeleting(702);
    QVERIFY(!form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 702));
    // The body action works on the current record when nothing is marked, so the cursor is placed
    // on 700 after the deletion.
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 700));
    bool edited = false;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *editor = qobject_cast<TfmTemplateBodyEdit *>(dialog);
        if (!editor)
            return int(QDialog::Rejected);
        editor->show();
        editor->SelectNode(sectionNode(editor));
        type(editor->dxinspParams, 521, QStringLiteral("typed"));
        // The enabled button proves that the typed value was really written. Without this the
        // checks below would also pass for an editor that had nothing to undo.
        edited = editor->OkBtn->isEnabled();
        editor->CancelBtn->click();
        return editor->result();
    });
    form->acTemplateBody->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QVERIFY(edited);
    const QString templates = QStringLiteral("SELECT TEMPLATECONFIGID FROM &schema.TEMPLATECONFIG ORDER BY 1");
    QCOMPARE(env.read(env.session.get(), templates), QStringList({QStringLiteral("700"), QStringLiteral("701")}));
    // The typed value is gone and the model's "x" is back, while the list of templates above still
    // lacks 702. Together they show that Cancel went back only to the point where the editor was
    // opened.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                                        "WHERE TEMPLATECONFIGID = 700 AND PARAMID = 521")),
             QStringList{QStringLiteral("x")});
    // Stands for the commit made when the list is closed. Only after it can another connection see
    // that 702 is gone.
    env.session->commit();
    QCOMPARE(env.committed(templates), QStringList({QStringLiteral("700"), QStringLiteral("701")}));
}

// In a group, parameters not yet edited show their defaults; an edit reaches every
// template and marks the section and its ancestors.
void tst_Templates::bodyGroupEdit()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBody(env, {700, 701});
    QTreeWidgetItem *section = sectionNode(editor.get());
    editor->SelectNode(section);
    // Template 700 has "9" and 701 has "5" for this parameter. The group shows the default "5", so
    // the value of its first template is not taken as the value of all.
    QCOMPARE(editor->dxinspParams->row(rowOf(editor->dxinspParams, 520))->text(), QStringLiteral("5"));
    type(editor->dxinspParams, 521, QStringLiteral("both"));
    // The query needs no filter by template, because 702 has no parameter rows and only the two
    // members of the group can appear.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT TEMPLATECONFIGID, PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                                        "WHERE PARAMID = 521 ORDER BY 1")),
             QStringList({QStringLiteral("700|both"), QStringLiteral("701|both")}));
    // Climbs from the section through the module to the application, and each node on the way must
    // carry the changed mark.
    for (QTreeWidgetItem *node = section; node; node = node->parent())
        QCOMPARE(TTreeNode::ItemOf(node)->Changed, quint8(1));
    // Going to the parent and back fills the inspector again. Parameter 521 then shows "both" and
    // not its default "x", because it has been edited in this group.
    editor->SelectNode(section->parent());
    editor->SelectNode(section);
    QCOMPARE(editor->dxinspParams->row(rowOf(editor->dxinspParams, 521))->text(), QStringLiteral("both"));
}

void tst_Templates::bodyGroupNeedsOneVersion()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    TfmTemplate *form = env.open();
    form->show();
    // These two templates belong to versions 601 and 602. Two marks are enough to enable the
    // action, so the difference in version is found only when it is triggered. No dialog is
    // scripted, as the message is expected in place of the editor.
    for (int id : {700, 702}) {
        QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), id));
        form->pdbgrTemplate->AddMark();
    }
    form->UpdateEditActions();
    env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("должны принадлежать одной версии приложения"));
    form->acTemplateBody->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
}

void tst_Templates::bodyKeyFilter_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        // 520 is unsigned; its notation stores "0", which is typed as "zero" and so swallowed.
        row("unsigned takes digits only") << engine << 520 << QStringLiteral("a-7z5") << QStringLiteral("75");
        // The characters are judged one at a time: "1" is kept, "0" is swallowed and "5" is kept,
        // which leaves "15".
        row("stored notation form swallowed") << engine << 520 << QStringLiteral("105") << QStringLiteral("15");
        row("text takes anything") << engine << 521 << QStringLiteral("a-7") << QStringLiteral("a-7");
    }
}

// What the operator can type into a row's editor.
void tst_Templates::bodyKeyFilter()
{
    QFETCH(QString, engine);
    QFETCH(int, param);
    QFETCH(QString, keys);
    QFETCH(QString, kept);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBodyAtSection(env);
    Inspector *inspector = editor->dxinspParams;
    QTreeWidgetItem *item = inspector->topLevelItem(rowOf(inspector, param));
    // The filter belongs to the cell's editor, so this test opens a real one on column 1 and sends
    // it key presses. The text box exists only while the cell is being edited, hence the search
    // for it after editItem().
    inspector->setCurrentItem(item, 1);
    inspector->editItem(item, 1);
    auto *box = inspector->findChild<QPlainTextEdit *>();
    QVERIFY(box);
    // Removes the value the editor opened with, so that the box holds nothing but the keys that
    // got through.
    box->clear();
    QTest::keyClicks(box, keys);
    QCOMPARE(box->toPlainText(), kept);
}

// An enumeration shows its item's name; the value picker opens on it and the chosen
// item's index is what is written.
void tst_Templates::bodyEnumValue()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto editor = openBodyAtSection(env);
    InspectorRow *mode = editor->dxinspParams->row(rowOf(editor->dxinspParams, 524));
    QVERIFY(dynamic_cast<TConfBtn *>(mode));
    // Template 700 stores "1" for this parameter and the row shows the name of the item with that
    // index.
    QCOMPARE(mode->text(), QStringLiteral("On"));
    QString openedOn;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *picker = qobject_cast<TfmSelectItemVal *>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        picker->show();
        // The position is noted before the cursor is moved, as this is the record the picker chose
        // when it opened. Moving to the first item then selects "Off", so the value really
        // changes.
        openedOn = picker->qList->value(QStringLiteral("ITEMNAME")).toString();
        picker->qList->first();
        picker->OkBtn->click();
        return dialog->result();
    });
    editor->dxinspParams->pressButton(mode);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(openedOn, QStringLiteral("On"));
    QCOMPARE(mode->text(), QStringLiteral("Off"));
    // The row shows the name "Off" while the index "0" is stored. It is read on the editor's
    // session because nothing has been applied.
    QCOMPARE(env.read(env.session.get(), QStringLiteral("SELECT PARAMVALUE FROM &schema.TEMPLATEPARAM "
                                                        "WHERE TEMPLATECONFIGID = 700 AND PARAMID = 524")),
             QStringList{QStringLiteral("0")});
}

void tst_Templates::versionChange_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("chosen");
    for (const QString &engine : kivtest::engines()) {
        QTest::newRow(qPrintable(engine + QStringLiteral(":moved"))) << engine << true;
        QTest::newRow(qPrintable(engine + QStringLiteral(":picker cancelled"))) << engine << false;
    }
}

// The version picker, captioned with the application, leaves the template's own version
// out; a move keeps the values of parameters both versions have, is committed and tells
// the configurations window.
void tst_Templates::versionChange()
{
    QFETCH(QString, engine);
    QFETCH(bool, chosen);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // A window with the class name and caption of the configurations window, so that the list has
    // somebody to notify.
    win::WindowHandle configurations(QStringLiteral("TfmConfiguration"));
    configurations.setTitle(QStringLiteral("Группы конфигураций")); // the configurations window's caption
    // The message number is looked up by its text, so the text here must be the same as the one
    // the sender registers. Otherwise told would stay 0.
    const quint32 updateMessage = win::WindowRegistry::instance().registerWindowMessage(QStringLiteral("UpdateConfigs broadcast message"));
    int told = 0;
    // Counts only the update message. Other messages are answered with 0 and do not disturb the
    // count.
    configurations.setHandler([&](quint32 msg, quintptr, qintptr) {
        told += msg == updateMessage ? 1 : 0;
        return qintptr(0);
    });
    TfmTemplate *form = env.open();
    form->show();
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 700));
    // Gives 521 a value different from its default "x". After the move "kept" can only come from
    // the template itself, whereas "x" could have been filled in anew. The change is left
    // uncommitted, and the commit made by the move carries it along.
    env.exec(QStringLiteral("UPDATE &schema.TEMPLATEPARAM SET PARAMVALUE = 'kept' WHERE TEMPLATECONFIGID = 700 AND PARAMID = 521"));
    QList<int> offered;
    QString caption;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *versions = qobject_cast<TfmSelectAppVer *>(dialog);
        if (!versions)
            return int(QDialog::Rejected);
        versions->show();
        caption = versions->windowTitle();
        // Walking through all records leaves the cursor at the end, so first() is called again
        // below before OK is pressed.
        for (versions->qList->first(); !versions->qList->isEof(); versions->qList->next())
            offered << versions->qList->value(QStringLiteral("APPLICATIONVERSIONID")).toInt();
        // The cancelled case leaves only after the caption and the offered versions have been
        // noted, so both are checked in either case.
        if (!chosen)
            return int(QDialog::Rejected);
        versions->qList->first();
        versions->OkBtn->click();
        return dialog->result();
    });
    // The success message is expected only after a real move. When the picker is cancelled an
    // unexpected message would have no answer.
    if (chosen)
        env.dialogs.answerMessage(win::DialogAnswer::Ok, QStringLiteral("Обновление версии приложения успешно завершено."));
    form->acChangeVersion->trigger();
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(offered, QList<int>{602});
    // The application's name stands apart from the word before it.
    QCOMPARE(caption, QStringLiteral("Версии ") + form->OraQuery1->value(QStringLiteral("APPNAME")).toString());
    QCOMPARE(told, chosen ? 1 : 0);
    QCOMPARE(env.committed(QStringLiteral("SELECT APPLICATIONVERSIONID FROM &schema.TEMPLATECONFIG WHERE TEMPLATECONFIGID = 700")),
             QStringList{chosen ? QStringLiteral("602") : QStringLiteral("601")});
    // Version 602 has only parameter 521, so the other four rows of the template are gone after
    // the move and this one remains with its value.
    if (chosen)
        QCOMPARE(env.committed(QStringLiteral("SELECT PARAMID, PARAMVALUE FROM &schema.TEMPLATEPARAM WHERE TEMPLATECONFIGID = 700")),
                 QStringList{QStringLiteral("521|kept")});
}

void tst_Templates::fileOperationAction_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<int>("appType");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("enabled");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))); };
        // Application types 1 and 2 enable the action, and type 500, the one the model inserts
        // itself, does not. The last row repeats type 1 with a mark to show that the mark alone
        // disables it.
        row("terminal application") << engine << 1 << false << true;
        row("file-operation application") << engine << 2 << false << true;
        row("other application type") << engine << 500 << false << false;
        row("marks") << engine << 1 << true << false;
    }
}

// File operations belong to templates of terminal and file-operation applications, one
// template at a time; no right is needed.
void tst_Templates::fileOperationAction()
{
    QFETCH(QString, engine);
    QFETCH(int, appType);
    QFETCH(bool, marked);
    QFETCH(bool, enabled);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The type is changed before the list is opened, so the list reads the new one. No commit is
    // needed because the form works on the same session.
    env.exec(QStringLiteral("UPDATE &schema.APPLICATION SET APPTYPEID = %1 WHERE APPID = 501").arg(appType));
    // Every right after the first is withheld, so an enabled action cannot be due to one of them.
    TfmTemplate *form = env.open(QStringLiteral("100000"));
    form->show();
    QVERIFY(form->OraQuery1->locate(QStringLiteral("TEMPLATECONFIGID"), 700));
    if (marked)
        form->pdbgrTemplate->AddMark();
    form->UpdateEditActions();
    QCOMPARE(form->acFileOperation->isEnabled(), enabled);
}

// A title click on the software column orders the list by whether builds exist, not by
// the column's own empty text.
void tst_Templates::softwareColumnSortsByFlag()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    // The build belongs to version 602 only. Of the three templates just 702 uses that version, so
    // exactly one row of the list has the flag set. Both inserts come before the list is opened.
    env.exec(QStringLiteral("INSERT INTO &schema.APPBUILD (APPBUILDID, APPID, BUILDCONFIGID, APPBUILDNAME) VALUES (900, 501, 1, 'b')"));
    env.exec(QStringLiteral("INSERT INTO &schema.APPBUILD_VER (APPBUILDID, APPLICATIONVERSIONID) VALUES (900, 602)"));
    TfmTemplate *form = env.open();
    form->show();
    TPlusDBGrid *grid = form->pdbgrTemplate;
    int column = -1;
    // The column is found by its field name because its position in the grid is not fixed for this
    // test; -1 means that it is missing.
    for (int i = 0; i < grid->ColumnsCount(); ++i)
        if (grid->Columns(i)->FieldName() == QLatin1String("NF1"))
            column = i;
    QVERIFY(column >= 0);
    // Calls the grid's title-click handler directly with the column and its field, in place of a
    // mouse click on the header.
    grid->pTitleBtnClick(grid, column, form->OraQuery1->findField(QStringLiteral("NF1")));
    QStringList order;
    // The flag is read from the query in its new order. NF1 is the field of the clicked column,
    // while EXISTFILE holds the value the order has to follow.
    for (form->OraQuery1->first(); !form->OraQuery1->isEof(); form->OraQuery1->next())
        order << form->OraQuery1->value(QStringLiteral("EXISTFILE")).toString();
    // The first click sorts descending: the one template with builds (702) comes first.
    QCOMPARE(order, QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")}));
}

// Supplies main() with an application object and runs the slots. The class is declared in this
// source file, so the generated moc code has to be included below it.
QTEST_MAIN(tst_Templates)
#include "tst_templates.moc"

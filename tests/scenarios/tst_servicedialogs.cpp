// The services' own dialogs as the operator meets them in the real host: the program
// folder's modules and pictures, the demo database of each engine, each language. Every
// button shows what it does, a picker chooses its current row with OK or Enter, and each
// dialog opens wide enough for its caption and its texts.

#include "formjudge.h"
#include "hostroad.h"

#include "EditPanel.h"
#include "MainPultronIMPL.h"
#include "titlefit.h"
#include "testing/scripteddialogs.h"
#include "uConnectDialog.h"
#include "uPlusDBGridCustom.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <functional>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The host of a case on its engine: started in a language (25 or 9) and logged in as the
// road's administrator.
struct Host
{
    explicit Host(const QString &engine) : road(engine) {}

    bool start(const QString &language)
    {
        dialogs.runDialog(HostRoad::logIn(road.server().adminPassword()));
        main = road.start(road.switches() << s("/langid=") + language);
        return main != nullptr;
    }

    HostRoad road;
    win::ScriptedDialogs dialogs;
    TfmMain *main = nullptr;
};

void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

// Key pressed in the window's list, which has the focus, as the operator presses it.
void pressInList(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    TPlusDBGridCustom *grid = nullptr;
    for (TPlusDBGridCustom *g : window->findChildren<TPlusDBGridCustom *>())
        if (g->isVisible() && g->window() == window && !grid)
            grid = g;
    QVERIFY2(grid, qPrintable(window->objectName()));
    activate(window);
    grid->setFocus();
    if (!grid->currentIndex().isValid() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, key, modifiers);
}

// The button that runs Command: its own, or the one of a tool bar that shows it.
QAbstractButton *buttonOf(QWidget *window, const QString &command)
{
    auto *action = window->findChild<QAction *>(command);
    if (!action)
        return nullptr;
    for (QToolButton *button : window->findChildren<QToolButton *>())
        if (button->defaultAction() == action && button->isVisible())
            return button;
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action)); button && button->isVisible())
            return button;
    return nullptr;
}

// The button pressed as the operator presses it: a click at its middle.
void click(QAbstractButton *button)
{
    activate(button->window());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// What keeps a button from telling what it does: shown with neither a text nor a picture
// (its picture drawn with no pixel), or with its text cut.
QString blankButton(const QAbstractButton *button)
{
    if (!button || !button->isVisible())
        return s("not shown");
    const bool picture = !button->icon().isNull() && [&] {
        const QImage image = button->icon().pixmap(button->iconSize()).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    }();
    const QString text = QString(button->text()).remove(u'&').trimmed();
    if (!picture && text.isEmpty())
        return s("shows neither a picture nor a text");
    if (!picture && button->fontMetrics().horizontalAdvance(text) > button->contentsRect().width() - 4)
        return s("its text \"%1\" is cut").arg(text);
    return {};
}

// What keeps a dialog's caption and texts from reading whole: a width below its caption's,
// a label or button cut (FormJudge), a field's text cut, a wrapped text given less height
// than it takes or wrapped into a narrow column.
QStringList cutTexts(QWidget *dialog, int language)
{
    QStringList faults;
    const int least = win::titleBarWidth(dialog, dialog->windowTitle());
    if (dialog->width() < least)
        faults << s("%1: the caption \"%2\" takes %3 px, the window is %4 px wide")
                      .arg(dialog->objectName(), dialog->windowTitle())
                      .arg(least)
                      .arg(dialog->width());
    FormJudge judge(language);
    judge.judgeFit(dialog);
    faults << judge.takeFaults();
    // A field's text, up to forty digits of it (the frame and margins take some eight pixels).
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        if (edit->isVisible() && edit->contentsRect().width() - 8
                                     < qMin(edit->fontMetrics().horizontalAdvance(edit->text()), edit->fontMetrics().horizontalAdvance(QString(40, u'0'))))
            faults << s("%1: \"%2\" is cut").arg(edit->objectName(), edit->text());
    // A wrapped text: shown whole, each of its lines in two at most rather than a narrow column.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->isVisible() || !label->wordWrap())
            continue;
        if (label->height() < label->heightForWidth(label->width()))
            faults << s("%1: \"%2\" shows %3 of its %4 px").arg(label->objectName(), label->text()).arg(label->height()).arg(label->heightForWidth(label->width()));
        const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), 0, label->margin(), 0));
        for (const QString &line : QString(label->text()).replace(s("\r\n"), s("\n")).split(u'\n')) {
            const int height = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, line).height();
            if (height > 2 * label->fontMetrics().lineSpacing())
                faults << s("%1: \"%2\" wraps into a column of %3 px").arg(label->objectName(), line).arg(room.width());
        }
    }
    return faults;
}

QTreeWidgetItem *itemWithText(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).trimmed() == text)
            return *it;
    return nullptr;
}

} // namespace

class tst_ServiceDialogs : public QObject
{
    Q_OBJECT
private slots:
    void templateCreate_data();
    void templateCreate();
    void fileOperationAdd_data();
    void fileOperationAdd();
    void dialogWidths_data();
    void dialogWidths();
};

// Rows of engine and language: Russian on the embedded engine, English on the server.
static void addEngineLanguageRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("language");
    QTest::newRow("sqlite:ru") << s("sqlite") << s("25");
    QTest::newRow("postgres:en") << s("postgres") << s("9");
}

void tst_ServiceDialogs::templateCreate_data() { addEngineLanguageRows(); }

// A template created as the operator creates one: Insert in the template list, the
// application button of the dialog (which shows what it does), Enter on an application
// and on one of its versions, a name typed, OK. The new template holds that version; each
// dialog reads whole.
void tst_ServiceDialogs::templateCreate()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    Host host(engine);
    KIV_REQUIRE_ROAD(host.road);
    QVERIFY(host.start(language));
    QWidget *templates = host.road.openService(s("fmTemplate"));
    QVERIFY(templates);

    QString appButton, pickerOk, versionOk, chosenApp, shownApp, shownVersion;
    bool pickerOkEnabled = false, versionOkEnabled = false, created = false;
    QStringList cut;
    host.dialogs.runDialog([&](QDialog *editor) {
        editor->show();
        HostRoad::shot(editor, QString::fromLatin1(QTest::currentDataTag()) + s("-template-create"));
        cut << cutTexts(editor, language.toInt());
        QAbstractButton *select = buttonOf(editor, s("acSelectApp"));
        appButton = blankButton(select);
        if (!select)
            return int(QDialog::Rejected);
        host.dialogs.runDialog([&](QDialog *apps) {
            apps->show();
            HostRoad::shot(apps, QString::fromLatin1(QTest::currentDataTag()) + s("-application-picker"));
            cut << cutTexts(apps, language.toInt());
            auto *ok = apps->findChild<QPushButton *>(s("OkBtn"));
            pickerOk = blankButton(ok);
            pickerOkEnabled = ok->isEnabled();
            auto *grid = apps->findChild<TPlusDBGridCustom *>(s("grdList"));
            chosenApp = grid->cellText(grid->currentIndex().row(), 0);
            host.dialogs.runDialog([&](QDialog *versions) {
                versions->show();
                HostRoad::shot(versions, QString::fromLatin1(QTest::currentDataTag()) + s("-version-picker"));
                cut << cutTexts(versions, language.toInt());
                auto *ok = versions->findChild<QPushButton *>(s("OkBtn"));
                versionOk = blankButton(ok);
                versionOkEnabled = ok->isEnabled();
                pressInList(versions, Qt::Key_Return);
                return versions->result();
            });
            pressInList(apps, Qt::Key_Return);
            return apps->result();
        });
        click(select);
        shownApp = editor->findChild<QLineEdit *>(s("edAppName"))->text();
        shownVersion = editor->findChild<QLineEdit *>(s("edAppVersion"))->text();
        auto *name = editor->findChild<QLineEdit *>(s("edTemplateName"));
        name->setFocus();
        QTest::keyClicks(name, s("Operator template"));
        click(editor->findChild<QPushButton *>(s("OkBtn")));
        created = editor->result() == QDialog::Accepted;
        return editor->result();
    });
    pressInList(templates, Qt::Key_Insert);
    QCOMPARE(host.dialogs.remaining(), 0);
    QVERIFY2(appButton.isEmpty(), qPrintable(s("the application button: ") + appButton));
    QVERIFY2(pickerOk.isEmpty() && versionOk.isEmpty(), qPrintable(pickerOk + u';' + versionOk));
    // OK chooses the current row as soon as there is one.
    QVERIFY(pickerOkEnabled);
    QVERIFY(versionOkEnabled);
    QVERIFY(!chosenApp.isEmpty());
    QCOMPARE(shownApp, chosenApp);
    QVERIFY(!shownVersion.isEmpty());
    QVERIFY(created);
    QCOMPARE(host.road.committedValue(s("SELECT a.APPNAME || ' ' || av.APPVER FROM &schema.TEMPLATECONFIG t "
                                   "JOIN &schema.V_FULLAPPVERSION av ON av.APPLICATIONVERSIONID = t.APPLICATIONVERSIONID "
                                   "JOIN &schema.V_FULLAPP a ON a.APPID = av.APPID WHERE t.TEMPLATECONFIGNAME = :N"),
                                 {{s("N"), s("Operator template")}})
                 .toString(),
             chosenApp + u' ' + shownVersion);
    QVERIFY2(host.dialogs.messages().isEmpty(), qPrintable(host.dialogs.log().join(u'\n')));
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void tst_ServiceDialogs::fileOperationAdd_data() { addEngineLanguageRows(); }

// A file operation added to the current template as the operator adds one: the file
// operations' command of the template list, the add command, the browse button (which
// shows what it does) choosing a file, OK, then OK of the list. The template holds it;
// each dialog reads whole, the chosen path too.
void tst_ServiceDialogs::fileOperationAdd()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    Host host(engine);
    KIV_REQUIRE_ROAD(host.road);
    const QString file = QDir(host.road.homeFolder()).filePath(s("terminal.cfg"));
    {
        QFile body(file);
        QVERIFY(body.open(QIODevice::WriteOnly));
        body.write("MODE=1\r\n");
    }
    QVERIFY(host.start(language));
    QWidget *templates = host.road.openService(s("fmTemplate"));
    QVERIFY(templates);
    const QString operations = s("SELECT COUNT(*) FROM &schema.TEMPLATEFILEOPERATION WHERE PARAMVALUE LIKE '%terminal.cfg'");
    QCOMPARE(host.road.committedValue(operations).toInt(), 0);
    QAbstractButton *command = buttonOf(templates, s("acFileOperation"));
    QVERIFY2(command, "the file operations are offered on no tool bar");

    QString browse, typedName;
    QStringList cut;
    host.dialogs.runDialog([&](QDialog *list) {
        list->show();
        HostRoad::shot(list, QString::fromLatin1(QTest::currentDataTag()) + s("-file-operations"));
        cut << cutTexts(list, language.toInt());
        QAbstractButton *add = buttonOf(list, s("acAddOperation"));
        if (!add)
            return int(QDialog::Rejected);
        host.dialogs.runDialog([&](QDialog *dialog) {
            dialog->show();
            HostRoad::shot(dialog, QString::fromLatin1(QTest::currentDataTag()) + s("-file-operation-add"));
            cut << cutTexts(dialog, language.toInt());
            QAbstractButton *button = buttonOf(dialog, s("acAddTFileOper"));
            browse = blankButton(button);
            if (!button)
                return int(QDialog::Rejected);
            host.dialogs.answerOpenFile(file);
            click(button);
            typedName = dialog->findChild<QLineEdit *>(s("edtFileName"))->text();
            // The chosen file's path reads whole.
            cut << cutTexts(dialog, language.toInt());
            // The run's times, taken as read.
            host.dialogs.answerMessage(win::DialogAnswer::Ok);
            click(dialog->findChild<QPushButton *>(s("OkBtn")));
            return dialog->result();
        });
        click(add);
        click(list->findChild<QPushButton *>(s("OkBtn")));
        return list->result();
    });
    click(command);
    QCOMPARE(host.dialogs.remaining(), 0);
    QVERIFY2(browse.isEmpty(), qPrintable(s("the browse button: ") + browse));
    QCOMPARE(typedName, file);
    // Committed with the list's OK: the rows of the load command name the file.
    QVERIFY(host.road.committedValue(operations).toInt() > 0);
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void tst_ServiceDialogs::dialogWidths_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("language");
    QTest::newRow("ru") << s("sqlite") << s("25");
    QTest::newRow("en") << s("sqlite") << s("9");
}

// The job-title dialog, opened to add and to change, the staff editor and its job-title
// picker, and the pool dialog of the configuration body editor, opened by a click on a
// parameter's flag: each reads whole.
void tst_ServiceDialogs::dialogWidths()
{
    QFETCH(QString, engine);
    QFETCH(QString, language);
    Host host(engine);
    KIV_REQUIRE_ROAD(host.road);
    QVERIFY(host.start(language));
    QStringList faults;
    QStringList seen;
    const auto lookAt = [&](QDialog *dialog) {
        dialog->show();
        HostRoad::shot(dialog, QString::fromLatin1(QTest::currentDataTag()) + u'-' + dialog->objectName() + u'-' + QString::number(seen.size()));
        seen << dialog->windowTitle();
        faults << cutTexts(dialog, language.toInt());
        return int(QDialog::Rejected);
    };

    QWidget *jobs = host.road.openService(s("FormJobTitle"));
    QVERIFY(jobs);
    for (const Qt::Key key : {Qt::Key_Insert, Qt::Key_F4}) {
        host.dialogs.runDialog(lookAt);
        pressInList(jobs, key);
        QCOMPARE(host.dialogs.remaining(), 0);
    }

    // A member of staff's job title is changed in the job-title picker of his editor.
    QWidget *staff = host.road.openService(s("FormEmploye"));
    QVERIFY(staff);
    host.dialogs.runDialog([&](QDialog *editor) {
        lookAt(editor);
        auto *jobTitle = editor->findChild<TEditPanel *>(s("epJobTitle"));
        if (!jobTitle)
            return int(QDialog::Rejected);
        host.dialogs.runDialog(lookAt);
        click(jobTitle->GetActBtn());
        return int(QDialog::Rejected);
    });
    pressInList(staff, Qt::Key_F4);
    QCOMPARE(host.dialogs.remaining(), 0);

    QWidget *configurations = host.road.openService(s("fmConfiguration"));
    QVERIFY(configurations);
    bool flagClicked = false;
    host.dialogs.runDialog([&](QDialog *editor) {
        editor->show();
        auto *tree = editor->findChild<QTreeWidget *>(s("tvTree"));
        auto *inspector = editor->findChild<QTreeWidget *>(s("dxinspArea"));
        QTreeWidgetItem *section = tree ? itemWithText(tree, s("Связь")) : nullptr;
        if (!section || !inspector)
            return int(QDialog::Rejected);
        tree->setCurrentItem(section);
        QCoreApplication::processEvents();
        QTreeWidgetItem *row = itemWithText(inspector, s("Скорость"));
        if (!row)
            return int(QDialog::Rejected);
        host.dialogs.runDialog(lookAt);
        const QRect rect = inspector->visualItemRect(row);
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
        flagClicked = true;
        return int(QDialog::Rejected);
    });
    pressInList(configurations, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(flagClicked);
    QCOMPARE(host.dialogs.remaining(), 0);
    QCOMPARE(int(seen.size()), 5);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(tst_ServiceDialogs)
#include "tst_servicedialogs.moc"

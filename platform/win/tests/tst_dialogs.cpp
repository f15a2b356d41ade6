#include "apptranslations.h"
#include "dialogs.h"
#include "testing/scripteddialogs.h"

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;
using win::DialogAnswer;
using win::Dialogs;
using win::ScriptedDialogs;
namespace Flag = win::MessageBoxFlag;

Q_DECLARE_METATYPE(win::DialogAnswer)
Q_DECLARE_METATYPE(win::MessageIcon)
Q_DECLARE_METATYPE(win::MessageDlgType)

namespace {

// A modal form of the kind the system runs through the service.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        edit = new QLineEdit(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(edit);
    }
    QLineEdit *edit;
};

// Code under test: saves settings the way the applet does, asking through the service.
QString saveSettings(QString &log)
{
    Dialogs &dialogs = Dialogs::instance();
    if (dialogs.messageBox(nullptr, u"Сохранить настройки?"_s, u"KIV"_s, Flag::YesNoCancel | Flag::IconQuestion)
        != int(DialogAnswer::Yes))
        return {};
    win::FileDialogRequest request;
    request.title = u"Save KIV Load Server Settings in File"_s;
    request.filter = u"REGISTRY FILES (*.reg)|*.reg"_s;
    request.defaultSuffix = u"reg"_s;
    const QString file = dialogs.saveFileName(request);
    if (file.isEmpty())
        return {};
    QString comment = u"none"_s;
    if (!dialogs.inputQuery(nullptr, u"KIV"_s, u"Комментарий"_s, comment))
        comment = u"cancelled"_s;
    NameDialog form;
    const int result = dialogs.exec(&form);
    log = u"%1|%2|%3|%4"_s.arg(file, comment).arg(result).arg(form.edit->text());
    return file;
}

void answerNextMessageBox(QMessageBox::StandardButton button, bool escape)
{
    QTimer::singleShot(0, [button, escape] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(button)->click();
    });
}

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void scriptedRun();
    void scriptedCancel();
    void unexpectedDialogFailsTheTest_data();
    void unexpectedDialogFailsTheTest();
    void scriptedServiceIsRemovedWithIt();
    void requestFromFlags_data();
    void requestFromFlags();
    void messageDlg_data();
    void messageDlg();
    void qtFilter_data();
    void qtFilter();
    void widgetMessageBox_data();
    void widgetMessageBox();
    void qtOwnTextsInLanguage_data();
    void qtOwnTextsInLanguage();
    void windowsShowTheirTitlesWhole_data();
    void windowsShowTheirTitlesWhole();
};

void tst_Dialogs::scriptedRun()
{
    ScriptedDialogs script;
    script.answerMessage(DialogAnswer::Yes, u"Сохранить"_s)
        .answerSaveFile(u"/tmp/kiv.reg"_s)
        .answerInput(u"ночная выгрузка"_s)
        .runDialog([](QDialog *dialog) {
            static_cast<NameDialog *>(dialog)->edit->setText(u"admin"_s);
            return int(QDialog::Accepted);
        });
    QString log;
    QCOMPARE(saveSettings(log), u"/tmp/kiv.reg"_s);
    QCOMPARE(log, u"/tmp/kiv.reg|ночная выгрузка|1|admin"_s);
    QCOMPARE(script.remaining(), 0);
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(script.messages().size(), 1);
    QCOMPARE(script.messages().first().icon, win::MessageIcon::Question);
    QCOMPARE(script.fileRequests().first().filter, u"REGISTRY FILES (*.reg)|*.reg"_s);
    QCOMPARE(script.log().size(), 4);
}

void tst_Dialogs::scriptedCancel()
{
    ScriptedDialogs script;
    script.answerMessage(DialogAnswer::Yes).answerSaveFile(QString());
    QString log;
    QCOMPARE(saveSettings(log), QString());
    QCOMPARE(log, QString());
    QCOMPARE(script.remaining(), 0);

    script.answerMessage(DialogAnswer::Yes).answerSaveFile(u"a.reg"_s).answerInput(u"x"_s, false).runDialog(
        [](QDialog *) { return int(QDialog::Rejected); });
    QCOMPARE(saveSettings(log), u"a.reg"_s);
    QCOMPARE(log, u"a.reg|cancelled|0|"_s);
}

void tst_Dialogs::unexpectedDialogFailsTheTest_data()
{
    QTest::addColumn<int>("scriptKind");  // -1: empty script
    QTest::addColumn<DialogAnswer>("answer");

    QTest::newRow("script used up") << -1 << DialogAnswer::Ok;
    QTest::newRow("other kind expected") << int(ScriptedDialogs::Kind::OpenFile) << DialogAnswer::Ok;
    QTest::newRow("answer not offered") << int(ScriptedDialogs::Kind::Message) << DialogAnswer::Retry;
}

void tst_Dialogs::unexpectedDialogFailsTheTest()
{
    QFETCH(int, scriptKind);
    QFETCH(DialogAnswer, answer);

    ScriptedDialogs script;
    if (scriptKind == int(ScriptedDialogs::Kind::OpenFile))
        script.answerOpenFile(u"x"_s);
    else if (scriptKind == int(ScriptedDialogs::Kind::Message))
        script.answerMessage(answer);
    QEXPECT_FAIL("", "the scripted service fails the test on a dialog it did not expect", Continue);
    const int got = script.messageBox(nullptr, u"Unexpected"_s, u"Caption"_s, Flag::OkCancel);
    QCOMPARE(script.unexpected(), 1);
    QCOMPARE(got, int(DialogAnswer::Cancel));
}

void tst_Dialogs::scriptedServiceIsRemovedWithIt()
{
    Dialogs *before = &Dialogs::instance();
    {
        ScriptedDialogs script;
        QCOMPARE(&Dialogs::instance(), static_cast<Dialogs *>(&script));
    }
    QCOMPARE(&Dialogs::instance(), before);
}

void tst_Dialogs::requestFromFlags_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QList<DialogAnswer>>("buttons");
    QTest::addColumn<win::MessageIcon>("icon");
    QTest::addColumn<DialogAnswer>("defaultButton");
    QTest::addColumn<bool>("topMost");

    using A = DialogAnswer;
    using I = win::MessageIcon;
    QTest::newRow("ok") << Flag::Ok << QList<A>{A::Ok} << I::None << A::Ok << false;
    QTest::newRow("error, top-most, task-modal") << (Flag::IconError | Flag::TopMost | Flag::TaskModal)
                                                 << QList<A>{A::Ok} << I::Error << A::Ok << true;
    QTest::newRow("ok cancel, second default") << (Flag::OkCancel | Flag::DefaultButton2)
                                               << QList<A>{A::Ok, A::Cancel} << I::None << A::Cancel << false;
    QTest::newRow("abort retry ignore, third") << (Flag::AbortRetryIgnore | Flag::DefaultButton3 | Flag::IconWarning)
                                               << QList<A>{A::Abort, A::Retry, A::Ignore} << I::Warning << A::Ignore
                                               << false;
    QTest::newRow("yes no cancel") << (Flag::YesNoCancel | Flag::IconQuestion)
                                   << QList<A>{A::Yes, A::No, A::Cancel} << I::Question << A::Yes << false;
    QTest::newRow("yes no, third default falls back") << (Flag::YesNo | Flag::DefaultButton3 | Flag::IconInformation)
                                                      << QList<A>{A::Yes, A::No} << I::Information << A::Yes << false;
    QTest::newRow("retry cancel") << Flag::RetryCancel << QList<A>{A::Retry, A::Cancel} << I::None << A::Retry
                                  << false;
}

void tst_Dialogs::requestFromFlags()
{
    QFETCH(quint32, flags);
    QFETCH(QList<DialogAnswer>, buttons);
    QFETCH(win::MessageIcon, icon);
    QFETCH(DialogAnswer, defaultButton);
    QFETCH(bool, topMost);

    const win::MessageRequest r = Dialogs::requestFromFlags(u"text"_s, u"caption"_s, flags);
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.icon, icon);
    QCOMPARE(r.defaultButton, defaultButton);
    QCOMPARE(r.topMost, topMost);
    QCOMPARE(r.text, u"text"_s);
    QCOMPARE(r.caption, u"caption"_s);
}

void tst_Dialogs::messageDlg_data()
{
    QTest::addColumn<win::MessageDlgType>("type");
    QTest::addColumn<QList<DialogAnswer>>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<win::MessageIcon>("icon");
    QTest::addColumn<DialogAnswer>("defaultButton");

    using A = DialogAnswer;
    using T = win::MessageDlgType;
    using I = win::MessageIcon;
    QTest::newRow("warning") << T::Warning << QList<A>{A::Ok} << u"Warning"_s << I::Warning << A::Ok;
    QTest::newRow("error") << T::Error << QList<A>{A::Ok, A::Cancel} << u"Error"_s << I::Error << A::Ok;
    QTest::newRow("information") << T::Information << QList<A>{} << u"Information"_s << I::Information << A::Ok;
    QTest::newRow("confirmation") << T::Confirmation << QList<A>{A::No, A::Yes} << u"Confirm"_s << I::Question
                                  << A::Yes;
    QTest::newRow("custom") << T::Custom << QList<A>{A::Retry, A::Abort} << u"tst_dialogs"_s << I::None << A::Retry;
}

void tst_Dialogs::messageDlg()
{
    QFETCH(win::MessageDlgType, type);
    QFETCH(QList<DialogAnswer>, buttons);
    QFETCH(QString, caption);
    QFETCH(win::MessageIcon, icon);
    QFETCH(DialogAnswer, defaultButton);

    ScriptedDialogs script;
    script.answerMessage(defaultButton);
    QCOMPARE(script.messageDlg(u"Запись не найдена"_s, type, buttons), defaultButton);
    const win::MessageRequest r = script.messages().constFirst();
    QCOMPARE(r.caption, caption);
    QCOMPARE(r.icon, icon);
    QCOMPARE(r.defaultButton, defaultButton);
    QCOMPARE(r.buttons, buttons.isEmpty() ? QList<DialogAnswer>{DialogAnswer::Ok} : buttons);
}

void tst_Dialogs::qtFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");

    QTest::newRow("caption shows its pattern") << u"REGISTRY FILES (*.reg)|*.reg"_s << u"REGISTRY FILES (*.reg)"_s;
    QTest::newRow("two, several patterns") << u"XML|*.xml;*.XML|Все файлы|*.*"_s
                                           << u"XML (*.xml *.XML);;Все файлы (*)"_s;
    QTest::newRow("every file, shown as on Windows") << u"Файлы XML (*.xml)|*.xml|Все файлы (*.*)|*.*"_s
                                                     << u"Файлы XML (*.xml);;Все файлы (*)"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("description without patterns") << u"Broken"_s << QString();
}

void tst_Dialogs::qtFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(Dialogs::qtFilter(filter), qt);
}

void tst_Dialogs::widgetMessageBox_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<int>("button");  // QMessageBox::StandardButton to click
    QTest::addColumn<bool>("escape");
    QTest::addColumn<DialogAnswer>("answer");

    QTest::newRow("yes") << Flag::YesNoCancel << int(QMessageBox::Yes) << false << DialogAnswer::Yes;
    QTest::newRow("no") << Flag::YesNo << int(QMessageBox::No) << false << DialogAnswer::No;
    QTest::newRow("retry") << Flag::AbortRetryIgnore << int(QMessageBox::Retry) << false << DialogAnswer::Retry;
    QTest::newRow("escape cancels") << Flag::YesNoCancel << 0 << true << DialogAnswer::Cancel;
    QTest::newRow("escape on yes/no is no") << Flag::YesNo << 0 << true << DialogAnswer::No;
    QTest::newRow("escape on ok") << Flag::Ok << 0 << true << DialogAnswer::Ok;
}

void tst_Dialogs::widgetMessageBox()
{
    QFETCH(quint32, flags);
    QFETCH(int, button);
    QFETCH(bool, escape);
    QFETCH(DialogAnswer, answer);

    Dialogs &widgets = Dialogs::instance();
    answerNextMessageBox(QMessageBox::StandardButton(button), escape);
    QCOMPARE(widgets.messageBox(nullptr, u"Text"_s, u"Caption"_s, flags), int(answer));
}

void tst_Dialogs::qtOwnTextsInLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("buttons");  // Yes, No
    QTest::addColumn<QStringList>("fileDialog"); // Look in, File name, Cancel
    QTest::newRow("ru") << QLocale(QLocale::Russian) << QStringList{u"Да"_s, u"Нет"_s}
                        << QStringList{u"Перейти к:"_s, u"Имя файла:"_s, u"Отмена"_s};
    QTest::newRow("en") << QLocale(QLocale::English) << QStringList{u"Yes"_s, u"No"_s}
                        << QStringList{u"Look in:"_s, u"File name:"_s, u"Cancel"_s};
}

// What Qt draws itself (the buttons of a message box, the file dialog) speaks the
// operator's language once the language's translations are installed.
void tst_Dialogs::qtOwnTextsInLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, fileDialog);
    win::AppTranslations::setLanguage(locale);
    const auto plain = [](QString text) { return text.remove(u'&'); };
    QStringList shownButtons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownButtons << plain(box->button(QMessageBox::Yes)->text()) << plain(box->button(QMessageBox::No)->text());
        box->button(QMessageBox::No)->click();
    });
    QCOMPARE(Dialogs::instance().messageBox(nullptr, u"Text"_s, u"Caption"_s, Flag::YesNo), int(DialogAnswer::No));
    QCOMPARE(shownButtons, buttons);

    QStringList shownLabels;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (QFileDialog::DialogLabel label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::Reject})
            shownLabels << plain(dialog->labelText(label));
        dialog->reject();
    });
    win::FileDialogRequest request;
    request.title = u"Открыть"_s;
    QVERIFY(Dialogs::instance().openFileName(request).isEmpty());
    QCOMPARE(shownLabels, fileDialog);
    win::AppTranslations::setLanguage(QLocale(QLocale::English));
}

void tst_Dialogs::windowsShowTheirTitlesWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("delete box ru") << u"box"_s << u"Удаление записи"_s << u"Удалить?"_s;
    QTest::newRow("delete box en") << u"box"_s << u"Deleting a record"_s << u"Delete?"_s;
    QTest::newRow("error box ru") << u"box"_s << u"Ошибка при сохранении параметров терминала"_s << u"Нет связи"_s;
    QTest::newRow("job title dialog ru") << u"form"_s << u"Добавление должности"_s << QString();
    QTest::newRow("job title dialog en") << u"form"_s << u"Adding a job title"_s << QString();
    QTest::newRow("input ru") << u"input"_s << u"Название новой схемы подключения"_s << u"Имя"_s;
    QTest::newRow("input en") << u"input"_s << u"Name of the new connection scheme"_s << u"Name"_s;
    QTest::newRow("longer than the screen") << u"box"_s << QString(400, u'Ш') << u"Text"_s;
}

// A window manager cuts a title its bar has no room for; the bar holds the title in a bold
// face beside the window's icon and three buttons, some hundred pixels. Boxes and forms
// that size themselves by their few contents are as wide as their titles, within the
// screen, and stay centred over the window that opened them.
void tst_Dialogs::windowsShowTheirTitlesWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int needed = qMin(QFontMetrics(bold).horizontalAdvance(title) + 100, screen.width());
    QWidget owner;
    owner.setGeometry(screen.left() + 40, screen.top() + 40, 500, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QRect shown;
    int client = 0;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), title);
        // As it stands once shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        shown = window->frameGeometry();
        client = window->width();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    if (kind == u"box") {
        Dialogs::instance().messageBox(&owner, text, title, Flag::YesNo | Flag::IconQuestion);
    } else if (kind == u"input") {
        QString value;
        Dialogs::instance().inputQuery(&owner, title, text, value);
    } else {
        NameDialog form;
        form.setParent(&owner, Qt::Dialog);
        form.setWindowTitle(title);
        Dialogs::instance().exec(&form);
    }
    QVERIFY2(shown.width() >= needed, qPrintable(u"%1 of %2 pixels"_s.arg(shown.width()).arg(needed)));
    QVERIFY2(client <= screen.width(), qPrintable(u"%1 of %2 pixels"_s.arg(client).arg(screen.width())));
    if (needed < screen.width() * 3 / 4)
        QVERIFY2(qAbs(shown.center().x() - owner.frameGeometry().center().x()) <= 2,
                 qPrintable(u"%1 over %2"_s.arg(shown.center().x()).arg(owner.frameGeometry().center().x())));
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"

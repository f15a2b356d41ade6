#include "datasource.h"
#include "inifile.h"
#include "query.h"
#include "serveradmin.h"
#include "session.h"
#include "testing/scripteddialogs.h"
#include "uEnvOptions.h"
#include "uFunc.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

// A configuration list of the names a and b on a throw-away embedded server.
struct ConfigList
{
    QTemporaryDir folder;
    db::Session session;
    db::Query query{&session};
    db::DataSource source{&query};

    ConfigList()
    {
        db::ServerAdmin::createServer(folder.path());
        session.connectOwner(folder.path());
        query.setSql("SELECT 'a' AS NAME UNION ALL SELECT 'b' AS NAME");
        query.open();
    }
};

class tst_EnvOptions : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void groups();
    void badGroupEntry();
    void saveNewName();
    void saveExistingName_data();
    void saveExistingName();
    void badNameRefused_data();
    void badNameRefused();
    void saveNeedsList();
    void deleteRules();
    void checkComp();

private:
    QTemporaryDir m_dir;
};

void tst_EnvOptions::init()
{
    QFile::remove(m_dir.filePath("Settings.ini"));
    SetIniFile(m_dir.filePath("Settings.ini"));
}

void tst_EnvOptions::groups()
{
    TEnvOptions options;
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *dialog) {
        for (QCheckBox *box : static_cast<TFCheckGroup *>(dialog)->Boxes())
            box->setChecked(box->property("Tag").toInt() == 2 || box->property("Tag").toInt() == 5);
        return QDialog::Accepted;
    });
    QList<int> checkedOnOpen;
    dialogs.runDialog([&checkedOnOpen](QDialog *dialog) {
        for (QCheckBox *box : static_cast<TFCheckGroup *>(dialog)->Boxes()) {
            if (box->isChecked())
                checkedOnOpen.append(box->property("Tag").toInt());
        }
        return QDialog::Rejected;
    });
    options.Frame()->ToolButton(4)->click();
    QCOMPARE(rtl::IniFile(IniFileName()).readString("PROPSET", "psVal", "?"), QString("2,5"));
    options.Frame()->ToolButton(4)->click();
    QCOMPARE(checkedOnOpen, (QList<int>{2, 5}));
    QCOMPARE(rtl::IniFile(IniFileName()).readString("PROPSET", "psVal", "?"), QString("2,5"));
}

void tst_EnvOptions::badGroupEntry()
{
    rtl::IniFile(IniFileName()).writeString("PROPSET", "psVal", "2,x");
    TEnvOptions options;
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "'x' is not a valid integer value");
    options.Frame()->ToolButton(4)->click();
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_EnvOptions::saveNewName()
{
    ConfigList list;
    TEnvOptions options;
    options.SetDSGroup(&list.source);
    QCOMPARE(options.Frame()->DBComboBox1()->count(), 3);
    QCOMPARE(options.Frame()->DBComboBox1()->currentText(), QString("<NONE>"));
    QList<QPair<QString, bool>> saved;
    options.SetOnSetName([&saved](const QString &name, bool isNew) { saved.append({name, isNew}); });
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *dialog) {
        auto *combo = static_cast<TForm2 *>(dialog)->ComboBox1();
        if (combo->count() != 2 || combo->currentText() != "a")
            return int(QDialog::Rejected);
        combo->setEditText("c");
        return int(QDialog::Accepted);
    });
    options.Frame()->ToolButton(2)->click();
    QCOMPARE(saved, (QList<QPair<QString, bool>>{{"c", true}}));
    QCOMPARE(rtl::IniFile(IniFileName()).readString("PROPSET", "CmbBox", "?"), QString("a,b,c"));
    QCOMPARE(options.Frame()->DBComboBox1()->currentText(), QString("c"));
    QCOMPARE(options.ConfName(), QString("c"));
}

void tst_EnvOptions::saveExistingName_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("replaced") << true;
    QTest::newRow("kept") << false;
}

void tst_EnvOptions::saveExistingName()
{
    QFETCH(bool, confirm);
    ConfigList list;
    TEnvOptions options;
    options.SetDSGroup(&list.source);
    QList<QPair<QString, bool>> saved;
    options.SetOnSetName([&saved](const QString &name, bool isNew) { saved.append({name, isNew}); });
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *dialog) {
        static_cast<TForm2 *>(dialog)->ComboBox1()->setEditText("b");
        return int(QDialog::Accepted);
    });
    dialogs.answerMessage(confirm ? win::DialogAnswer::Ok : win::DialogAnswer::Cancel,
                          "\"b\" уже существует. Заменить?");
    options.Frame()->ToolButton(2)->click();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(saved.size(), confirm ? 1 : 0);
    if (confirm)
        QCOMPARE(saved.first(), qMakePair(QString("b"), false));
    QCOMPARE(rtl::IniFile(IniFileName()).readString("PROPSET", "CmbBox", "none"), QString("none"));
}

void tst_EnvOptions::saveNeedsList()
{
    TEnvOptions options;
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "DSrc or DSet = nil");
    options.Frame()->ToolButton(2)->click();
    QCOMPARE(dialogs.remaining(), 0);
}

void tst_EnvOptions::deleteRules()
{
    ConfigList list;
    TEnvOptions options;
    options.SetDSGroup(&list.source);
    win::ScriptedDialogs dialogs;
    dialogs.answerMessage(win::DialogAnswer::Ok, "Конфигурация \"<NONE>\" не может быть удалена");
    options.Frame()->ToolButton(5)->click();
    options.Frame()->DBComboBox1()->setCurrentIndex(2);
    dialogs.answerMessage(win::DialogAnswer::Ok, "Удалить конфигурацию: \"b\"?");
    options.Frame()->ToolButton(5)->click();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(dialogs.messages().value(0).caption, QString("Ошибка удаления"));
    QCOMPARE(options.Frame()->DBComboBox1()->currentIndex(), 0);
    QCOMPARE(options.Frame()->DBComboBox1()->count(), 3); // nothing stored is removed
}

void tst_EnvOptions::checkComp()
{
    QCheckBox box;
    box.setObjectName("chkDate");
    box.setChecked(true);
    TPropObj prop;
    QVERIFY(CheckComp(&box, prop));
    QCOMPARE(prop.controlName, QString("chkDate"));
    QCOMPARE(prop.propertyName, QString("Checked"));
    QCOMPARE(prop.value, QString("-1"));
    box.setChecked(false);
    QVERIFY(CheckComp(&box, prop));
    QCOMPARE(prop.value, QString("0"));
}

void tst_EnvOptions::badNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("comma") << "a,b";
    QTest::newRow("line break") << "first\nsecond";
    QTest::newRow("carriage return") << "first\r";
}

// A name that would break the stored list apart is refused and nothing is saved.
void tst_EnvOptions::badNameRefused()
{
    QFETCH(QString, name);
    ConfigList list;
    TEnvOptions options;
    options.SetDSGroup(&list.source);
    QList<QPair<QString, bool>> saved;
    options.SetOnSetName([&saved](const QString &n, bool isNew) { saved.append({n, isNew}); });
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&name](QDialog *dialog) {
        static_cast<TForm2 *>(dialog)->ComboBox1()->setEditText(name);
        return int(QDialog::Accepted);
    });
    dialogs.answerMessage(win::DialogAnswer::Ok, "не может содержать запятую или перевод строки");
    options.Frame()->ToolButton(2)->click();
    QCOMPARE(dialogs.remaining(), 0);
    QVERIFY(saved.isEmpty());
    QCOMPARE(rtl::IniFile(IniFileName()).readString("PROPSET", "CmbBox", "none"), QString("none"));
}

QTEST_MAIN(tst_EnvOptions)
#include "tst_envoptions.moc"

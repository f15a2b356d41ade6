#include "testing/scripteddialogs.h"
#include "uFileNameCfg.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>

class tst_FileNameCfg : public QObject
{
    Q_OBJECT
private slots:
    void show_data();
    void show();
};

void tst_FileNameCfg::show_data()
{
    QTest::addColumn<bool>("date");
    QTest::addColumn<bool>("dogovor");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("newDate");
    QTest::addColumn<bool>("newDogovor");
    QTest::addColumn<bool>("newName");
    QTest::newRow("both set: the name wins") << false << true << true << true << false << false << true;
    QTest::newRow("contract") << true << true << false << true << true << true << false;
    QTest::newRow("neither") << false << false << false << true << false << false << false;
    QTest::newRow("cancel keeps all") << true << true << true << false << true << true << true;
}

void tst_FileNameCfg::show()
{
    QFETCH(bool, date);
    QFETCH(bool, dogovor);
    QFETCH(bool, name);
    QFETCH(bool, ok);
    QFETCH(bool, newDate);
    QFETCH(bool, newDogovor);
    QFETCH(bool, newName);
    win::ScriptedDialogs dialogs;
    QString caption;
    dialogs.runDialog([&](QDialog *dialog) {
        caption = dialog->windowTitle();
        return ok ? QDialog::Accepted : QDialog::Rejected;
    });
    QCOMPARE(ShowFileNameCfg(date, dogovor, name), ok);
    QCOMPARE(caption, QString("Формирование имени файла"));
    QCOMPARE(date, newDate);
    QCOMPARE(dogovor, newDogovor);
    QCOMPARE(name, newName);
}

QTEST_MAIN(tst_FileNameCfg)
#include "tst_filenamecfg.moc"

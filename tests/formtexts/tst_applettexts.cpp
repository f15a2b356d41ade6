// The load server's options applet in its interface language (the registry value ILang),
// Russian and English: every text of the dialog and of the file dialog of its export is
// judged (textrules.h), and no label or button cuts its text off.

#include "formjudge.h"
#include "judgingdialogs.h"

#include "registry.h"
#include "uConfig.h"
#include "uDCOMConfig.h"
#include "uKivDCOMConstants.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

class tst_AppletTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void optionsDialog_data();
    void optionsDialog();

private:
    std::unique_ptr<QTemporaryDir> m_registry;
};

void tst_AppletTexts::init()
{
    m_registry = std::make_unique<QTemporaryDir>();
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, m_registry->path());
}

void tst_AppletTexts::cleanup()
{
    win::Registry::setStoreFolder(win::RegistryRoot::LocalMachine, QString());
    m_registry.reset();
}

void tst_AppletTexts::optionsDialog_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("ru") << 25;
    QTest::newRow("en") << 9;
}

void tst_AppletTexts::optionsDialog()
{
    QFETCH(int, language);
    win::Registry(win::RegistryRoot::LocalMachine)
        .openKey(KivDCOM::RegKeyLog, true)
        .writeInteger(QStringLiteral("ILang"), quint32(language));
    FormJudge judge(language);
    judge.setWhere(QStringLiteral("KivLoadServerApplet"));
    JudgingDialogs dialogs(judge);
    int shown = 0;
    int shownLanguage = 0;
    dialogs.answer = [&](QDialog *dialog) {
        auto *options = qobject_cast<TfmConfig *>(dialog);
        if (!options)
            return -1;
        ++shown;
        shownLanguage = options->CurrentLanguage();
        judge.judgeFit(dialog);
        // With KIV_SCREENSHOTS set, the dialog's picture goes there.
        if (const QString folder = qEnvironmentVariable("KIV_SCREENSHOTS"); !folder.isEmpty())
            dialog->grab().save(QDir(folder).filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-applet.png")));
        // The export asks for a file; the dialog's refusal leaves everything as it was.
        options->btnExportRegKey->click();
        return int(QDialog::Rejected);
    };
    TamDCOMConfig applet;
    applet.AppletModuleCreate();
    applet.AppletModuleActivate();
    QCOMPARE(shown, 1);
    QCOMPARE(shownLanguage, language);
    const QStringList faults = judge.takeFaults();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(u'\n')));
}

QTEST_MAIN(tst_AppletTexts)
#include "tst_applettexts.moc"

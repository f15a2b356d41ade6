// The record pickers of the real forms library in the operator's language (KIV_FORM_LANGUAGE,
// 25 or 9; one process each, as the library keeps the translation of its first session):
// marking a list long enough for the wait window shows its texts in that language.

#include "GridDialogsExports.h"
#include "gdfixture.h"
#include "registry.h"
#include "systemfolders.h"
#include "uGridDialogsLib.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace {

int runLanguage()
{
    return qEnvironmentVariableIntValue("KIV_FORM_LANGUAGE") == 9 ? 9 : 25;
}

// The texts the picker's wait window showed, read each time it is shown or repainted.
class PickerTexts : public QObject
{
public:
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && window->objectName() == QLatin1String("FrmIndSelected")
            && (event->type() == QEvent::Show || event->type() == QEvent::Paint)) {
            if (const auto *text = window->findChild<QLabel *>(QStringLiteral("lText")))
                shown << text->text();
        }
        return false;
    }
};

} // namespace

class tst_PickerTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markingShowsOperatorsLanguage_data();
    void markingShowsOperatorsLanguage();

private:
    QTemporaryDir m_tmp;
    // The library keeps the session of its first binding: one list for the process.
    std::unique_ptr<ListFixture> m_f;
};

void tst_PickerTexts::initTestCase()
{
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, m_tmp.filePath(QStringLiteral("registry")));
    TGridDialogsLibrary::load();
    m_f = std::make_unique<ListFixture>(QStringLiteral("sqlite"), kivtest::TestServer::Install);
    ListFixture &f = *m_f;
    QVERIFY2(f.ready(), qPrintable(f.server.failure()));
    f.session->execute(QStringLiteral("INSERT INTO &schema.LANG_USER (USER_NAME, APL_LANG_ID, APL_LANG_SUB_ID, "
                                      "REP_LANG_ID, REP_LANG_SUB_ID) VALUES (:U, :L, 0, :L, 0)"),
                       {{QStringLiteral("U"), f.session->userName().toUpper()}, {QStringLiteral("L"), runLanguage()}});
    // Enough rows for the picker to show its wait window.
    for (int id = 100; id < 230; ++id)
        f.session->execute(QStringLiteral("INSERT INTO &schema.ITEMS (ID, NAME) VALUES (:ID, 'row')"), {{QStringLiteral("ID"), id}});
    f.session->commit();
    f.items->close();
    f.items->open();
}

void tst_PickerTexts::markingShowsOperatorsLanguage_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::newRow("mark all") << 0 << QStringLiteral("выделение всех...") << QStringLiteral("selecting all...");
    QTest::newRow("clear all") << 1 << QStringLiteral("отмена выделения...") << QStringLiteral("clearing the selection...");
    QTest::newRow("invert") << 3 << QStringLiteral("инвертация выделения...") << QStringLiteral("inverting the selection...");
}

void tst_PickerTexts::markingShowsOperatorsLanguage()
{
    QFETCH(int, action);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    ListFixture &f = *m_f;
    PickerTexts texts;
    qApp->installEventFilter(&texts);
    TGridDialogsLibrary::procedure<RunSelectDSProc>("RunSelectDS")(f.items.get(), action, QStringLiteral("RCHECK"), true);
    qApp->removeEventFilter(&texts);
    QVERIFY(!texts.shown.isEmpty());
    const QString expected = runLanguage() == 9 ? english : russian;
    const QString processed = runLanguage() == 9 ? QStringLiteral("processed") : QStringLiteral("обработано");
    for (const QString &text : std::as_const(texts.shown)) {
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        QVERIFY2(!text.contains(u'\n') || text.contains(processed), qPrintable(text));
    }
}

QTEST_MAIN(tst_PickerTexts)
#include "tst_pickertexts.moc"

// The load flags of a configuration's parameters: the session's working copy, the
// flags of one section, the pool dialog and saving, on the demo database of both
// engines.
//
// Demo data used: configuration 100 with module 140, section 150 and parameters 160,
// 162 and 164, all three in pool 141 and all sent; configuration 500 likewise.

#include "uLoadSettingsRegistry.h"
#include "uTurnONOFFPool.h"

#include "configfixture.h"

#include "uPlusDBGrid.h"

#include <QtWidgets/QPushButton>

namespace {

constexpr int s_module = 140;
constexpr int s_section = 150;

struct Env : ConfigEnv
{
    using ConfigEnv::ConfigEnv;

    std::unique_ptr<TLoadSettingsRegistry> registry(int config) const
    {
        auto r = std::make_unique<TLoadSettingsRegistry>(session.get(), config, server.schema());
        r->Load();
        r->LoadSection(s_module, s_section);
        return r;
    }
    int storedOn(int config) const
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM &schema.PARAM_LOAD_SETTINGS WHERE TERMINAL_CONFIG_ID = :C "
                                    "AND NEED_TO_LOAD = 1"),
                     {{QStringLiteral("C"), config}})
            .toInt();
    }
};

QList<int> onParams(const TLoadSettingsRegistry &registry)
{
    QList<int> on;
    for (const TLoadSettingsRegistry::Entry &e : registry.Entries()) {
        if (e.NeedToLoad)
            on << e.ParamId;
    }
    std::sort(on.begin(), on.end());
    return on;
}

} // namespace

class tst_LoadSettings : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_programDir.init(); }
    void cleanup() { m_programDir.cleanup(); }

    void sectionFlags_data() { kivtest::addEngineRows(); }
    void sectionFlags();
    void togglePool_data();
    void togglePool();
    void saveWritesFlagsAndPools_data() { kivtest::addEngineRows(); }
    void saveWritesFlagsAndPools();
    void reloadDropsUnsavedChanges_data() { kivtest::addEngineRows(); }
    void reloadDropsUnsavedChanges();

private:
    ProgramFolder m_programDir;
};

void tst_LoadSettings::sectionFlags()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    env.exec(QStringLiteral("UPDATE &schema.PARAM_LOAD_SETTINGS SET NEED_TO_LOAD = 0 WHERE TERMINAL_CONFIG_ID = 100 "
                            "AND PARAMETER_ID = 164"));
    // The demo configuration sends its parameters and its terminal-group array 961.
    auto registry = env.registry(100);
    QCOMPARE(registry->Entries().size(), 4);
    QCOMPARE(onParams(*registry), (QList<int>{160, 162, 961}));
    QVERIFY(registry->IsOn(162));
    QVERIFY(!registry->IsOn(164));
    QVERIFY(!registry->IsOn(999));
    QCOMPARE(registry->PoolSectionOf(162), s_section);
    QCOMPARE(registry->PoolSectionOf(999), 0);
    // Another configuration's flags never enter the working copy.
    QCOMPARE(env.value(QStringLiteral("SELECT COUNT(*) FROM X$PARAM_LOAD_SETTINGS")).toInt(), 4);
    // Section 0 keeps what is on show.
    registry->LoadSection(s_module, 0);
    QCOMPARE(registry->Entries().size(), 4);
}

void tst_LoadSettings::togglePool_data()
{
    kivtest::addEngineColumn();
    QTest::addColumn<bool>("fromTemplate");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QList<int>>("onAfter");
    for (const QString &engine : kivtest::engines()) {
        const auto row = [&engine](const char *tag) -> QTestData & {
            return QTest::newRow(qPrintable(engine + QLatin1Char(':') + QLatin1String(tag))) << engine;
        };
        row("pool of three, OK") << false << 162 << true << 3 << QList<int>{961};
        row("pool of three, cancel") << false << 162 << false << 3 << QList<int>{160, 162, 164, 961};
        // A configuration made from a template: only 162 is in the pool; the section's
        // terminal-group array 961 is sent too.
        row("parameter without a pool") << true << 164 << true << 1 << QList<int>{160, 162, 961};
        row("pool of one") << true << 162 << true << 1 << QList<int>{160, 164, 961};
    }
}

// Switching a parameter off switches its pool, once the operator agrees.
void tst_LoadSettings::togglePool()
{
    QFETCH(QString, engine);
    QFETCH(bool, fromTemplate);
    QFETCH(int, param);
    QFETCH(bool, accept);
    QFETCH(int, listed);
    QFETCH(QList<int>, onAfter);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    const int config = fromTemplate ? env.create(50) : 100;
    const int storedBefore = env.storedOn(config);
    QVERIFY(storedBefore > 0);
    auto registry = env.registry(config);
    int shown = -1;
    env.dialogs.runDialog([&](QDialog *dialog) {
        auto *pool = qobject_cast<TTurnOnOffPool *>(dialog);
        if (!pool)
            return int(QDialog::Rejected);
        pool->Params()->fetchAll();
        shown = pool->Params()->recordCount();
        [&] {
            QCOMPARE(pool->windowTitle(), QStringLiteral("Выключение параметров"));
            QVERIFY(pool->lblPrompt->text().endsWith(QStringLiteral("Выключить все параметры пула?")));
            QVERIFY(pool->Params()->value(QStringLiteral("PARAM_PATH")).toString().startsWith(QStringLiteral("Основной\\Связь\\")));
        }();
        if (!accept)
            return int(QDialog::Rejected);
        pool->OkBtn->click();
        return pool->result();
    });
    bool done = !accept;
    registry->TogglePool(s_module, param, done, false);
    QCOMPARE(env.dialogs.remaining(), 0);
    QCOMPARE(done, accept);
    QCOMPARE(shown, listed);
    QCOMPARE(onParams(*registry), onAfter);
    // The stored flags wait for a save.
    QCOMPARE(env.storedOn(config), storedBefore);
}

void tst_LoadSettings::saveWritesFlagsAndPools()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto registry = env.registry(100);
    const auto counts = [&] {
        int pools = -1;
        int unloaded = -1;
        registry->PoolCounts(pools, unloaded);
        return QPair<int, int>(pools, unloaded);
    };
    QCOMPARE(counts(), (QPair<int, int>(1, 1)));
    registry->SetAll(0);
    registry->Save();
    QCOMPARE(env.storedOn(100), 0);
    QCOMPARE(counts(), (QPair<int, int>(1, 0)));
    QCOMPARE(env.value(QStringLiteral("SELECT UNLOAD FROM &schema.CONFIGPOOL WHERE TERMINALCONFIGID = 100")).toInt(), 0);
    // Configuration 500 keeps its own flags.
    QCOMPARE(env.storedOn(500), 4);
    registry->SetAll(1);
    registry->Save();
    QCOMPARE(env.storedOn(100), 4);
    QCOMPARE(counts(), (QPair<int, int>(1, 1)));
}

// What the editor's cancel does: the working copy starts again from the stored flags.
void tst_LoadSettings::reloadDropsUnsavedChanges()
{
    QFETCH(QString, engine);
    Env env(engine);
    KIV_REQUIRE_SERVER(env.server);
    auto registry = env.registry(100);
    registry->SetAll(0);
    registry->LoadSection(s_module, s_section);
    QCOMPARE(onParams(*registry), QList<int>{});
    registry->Load();
    registry->LoadSection(s_module, s_section);
    QCOMPARE(onParams(*registry), (QList<int>{160, 162, 164, 961}));
    QCOMPARE(env.storedOn(100), 4);
}

QTEST_MAIN(tst_LoadSettings)
#include "tst_loadsettings.moc"

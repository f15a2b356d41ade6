// The find dialog's current-record view, record navigator and status bar, driven
// offscreen through the dialog seam over real rows, as the find exports open it.

#include "gdfixture.h"
#include "registry.h"
#include "scripteddialogs.h"
#include "systemfolders.h"
#include "uGridDialogsLib.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include <functional>

namespace {

using FindExIniProc = void (*)(db::DataSet *, QWidget *, const QString &, db::Session *, const QString &, int *, bool,
                               int);
using SortDBGridBProc = void (*)(db::DataSet *, const QString &, db::Session *, const QString &);

const QString FindKey = QStringLiteral("SOFTWARE\\Zav\\FindForm");

template<typename W>
W *child(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

void click(QWidget *dialog, const char *name)
{
    child<QAbstractButton>(dialog, name)->click();
}

QString caption(QWidget *dialog)
{
    return child<QLabel>(dialog, "lbViewCaption")->text();
}

QString viewText(QWidget *dialog)
{
    return child<QTextEdit>(dialog, "reView")->toPlainText();
}

void chooseField(QWidget *dialog, const QString &entry)
{
    auto *fields = child<QComboBox>(dialog, "cbFields");
    fields->setCurrentIndex(fields->findText(entry));
}

// One letter per character of the view: R drawn in red, - in any other colour.
QString redPattern(QTextEdit *view)
{
    QString pattern;
    const int length = int(view->toPlainText().size());
    for (int i = 0; i < length; ++i) {
        QTextCursor cursor(view->document());
        cursor.setPosition(i + 1);
        pattern += cursor.charFormat().foreground().color() == QColor(Qt::red) ? u'R' : u'-';
    }
    return pattern;
}

} // namespace

class tst_FindDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void viewArrows_data();
    void viewArrows();
    void fixedView_data();
    void fixedView();
    void viewValue_data();
    void viewValue();
    void navigator();
    void navigatorEndsFailedSearch();
    void statusBar_data();
    void statusBar();
    void highlight_data();
    void highlight();
    void enterInViewRepeatsSearch();
    void inversionBlinksOnShow_data();
    void inversionBlinksOnShow();

private:
    // Opens the find dialog on the list (Russian texts) with the "Имя" field preselected.
    void runFind(const std::function<void(QDialog *)> &drive);
    QTemporaryDir m_tmp;
    std::unique_ptr<ListFixture> m_list;
};

void tst_FindDialog::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    win::setProgramFolder(QStringLiteral(KIV_BIN_DIR));
    win::Registry::setStoreFolder(win::RegistryRoot::CurrentUser, m_tmp.filePath(QStringLiteral("registry")));
    TGridDialogsLibrary::load();
    m_list = std::make_unique<ListFixture>(QStringLiteral("sqlite"), kivtest::TestServer::Install);
    QVERIFY2(m_list->ready(), qPrintable(m_list->server.failure()));
    // The operator works in Russian: texts pass unchanged.
    m_list->session->execute(QStringLiteral("INSERT INTO &schema.LANG_USER (USER_NAME, APL_LANG_ID, APL_LANG_SUB_ID, "
                                            "REP_LANG_ID, REP_LANG_SUB_ID) VALUES (:U, 25, 0, 25, 0)"),
                             {{QStringLiteral("U"), m_list->session->userName().toUpper()}});
    m_list->session->commit();
    // The first session-bound call creates the library's translation module.
    win::ScriptedDialogs script;
    script.answerMessage(win::DialogAnswer::Ok, QStringLiteral("DataSet = nil"));
    TGridDialogsLibrary::procedure<SortDBGridBProc>("_SortDBGridB")(nullptr, QStringLiteral("x"), m_list->session.get(),
                                                                     m_list->server.schema());
    QCOMPARE(script.remaining(), 0);
    m_list->tagAll();
}

void tst_FindDialog::init()
{
    win::Registry(win::RegistryRoot::CurrentUser).deleteKey(FindKey);
    m_list->items->first();
}

void tst_FindDialog::runFind(const std::function<void(QDialog *)> &drive)
{
    win::ScriptedDialogs script;
    script.runDialog([&](QDialog *d) {
        drive(d);
        return int(QDialog::Accepted);
    });
    int fieldIndex = m_list->items->fieldByName(QStringLiteral("NAME"))->index();
    TGridDialogsLibrary::procedure<FindExIniProc>("_FindByDBGridExBIni")(
        m_list->items.get(), nullptr, QStringLiteral("Список"), m_list->session.get(), m_list->server.schema(),
        &fieldIndex, false, 25);
    QCOMPARE(script.remaining(), 0);
}

void tst_FindDialog::viewArrows_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("leftEnabled");
    QTest::addColumn<bool>("rightEnabled");
    QTest::newRow("none: the search field") << QList<int>{} << "Имя" << "Alpha" << true << true;
    QTest::newRow("left to the first entry") << QList<int>{-1} << "Номер" << "1" << false << true;
    QTest::newRow("left stops at the first") << QList<int>{-1, -1} << "Номер" << "1" << false << true;
    QTest::newRow("right twice to the last") << QList<int>{1, 1} << "Дата" << "2024-01-10 08:00:00" << true << false;
    QTest::newRow("right then left") << QList<int>{1, -1} << "Имя" << "Alpha" << true << true;
}

void tst_FindDialog::viewArrows()
{
    QFETCH(QList<int>, steps);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(bool, leftEnabled);
    QFETCH(bool, rightEnabled);
    runFind([&](QDialog *d) {
        for (int step : steps)
            click(d, step < 0 ? "btnL" : "btnR");
        QCOMPARE(caption(d), entry);
        QCOMPARE(viewText(d), text);
        QCOMPARE(child<QToolButton>(d, "btnL")->isEnabled(), leftEnabled);
        QCOMPARE(child<QToolButton>(d, "btnR")->isEnabled(), rightEnabled);
        QCOMPARE(child<QLabel>(d, "lbViewCaption")->alignment(), Qt::AlignCenter);
    });
}

void tst_FindDialog::fixedView_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("follows the search field") << false << "Имя" << "Beta" << "Просмотр на поле поиска";
    QTest::newRow("fixed on its field") << true << "Сумма" << "12" << "Просмотр фиксирован на заданном поле";
}

void tst_FindDialog::fixedView()
{
    QFETCH(bool, fixed);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    runFind([&](QDialog *d) {
        auto *fix = child<QToolButton>(d, "btnFixView");
        QCOMPARE(fix->toolTip(), QStringLiteral("Просмотр на поле поиска"));
        click(d, "btnR");
        if (fixed)
            click(d, "btnFixView");
        QCOMPARE(fix->toolTip(), fixed ? hint : QStringLiteral("Просмотр на поле поиска"));
        child<QComboBox>(d, "cbText")->setEditText(QStringLiteral("Beta"));
        click(d, "btnFirst");
        QCOMPARE(m_list->items->recNo(), 2);
        QCOMPARE(caption(d), entry);
        QCOMPARE(viewText(d), text);
        // The view showed another field than the search field: the arrow towards it blinks.
        auto *left = child<QToolButton>(d, "btnL");
        QVERIFY(left->isHidden());
        QVERIFY(!child<QToolButton>(d, "btnR")->isHidden());
        QTRY_VERIFY(!left->isHidden());
        if (fixed) {
            click(d, "btnFixView");
            QCOMPARE(fix->toolTip(), QStringLiteral("Просмотр на поле поиска"));
            QCOMPARE(caption(d), QStringLiteral("Имя"));
        }
    });
}

void tst_FindDialog::viewValue_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("hintAfter");
    QTest::newRow("stored, then formatted")
        << "0;0;0;0;0" << "2024-01-10 08:00:00" << "10.01.2024 08:00:00" << "Просмотр форматированного значения";
    QTest::newRow("formatted, then stored")
        << "0;0;1;0;0" << "10.01.2024 08:00:00" << "2024-01-10 08:00:00" << "Просмотр хранимого значения";
}

void tst_FindDialog::viewValue()
{
    QFETCH(QString, settings);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, hintAfter);
    win::Registry(win::RegistryRoot::CurrentUser).openKey(FindKey, true).writeString(QStringLiteral("Settings"), settings);
    runFind([&](QDialog *d) {
        auto *value = child<QToolButton>(d, "btnViewValue");
        QVERIFY(value->isHidden()); // a text field has no display format
        QCOMPARE(value->toolTip(), QStringLiteral("Просмотр форматированного значения"));
        chooseField(d, QStringLiteral("Дата"));
        QVERIFY(!value->isHidden());
        QCOMPARE(viewText(d), before);
        click(d, "btnViewValue");
        QCOMPARE(viewText(d), after);
        QCOMPARE(value->toolTip(), hintAfter);
    });
}

void tst_FindDialog::navigator()
{
    runFind([&](QDialog *d) {
        QCOMPARE(child<QToolButton>(d, "nvFirst")->toolTip(), QStringLiteral("На первую запись"));
        QCOMPARE(child<QToolButton>(d, "nvPrior")->toolTip(), QStringLiteral("На предыдущую запись"));
        QCOMPARE(child<QToolButton>(d, "nvNext")->toolTip(), QStringLiteral("На следующую запись"));
        QCOMPARE(child<QToolButton>(d, "nvLast")->toolTip(), QStringLiteral("На последнюю запись"));
        click(d, "btnR"); // the view on "Сумма": the navigator leaves it there
        const QList<std::tuple<const char *, int, QString, bool, bool>> moves = {
            {"nvNext", 2, "12", true, true},
            {"nvLast", 5, "1", true, false},
            {"nvPrior", 4, "20", true, true},
            {"nvFirst", 1, "3.5", false, true}};
        for (const auto &[button, recNo, text, backEnabled, onEnabled] : moves) {
            click(d, button);
            QCOMPARE(m_list->items->recNo(), recNo);
            QCOMPARE(caption(d), QStringLiteral("Сумма"));
            QCOMPARE(viewText(d), text);
            QCOMPARE(child<QLabel>(d, "lbRecNo")->text(), QStringLiteral("запись № %1").arg(recNo));
            QCOMPARE(child<QToolButton>(d, "nvFirst")->isEnabled(), backEnabled);
            QCOMPARE(child<QToolButton>(d, "nvPrior")->isEnabled(), backEnabled);
            QCOMPARE(child<QToolButton>(d, "nvNext")->isEnabled(), onEnabled);
            QCOMPARE(child<QToolButton>(d, "nvLast")->isEnabled(), onEnabled);
        }
    });
}

void tst_FindDialog::navigatorEndsFailedSearch()
{
    m_list->items->last();
    win::ScriptedDialogs script;
    bool disabledAfterSearch = false;
    bool enabledAfterMove = false;
    script.runDialog([&](QDialog *d) {
        child<QComboBox>(d, "cbText")->setEditText(QStringLiteral("Alpha"));
        click(d, "btnDown");
        disabledAfterSearch = !child<QPushButton>(d, "btnDown")->isEnabled();
        click(d, "nvFirst");
        enabledAfterMove = child<QPushButton>(d, "btnDown")->isEnabled();
        return int(QDialog::Accepted);
    });
    script.runDialog([](QDialog *) { return int(QDialog::Accepted); }); // "Запись не найдена"
    int fieldIndex = m_list->items->fieldByName(QStringLiteral("NAME"))->index();
    TGridDialogsLibrary::procedure<FindExIniProc>("_FindByDBGridExBIni")(
        m_list->items.get(), nullptr, QStringLiteral("Список"), m_list->session.get(), m_list->server.schema(),
        &fieldIndex, false, 25);
    QCOMPARE(script.remaining(), 0);
    QVERIFY(disabledAfterSearch);
    QVERIFY(enabledAfterMove);
    QCOMPARE(m_list->items->recNo(), 1);
}

void tst_FindDialog::statusBar_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("formatted");
    QTest::newRow("text") << "Имя" << "данные: текст" << "хранимое значение" << false;
    QTest::newRow("number") << "Сумма" << "данные: число" << "хранимое значение" << false;
    QTest::newRow("date and time") << "Дата" << "данные: дата и время" << "форматированное значение" << true;
}

void tst_FindDialog::statusBar()
{
    QFETCH(QString, entry);
    QFETCH(QString, data);
    QFETCH(QString, value);
    QFETCH(bool, formatted);
    runFind([&](QDialog *d) {
        chooseField(d, entry);
        QCOMPARE(child<QLabel>(d, "lbStatusField")->text(), QStringLiteral("поле: физическое"));
        QCOMPARE(child<QLabel>(d, "lbStatusData")->text(), data);
        QCOMPARE(child<QLabel>(d, "lbStatusValue")->text(), value);
        const QColor shown = child<QCheckBox>(d, "cbFormatted")->palette().color(QPalette::WindowText);
        QCOMPARE(shown, d->palette().color(formatted ? QPalette::WindowText : QPalette::Dark));
    });
}

void tst_FindDialog::highlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match");
    QTest::addColumn<bool>("inversion");
    QTest::addColumn<bool>("otherField");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("any part") << "et" << 2 << false << false << "-RR-";
    QTest::newRow("beginning") << "be" << 1 << false << false << "RR--";
    QTest::newRow("beginning, not there") << "et" << 1 << false << false << "----";
    QTest::newRow("whole value") << "beta" << 0 << false << false << "RRRR";
    QTest::newRow("inverted: all but the match") << "et" << 2 << true << false << "R--R";
    QTest::newRow("view on another field") << "2" << 2 << false << true << "--";
}

void tst_FindDialog::highlight()
{
    QFETCH(QString, text);
    QFETCH(int, match);
    QFETCH(bool, inversion);
    QFETCH(bool, otherField);
    QFETCH(QString, pattern);
    m_list->items->setRecNo(2); // Beta, 12
    runFind([&](QDialog *d) {
        if (otherField)
            click(d, "btnR"); // the view on "Сумма", the search on "Имя"

        child<QComboBox>(d, "cbMatch")->setCurrentIndex(match);
        child<QCheckBox>(d, "cbInversion")->setChecked(inversion);
        child<QComboBox>(d, "cbText")->setEditText(text);
        QCOMPARE(redPattern(child<QTextEdit>(d, "reView")), pattern);
    });
}

void tst_FindDialog::enterInViewRepeatsSearch()
{
    runFind([&](QDialog *d) {
        child<QComboBox>(d, "cbMatch")->setCurrentIndex(1);
        child<QComboBox>(d, "cbText")->setEditText(QStringLiteral("Beta"));
        click(d, "btnDown");
        QCOMPARE(m_list->items->recNo(), 2);
        QVERIFY(child<QPushButton>(d, "btnDown")->isDefault());
        QVERIFY(!child<QPushButton>(d, "btnFirst")->isDefault());
        QTest::keyClick(child<QTextEdit>(d, "reView"), Qt::Key_Return);
        QCOMPARE(m_list->items->recNo(), 4);
    });
}

void tst_FindDialog::inversionBlinksOnShow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("blinks");
    QTest::newRow("inversion on") << "2;1;0;0;0" << true;
    QTest::newRow("inversion off") << "2;0;0;0;0" << false;
}

void tst_FindDialog::inversionBlinksOnShow()
{
    QFETCH(QString, settings);
    QFETCH(bool, blinks);
    win::Registry(win::RegistryRoot::CurrentUser).openKey(FindKey, true).writeString(QStringLiteral("Settings"), settings);
    runFind([&](QDialog *d) {
        d->show();
        auto *inversion = child<QCheckBox>(d, "cbInversion");
        QCOMPARE(inversion->isHidden(), blinks);
        QTRY_VERIFY(!inversion->isHidden());
        d->hide();
    });
}

QTEST_MAIN(tst_FindDialog)
#include "tst_finddialog.moc"

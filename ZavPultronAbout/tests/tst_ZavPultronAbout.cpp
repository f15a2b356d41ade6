/*
 * Opens the about box from a temporary program folder and checks what the user would see: texts,
 * window height, panels, stored update settings and error messages. A test first lays out files
 * such as version records, ini files or the updater marker, then calls ShowAbout while
 * ScriptedDialogs stands in for the user, and inspects the widgets inside the scripted callback,
 * because the box is modal and is gone once the call returns. What the box stored is read back
 * from its ini file afterwards. The loaded texts outlive a box, so init clears them, and some
 * tests open a first box just to load them.
 */
#include "scripteddialogs.h"
#include "inifile.h"
#include "systemfolders.h"
#include "uAbout.h"
#include "uAboutTexts.h"
#include "uShowAbout.h"

#include <QtCore/QLibrary>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <cstring>

namespace {

// Builds a version record of 80 bytes: the name at offset 0 and the major number as a
// little-endian 32-bit value at offset 52. The remaining bytes stay zero, which ends the name and
// leaves the other version parts and the date at 0. The name must stay shorter than 52 bytes, or
// the major number overwrites its tail; beyond 80 bytes the copy would leave the buffer.
QByteArray record(const QByteArray &name, int major)
{
    QByteArray r(80, '\0');
    std::memcpy(r.data(), name.constData(), size_t(name.size()));
    qToLittleEndian<qint32>(major, r.data() + 52);
    return r;
}

// A failed QVERIFY leaves this helper, not the test that called it; the test is marked failed but
// runs on. The file is closed when f goes out of scope, so the bytes are on disk before a box
// looks for them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each test function and each data row gets its own folder, because init and cleanup run around
// every row. No settings written by one row can therefore reach the next.
class tst_ZavPultronAbout : public QObject
{
    Q_OBJECT

private:
    // Owns the folder that plays the program folder; resetting it deletes the folder with all its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The working directory belongs to the whole process, so the previous one is kept here for
    // cleanup to restore.
    QString m_savedCurrent;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString dataFolder() const { return path(QStringLiteral("Data")); }
    // The file name is relative to the temporary folder, so "Data/PultronCfg.ini" lands in the
    // data folder and "titles.ini" beside it. The IniFile object ends with the statement, before a
    // box reads the file.
    void writeIni(const QString &file, const QString &section, const QString &key, const QString &value)
    {
        rtl::IniFile(path(file)).writeString(section, key, value);
    }
    // Opens the box and runs check on it; the box must open.
    static void showAbout(int langId, bool own, const std::function<void(TAbout *)> &check)
    {
        win::ScriptedDialogs dialogs;
        // The callback runs in place of the user while the box is open. A failed check inside it
        // returns from check alone, so the lambda still ends the dialog with Accepted and
        // ShowAbout can return.
        dialogs.runDialog([&](QDialog *d) {
            if (auto *about = qobject_cast<TAbout *>(d))
                check(about);
            return int(QDialog::Accepted);
        });
        ShowAbout(langId, own);
        // Nothing left in the script proves that a dialog really came up; without this, a box that
        // never opened would pass with its checks never run.
        QCOMPARE(dialogs.remaining(), 0);
    }

private slots:
    void init()
    {
        // The program folder and the working directory both point at the new folder: the first is
        // where version files and settings are looked up, the second where the box searches for
        // language files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Data")));
        win::setProgramFolder(m_dir->path());
        m_savedCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        // Texts stay loaded from one box to the next within the process, so without this a row
        // would see the language of the row before it.
        AboutTexts::Clear();
    }
    void cleanup()
    {
        // The working directory is moved away before the folder is deleted, so the process is
        // never left standing in a directory that no longer exists.
        QDir::setCurrent(m_savedCurrent);
        win::setProgramFolder(QString());
        m_dir.reset();
    }

    // The flag alone decides the language of the warning: with English texts loaded in both rows,
    // false still gives the Russian source text and true the English one.
    void missingDataFolderWarns_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("second");
        QTest::newRow("source texts") << false << QStringLiteral("Каталог настроек \"%1\"") << QStringLiteral("не существует");
        QTest::newRow("own texts") << true << QStringLiteral("Settings Folder \"%1\"") << QStringLiteral("does not exist");
    }
    void missingDataFolderWarns()
    {
        QFETCH(bool, own);
        QFETCH(QString, format);
        QFETCH(QString, second);
        // The texts of English are loaded by a first box, as the host's earlier About would.
        showAbout(9, false, [](TAbout *) {});
        // The data folder goes only after the first box, which needed it to open without a
        // warning. What remains scripted is a single message answered with Ok.
        QVERIFY(QDir(dataFolder()).removeRecursively());
        win::ScriptedDialogs dialogs;
        dialogs.answerMessage(win::DialogAnswer::Ok);
        ShowAbout(9, own);
        QCOMPARE(dialogs.remaining(), 0);
        // The message has two lines parted by a bare carriage return: the format with the folder
        // filled in, then the second text.
        QCOMPARE(dialogs.messages().value(0).text, format.arg(dataFolder()) + u'\r' + second);
    }

    // No language file exists in these rows, so the texts come from the built-in tables. Language
    // 0 has none, and because init cleared the earlier ones its captions are empty.
    void builtInTexts_data()
    {
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("product");
        QTest::newRow("English") << 9 << "Close" << "Support:" << "Product";
        QTest::newRow("Spanish") << 10 << "Cerrar" << "Soporte:" << "Producto";
        QTest::newRow("French") << 12 << "Fermer" << "Support:" << "Produit";
        QTest::newRow("Russian") << 25 << "Закрыть" << "Поддержка:" << "Продукт";
        QTest::newRow("no texts for language 0 yet") << 0 << "" << "" << "";
    }
    void builtInTexts()
    {
        QFETCH(int, langId);
        QFETCH(QString, close);
        QFETCH(QString, support);
        QFETCH(QString, product);
        showAbout(langId, false, [&](TAbout *a) {
            QCOMPARE(a->btClose->text(), close);
            QCOMPARE(a->lblSupport->text(), support);
            QCOMPARE(a->ListView1->headerItem()->text(0), product);
        });
    }

    // Language 7 brings no texts, so loading it leaves the French ones of the first box in place.
    // The order of the two calls is the point: alone, the second box would have empty captions.
    void languageWithoutTextsKeepsPreviousOnes()
    {
        showAbout(12, false, [](TAbout *) {});
        showAbout(7, false, [](TAbout *a) { QCOMPARE(a->btClose->text(), QStringLiteral("Fermer")); });
    }

    // A language file replaces the built-in texts as a whole. With just rstrClose in it, language
    // 12 shows "Fermez" on the button, while the window title falls back to Russian and not to the
    // built-in French. The built-in button text is "Fermer", one letter apart, which tells the two
    // sources apart.
    void languageFiles_data()
    {
        QTest::addColumn<QString>("title");   // rstrLANGID of the file, empty: no TITLE section
        QTest::addColumn<int>("langId");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("caption");
        QTest::newRow("file of the language, other keys Russian")
            << "12" << 12 << "Fermez" << QStringLiteral("О программе");
        QTest::newRow("no TITLE counts as Russian") << "" << 25 << "Fermez" << QStringLiteral("О программе");
        QTest::newRow("file of another language: built-in") << "10" << 12 << "Fermer" << "A propos du programme";
    }
    void languageFiles()
    {
        QFETCH(QString, title);
        QFETCH(int, langId);
        QFETCH(QString, close);
        QFETCH(QString, caption);
        const QString file = QStringLiteral("ZavPultronAbout_x.ini");
        // The file goes into the current directory, which init set to the temporary folder and
        // which LoadTexts passes to AboutTexts::Load.
        writeIni(file, QStringLiteral("WORDS"), QStringLiteral("rstrClose"), QStringLiteral("Fermez"));
        if (!title.isEmpty())
            writeIni(file, QStringLiteral("TITLE"), QStringLiteral("rstrLANGID"), title);
        showAbout(langId, false, [&](TAbout *a) {
            QCOMPARE(a->btClose->text(), close);
            QCOMPARE(a->windowTitle(), caption);
        });
    }

    // A hidden panel must give its height back, or a gap would stay in the fixed-size window. The
    // third row hides both panels and expects both heights to be subtracted.
    void panelsShrinkTheWindow_data()
    {
        QTest::addColumn<bool>("updater");
        QTest::addColumn<QString>("showPan");
        QTest::addColumn<int>("height");
        QTest::newRow("updater, contact panel") << true << "1" << TAbout::ClientHeight;
        QTest::newRow("no updater") << false << "1" << TAbout::ClientHeight - TAbout::UpdatePanelHeight;
        QTest::newRow("no updater, ShowPan 0")
            << false << "0" << TAbout::ClientHeight - TAbout::UpdatePanelHeight - TAbout::ContactPanelHeight;
        QTest::newRow("ShowPan missing shows the panel") << true << "" << TAbout::ClientHeight;
    }
    void panelsShrinkTheWindow()
    {
        QFETCH(bool, updater);
        QFETCH(QString, showPan);
        QFETCH(int, height);
        // The box tests just for the existence of AutoUpdate in the program folder, so one
        // arbitrary byte is enough.
        if (updater)
            writeFile(path(QStringLiteral("AutoUpdate")), "x");
        // For the empty value no settings file is written at all, so that row covers the early
        // return of LoadAboutSettings, which leaves the contact panel shown.
        if (!showPan.isEmpty())
            writeIni(QStringLiteral("Data/PultronCfg.ini"), QStringLiteral("About"), QStringLiteral("ShowPan"), showPan);
        showAbout(9, false, [&](TAbout *a) {
            QCOMPARE(a->height(), height);
            // isHidden tells whether the panel itself was hidden, independent of whether its
            // window is on screen.
            QCOMPARE(a->Pan_2->isHidden(), !updater);
            QCOMPARE(a->Pan_4->isHidden(), showPan == QLatin1String("0"));
            QVERIFY(a->Pan_3->isHidden()); // no animation file
        });
    }

    // Goes through the built library and not the linked-in ShowAbout, so it also proves that both
    // names are exported unmangled and can be resolved at run time.
    void exportsShowTheBox()
    {
        QLibrary library(QStringLiteral(KIV_BIN_DIR "/ZavPultronAbout.so"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        auto show = reinterpret_cast<void (*)(int, bool)>(library.resolve("ShowAboutBoxLangSupport"));
        auto showDefault = reinterpret_cast<void (*)()>(library.resolve("ShowAboutBox"));
        QVERIFY(show && showDefault);
        win::ScriptedDialogs dialogs;
        QString caption;
        // The two callbacks are used up in order, the first by show and the second by showDefault,
        // and both add to the same caption. The bar between the titles shows that each box
        // contributed one.
        dialogs.runDialog([&](QDialog *d) {
            caption = d->windowTitle();
            return int(QDialog::Accepted);
        });
        dialogs.runDialog([&](QDialog *d) {
            caption += u'|' + d->windowTitle();
            return int(QDialog::Accepted);
        });
        show(12, false);
        // Language 0 has no texts: the box keeps the previous call's.
        showDefault();
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(caption, QStringLiteral("A propos du programme|A propos du programme"));
    }

    // The panel is shown when the named file exists and can be played. The other rows fail at
    // different steps: content that cannot be decoded, a file that is absent, and an empty name.
    void animationPanel_data()
    {
        QTest::addColumn<QString>("aviFile");
        QTest::addColumn<QByteArray>("content"); // empty: the file is not there
        QTest::addColumn<bool>("shown");
        const QByteArray gif = QByteArray::fromHex("474946383961010001008000000000" "00ffffff21f90401000000002c0000"
                                                   "0000010001000002024401003b");
        QTest::newRow("an animation") << "anim.gif" << gif << true;
        QTest::newRow("a file that is no animation") << "anim.avi" << QByteArray("not a movie") << false;
        QTest::newRow("a missing file") << "missing.gif" << QByteArray() << false;
        QTest::newRow("no AviFile") << "" << QByteArray() << false;
    }
    void animationPanel()
    {
        QFETCH(QString, aviFile);
        QFETCH(QByteArray, content);
        QFETCH(bool, shown);
        // The name is stored without a folder; the box resolves it against Data, which is where
        // the content is written below.
        writeIni(QStringLiteral("Data/PultronCfg.ini"), QStringLiteral("About"), QStringLiteral("AviFile"), aviFile);
        if (!content.isEmpty())
            writeFile(path(QStringLiteral("Data/") + aviFile), content);
        showAbout(9, false, [&](TAbout *a) { QCOMPARE(!a->Pan_3->isHidden(), shown); });
    }

    // Walks the whole settings path: selecting a row sets the current product and loads its tick,
    // ticking stores it, and choosing a folder stores the path. Going to Alpha and back shows that
    // the tick is kept per product and not merely left in the check box.
    void autoUpdateFollowsTheSelectedProduct()
    {
        writeFile(path(QStringLiteral("AutoUpdate")), "x");
        writeFile(path(QStringLiteral("Data/a.ver")), record("Alpha", 1));
        writeFile(path(QStringLiteral("Data/b.ver")), record("Beta", 2));
        // The title file carries language 9 and renames Beta alone, so Alpha keeps the name from
        // its record. Settings are then filed under the displayed title, "Beta Title", and not
        // under the record's name.
        writeIni(QStringLiteral("titles.ini"), QStringLiteral("TITLE"), QStringLiteral("LangId"), QStringLiteral("9"));
        writeIni(QStringLiteral("titles.ini"), QStringLiteral("ABOUTBOX"), QStringLiteral("Beta"), QStringLiteral("Beta Title"));
        showAbout(9, false, [&](TAbout *a) {
            QCOMPARE(a->ListView1->topLevelItemCount(), 2);
            QTreeWidgetItem *beta = a->ListView1->findItems(QStringLiteral("Beta Title"), Qt::MatchExactly).value(0);
            QTreeWidgetItem *alpha = a->ListView1->findItems(QStringLiteral("Alpha"), Qt::MatchExactly).value(0);
            QVERIFY(beta && alpha);
            // The box opens with no product chosen; the update controls have nothing to write to
            // until a row is selected.
            QVERIFY(a->ListView1->selectedItems().isEmpty());
            a->ListView1->setCurrentItem(beta);
            QCOMPARE(a->StaticText2->text(), QStringLiteral("\"Beta Title\" - Last updates"));
            QVERIFY(!a->ChBox_LocAutoUpdate->isChecked());
            // setChecked raises the same toggled signal as a click, so this enables the folder
            // controls and stores the tick for Beta.
            a->ChBox_LocAutoUpdate->setChecked(true);
            QVERIFY(a->btnLocUpdateDir->isEnabled());
            QVERIFY(a->LabEd_DirLocAutoUpdate->isEnabled());
            // Alpha has no stored tick, so the box is cleared. That change is itself a toggle, and
            // it writes "0" for Alpha.
            a->ListView1->setCurrentItem(alpha);
            QVERIFY(!a->ChBox_LocAutoUpdate->isChecked());
            QVERIFY(!a->LabEd_DirLocAutoUpdate->isEnabled());
            a->ListView1->setCurrentItem(beta);
            QVERIFY(a->ChBox_LocAutoUpdate->isChecked());
            win::ScriptedDialogs folder;
            folder.answerFolder(QStringLiteral("/srv/updates"));
            // The slot is called directly and takes the folder from the scripted answer. Setting
            // the text also updates the tool tip, through the field's textChanged signal.
            a->btnLocUpdateDirClick();
            QCOMPARE(a->LabEd_DirLocAutoUpdate->text(), QStringLiteral("/srv/updates"));
            QCOMPARE(a->LabEd_DirLocAutoUpdate->toolTip(), QStringLiteral("/srv/updates"));
        });
        const rtl::IniFile settings(path(QStringLiteral("AutoUpdate_s.ini")));
        QCOMPARE(settings.readString(QStringLiteral("Beta Title"), QStringLiteral("AutoUpdateEnabled"), {}), QStringLiteral("1"));
        // The default "none" separates a stored "0" from a missing entry; the "0" comes from the
        // tick being cleared when Alpha was selected.
        QCOMPARE(settings.readString(QStringLiteral("Alpha"), QStringLiteral("AutoUpdateEnabled"), QStringLiteral("none")),
                 QStringLiteral("0"));
        QCOMPARE(settings.readString(QStringLiteral("Beta Title"), QStringLiteral("PathLocalUpdate"), {}),
                 QStringLiteral("/srv/updates"));
    }

    // The controls react as usual, but with no current product neither the tick nor the folder is
    // written. The settings file must end up without a single section.
    void withoutSelectionNothingIsStored()
    {
        writeFile(path(QStringLiteral("AutoUpdate")), "x");
        writeFile(path(QStringLiteral("Data/a.ver")), record("Alpha", 1));
        showAbout(9, false, [](TAbout *a) {
            a->ChBox_LocAutoUpdate->setChecked(true);
            QVERIFY(a->btnLocUpdateDir->isEnabled());
            win::ScriptedDialogs folder;
            folder.answerFolder(QStringLiteral("/srv/updates"));
            a->btnLocUpdateDirClick();
        });
        QVERIFY(rtl::IniFile(path(QStringLiteral("AutoUpdate_s.ini"))).readSections().isEmpty());
    }

    // The updater marker is present, so the panel is not simply hidden; it is disabled because
    // there is no product to update. The list takes the button colour as its background to look
    // inactive.
    void emptyListDisablesTheUpdatePanel()
    {
        writeFile(path(QStringLiteral("AutoUpdate")), "x");
        showAbout(9, false, [](TAbout *a) {
            QVERIFY(!a->ChBox_LocAutoUpdate->isEnabled());
            QVERIFY(!a->Pan_2->isEnabled());
            QCOMPARE(a->ListView1->palette().color(QPalette::Base), a->palette().color(QPalette::Button));
        });
    }

    // The message text is picked before the box loads its own language, so the English wording has
    // to be in memory from an earlier box. The record is 81 bytes long, one more than the long
    // format.
    void badRecordIsReportedAndTheBoxStillOpens_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("text");
        QTest::newRow("source text") << false << QStringLiteral("Не является файлом версии!");
        QTest::newRow("own text") << true << QStringLiteral("This file is not a version file!");
    }
    void badRecordIsReportedAndTheBoxStillOpens()
    {
        QFETCH(bool, own);
        QFETCH(QString, text);
        showAbout(9, false, [](TAbout *) {}); // English texts in the module
        const QString bad = path(QStringLiteral("Data/bad.ver"));
        // Written after the first box, which would otherwise have raised the error itself with no
        // answer scripted.
        writeFile(bad, QByteArray(81, 'x'));
        win::ScriptedDialogs dialogs;
        dialogs.answerMessage(win::DialogAnswer::Ok);
        bool opened = false;
        // The message comes first and the box second, in the order they are scripted. The list is
        // empty because a bad record aborts the filling of it.
        dialogs.runDialog([&](QDialog *d) {
            auto *a = qobject_cast<TAbout *>(d);
            opened = a && a->ListView1->topLevelItemCount() == 0;
            return int(QDialog::Accepted);
        });
        ShowAbout(9, own);
        QCOMPARE(dialogs.remaining(), 0);
        QCOMPARE(dialogs.messages().value(0).text, u'"' + bad + QStringLiteral("\" ") + text);
        QVERIFY(opened);
    }
};

// With the widgets module in use this macro creates a QApplication, which the box needs before any
// widget is built.
QTEST_MAIN(tst_ZavPultronAbout)
#include "tst_ZavPultronAbout.moc"

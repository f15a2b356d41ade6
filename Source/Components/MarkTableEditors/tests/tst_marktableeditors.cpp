/*
 * Tests the column editor, the settings dialogs, the text properties and the designer plugin by
 * acting as a user, a form loader and Qt Designer would. A test with a matching _data() function
 * runs once for each of its rows, and QTEST compares a result with the named column of the row.
 * Dialogs that would wait for a user are answered by ScriptedDialogs: the answers are queued
 * before the action that opens the dialogs, and remaining() being 0 afterwards shows that they
 * were used. The form tests need the built plugin in the designer directory below KIV_BIN_DIR.
 */
#include "gridfixture.h"

#include "colorbox.h"
#include "columnseditordialog.h"
#include "hotkeyedit.h"
#include "storedproperties.h"
#include "uPlusDBGridEditor.h"

#include "uPlusDBGridColumnActions.h"
#include "uPlusDBGridMark.h"
#include "uPlusDBGridSearch.h"
#include "uPlusDBGridSelect.h"
#include "uPlusDBGridSort.h"
#include "uPlusDBGridTitle.h"

#include "testing/scripteddialogs.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QXmlStreamWriter>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionManager>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtUiTools/QUiLoader>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

// QtTest runs the private slots as tests and pairs a slot with its data by the suffix _data, so
// both names have to change together.
class tst_MarkTableEditors : public QObject
{
    Q_OBJECT

private slots:
    void columnsEditor_data();
    void columnsEditor();
    void settingsSurvive();
    void columnHintAlignmentAndPicture();
    void formFileRoundTrip_data();
    void formFileRoundTrip();
    void titleButtonsBeforeSort();
    void storedTextErrors_data();
    void storedTextErrors();
    void settingsDialogs_data();
    void settingsDialogs();
    void escapeCancels_data();
    void escapeCancels();
    void sortTurnsTitleButtonsOn();
    void titlePicture_data();
    void titlePicture();
    void verbs_data();
    void verbs();
    void customColour_data();
    void customColour();
    void inTheDesigner();
};

// Lists the names in column order, so a comparison checks the order as well as the set of columns.
static QStringList fieldNames(const TPlusDBGrid &grid)
{
    QStringList names;
    for (int i = 0; i < grid.ColumnsCount(); ++i)
        names << grid.Columns(i)->FieldName();
    return names;
}

// Runs "select:N", "add:FIELD", "delete", "up" and "down" on the dialog.
static void runSteps(ColumnsEditorDialog &dialog, const QStringList &steps)
{
    for (const QString &step : steps) {
        // Everything after the first colon: "select:-1" gives "-1", and a step without a colon
        // gives an empty text.
        const QString argument = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("select:")))
            dialog.setCurrentIndex(argument.toInt());
        else if (step.startsWith(QLatin1String("add:")))
            dialog.addColumn(argument);
        else if (step == QLatin1String("delete"))
            dialog.deleteCurrent();
        else if (step == QLatin1String("up"))
            dialog.moveCurrent(-1);
        else if (step == QLatin1String("down"))
            dialog.moveCurrent(1);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The steps run on a grid with the columns QTY and ID, and expected holds the grid's field names
// after OK or Cancel.
void tst_MarkTableEditors::columnsEditor_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");

    const QStringList start{"QTY", "ID"};
    // Deletes and adds in the dialog, so a change that reached the grid before OK would show here.
    QTest::newRow("cancel changes nothing") << QStringList{"select:0", "delete", "add:NAME"} << false << start;
    QTest::newRow("delete") << QStringList{"select:0", "delete"} << true << QStringList{"ID"};
    QTest::newRow("move down") << QStringList{"select:0", "down"} << true << QStringList{"ID", "QTY"};
    // Row 0 with step -1 aims at -1 here, and row 1 with step 1 aims at 2 in the next row. Both
    // lie outside the two columns, so the order stays.
    QTest::newRow("move up from the top stays") << QStringList{"select:0", "up"} << true << start;
    QTest::newRow("move down from the bottom stays") << QStringList{"select:1", "down"} << true << start;
    QTest::newRow("add goes last") << QStringList{"add:NAME"} << true << QStringList{"QTY", "ID", "NAME"};
    // Row -1 takes the selection away, which leaves deleteCurrent() without a column to erase.
    QTest::newRow("delete without a selection does nothing")
        << QStringList{"select:-1", "delete"} << true << start;
    // After the first delete ID moves up to row 0 and is selected, so the second delete needs no
    // select step.
    QTest::newRow("empty list gives the field columns back")
        << QStringList{"select:0", "delete", "delete"} << true << QStringList{"ID", "NAME", "QTY"};
}

void tst_MarkTableEditors::columnsEditor()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, ok);
    GridFixture f(5);
    f.open();
    // Added in another order than the fields ID, NAME, QTY, so columns made from the fields can be
    // told from these.
    f.grid->addColumn(QStringLiteral("QTY"));
    f.grid->addColumn(QStringLiteral("ID"));

    ColumnsEditorDialog dialog(f.grid.get());
    QCOMPARE(dialog.count(), 2);
    runSteps(dialog, steps);
    if (ok)
        dialog.accept();
    else
        dialog.reject();
    QTEST(fieldNames(*f.grid), "expected");
}

// Moves a column with settings of its own and checks that they arrive with it at its new place.
void tst_MarkTableEditors::settingsSurvive()
{
    GridFixture f(5);
    f.open();
    f.grid->addColumn(QStringLiteral("QTY"));
    TPlusDBColumn *id = f.grid->addColumn(QStringLiteral("ID"));
    id->setCaption(QStringLiteral("Key"));
    id->setWidth(77);
    id->setCanSort(false);
    id->setVisible(false);

    ColumnsEditorDialog dialog(f.grid.get());
    runSteps(dialog, {"select:1", "up"});
    dialog.accept();

    // The column is fetched again, because apply() clears the grid's columns and the pointer id
    // may not be used after accept().
    TPlusDBColumn *moved = f.grid->Columns(0);
    QCOMPARE(moved->FieldName(), QStringLiteral("ID"));
    QCOMPARE(moved->Caption(), QStringLiteral("Key"));
    QCOMPARE(moved->Width(), 77);
    QVERIFY(!moved->CanSort());
    QVERIFY(!moved->Visible());
    // The view's hidden state must follow the column to position 0, and QTY at position 1 must
    // stay visible.
    QVERIFY(f.grid->isColumnHidden(0));
    QVERIFY(!f.grid->isColumnHidden(1));
}

using FormProperties = QList<std::pair<QString, QVariant>>;

// Works through the dialog's widgets, found by their object names, to cover the connections
// between the form and the working copies.
void tst_MarkTableEditors::columnHintAlignmentAndPicture()
{
    TPlusDBGrid grid;
    grid.addColumn(QStringLiteral("QTY"));
    grid.addColumn(QStringLiteral("ID"))->setTitleAlignment(Qt::AlignHCenter);
    ColumnsEditorDialog dialog(&grid);
    dialog.setCurrentIndex(1);
    // Selecting row 1 must load that column's title alignment into the box.
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("TitleAlignment"))->currentText(),
             QStringLiteral("taCenter"));
    // Real key events are needed here: the dialog listens to textEdited, which setText() does not
    // emit, so a text set by code would never reach the column.
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("Hint")), QStringLiteral("Key"));
    // Index 1 is the entry taRightJustify, so AlignRight is expected below.
    dialog.findChild<QComboBox *>(QStringLiteral("Alignment"))->setCurrentIndex(1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("column.bmp"));
    // Exactly the largest size the column's picture box takes.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(file, "BMP"));
    win::ScriptedDialogs dialogs;
    // Queued before the click, since the click opens the file dialog and returns only after it has
    // been answered.
    dialogs.answerOpenFile(file);
    dialog.findChild<QPushButton *>(QStringLiteral("Vybor"))->click();
    QCOMPARE(dialogs.remaining(), 0);
    dialog.accept();

    QCOMPARE(grid.Columns(1)->Hint(), QStringLiteral("Key"));
    QCOMPARE(grid.Columns(1)->Alignment(), Qt::AlignRight);
    QCOMPARE(grid.Columns(1)->TitleAlignment(), Qt::AlignHCenter);
    QCOMPARE(grid.Columns(1)->Image().size(), QSize(16, 16));
    // The first column was not selected during the edits and must keep its defaults.
    QCOMPARE(grid.Columns(0)->Hint(), QString());
    QCOMPARE(grid.Columns(0)->Alignment(), Qt::AlignLeft);
}

// The custom entry shows its colour with the alpha first, so an opaque 12 34 56 reads "#ff123456".
// After a cancelled choice both the colour and the text are those of the entry chosen before.
void tst_MarkTableEditors::customColour_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chosen") << true << QColor(0x12, 0x34, 0x56) << "#ff123456";
    QTest::newRow("cancelled: the entry before stays") << false << QColor(Qt::yellow) << "clYellow";
}

void tst_MarkTableEditors::customColour()
{
    QFETCH(bool, ok);
    // Red is the default colour and yellow the selected one, so falling back to the default after
    // a cancelled choice would be noticed.
    ColorBox box(Qt::red);
    box.setColor(Qt::yellow);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([ok](QDialog *dialog) {
        // Another kind of dialog is rejected, and the row "chosen" then fails on its colour.
        auto *colours = qobject_cast<QColorDialog *>(dialog);
        if (!colours)
            return int(QDialog::Rejected);
        colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
        ok ? colours->accept() : colours->reject();
        return colours->result();
    });
    const int custom = box.count() - 1;
    // setCurrentIndex() does not emit activated, which Qt keeps for choices by the user. The test
    // therefore sets the index and emits the signal itself.
    box.setCurrentIndex(custom);
    emit box.activated(custom);
    QCOMPARE(dialogs.remaining(), 0);
    QTEST(box.color(), "expected");
    QTEST(box.currentText(), "shown");
}

// A form file holding a grid named G as Qt Designer writes one: properties as <string>,
// <number> or <bool>, in the order given, and DefaultEditor as an <enum> spelt as given.
static QByteArray formFile(const FormProperties &properties, const QString &defaultEditor)
{
    QByteArray ui;
    QXmlStreamWriter xml(&ui);
    xml.writeStartElement(QStringLiteral("ui"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("4.0"));
    xml.writeTextElement(QStringLiteral("class"), QStringLiteral("Form"));
    xml.writeStartElement(QStringLiteral("widget"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("QWidget"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Form"));
    // The grid is a child of a plain widget, so that the tests can find it with findChild() on the
    // loaded form.
    xml.writeStartElement(QStringLiteral("widget"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("TPlusDBGrid"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("G"));
    // Writes one property element with a name attribute and a single child, whose tag gives the
    // kind of the value.
    const auto property = [&](const QString &name, const QString &kind, const QString &value) {
        xml.writeStartElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeTextElement(kind, value);
        xml.writeEndElement();
    };
    property(QStringLiteral("DefaultEditor"), QStringLiteral("enum"), defaultEditor);
    for (const auto &[name, value] : properties) {
        const int type = value.typeId();
        // The options need a form of their own because toString() would not give the flag names.
        // The type is compared by its id.
        if (type == QMetaType::fromType<TDBGridOptions>().id()) {
            // Designer names each flag with its scope, joined by '|'.
            const QMetaEnum flags = QMetaEnum::fromType<TDBGridOptions>();
            QStringList keys;
            // valueToKeys() gives a text such as "dgTitles|dgRowSelect". It is split so that each
            // name gets the scope in front, and joined again below.
            for (const QByteArray &key : QByteArray(flags.valueToKeys(value.value<TDBGridOptions>().toInt())).split('|'))
                keys << QStringLiteral("PlusDBGridEnums::") + QLatin1String(key);
            property(name, QStringLiteral("set"), keys.join(QLatin1Char('|')));
            continue;
        }
        // What is neither a bool nor an int is written as a string, which covers the JSON texts of
        // the columns and the settings objects.
        property(name,
                 type == QMetaType::Bool  ? QStringLiteral("bool")
                 : type == QMetaType::Int ? QStringLiteral("number")
                                          : QStringLiteral("string"),
                 value.toString());
    }
    // Also closes the grid, form and ui elements that are still open.
    xml.writeEndDocument();
    return ui;
}

// Loads a form the way a program without generated code does: through the plugin.
static std::unique_ptr<QWidget> loadForm(const QByteArray &ui)
{
    QUiLoader loader;
    // Without the default paths only the plugin from the build directory can supply the grid.
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(KIV_BIN_DIR "/designer"));
    QBuffer buffer;
    // The data has to be set before the buffer is opened.
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    // A form that does not load gives null. The loader's reason is printed here and the caller's
    // QVERIFY ends the test.
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    if (!form)
        qWarning("%s", qPrintable(loader.errorString()));
    return form;
}

// The same enum value in three spellings, all of which have to load as deSortEditor.
void tst_MarkTableEditors::formFileRoundTrip_data()
{
    QTest::addColumn<QString>("defaultEditor");
    QTest::newRow("scoped") << "PlusDBGridEnums::deSortEditor";
    QTest::newRow("scoped with the type") << "PlusDBGridEnums::TDefaultEditor::deSortEditor";
    QTest::newRow("bare") << "deSortEditor";
}

// Sets up a grid, writes its properties into a form text, loads that through the plugin and
// compares the new grid with the first one.
void tst_MarkTableEditors::formFileRoundTrip()
{
    QFETCH(QString, defaultEditor);
    TPlusDBGrid grid;
    grid.setDefaultEditor(TDefaultEditor::deSortEditor);
    TPlusDBColumn *id = grid.addColumn(QStringLiteral("ID"));
    // The brackets and the ampersand need escaping in XML and the quotes in JSON, so the caption
    // tests both layers.
    id->setCaption(QStringLiteral("Key <&\"quoted\">"));
    id->setWidth(77);
    id->setCanSort(false);
    // Gets no caption on purpose: the check of captionIsSet() below makes sure that loading does
    // not turn a caption derived from the field into a fixed one.
    grid.addColumn(QStringLiteral("NAME"))->setVisible(false);
    grid.Mark()->setAllowQnt(7);
    // Commas are accepted as separators but come back as semicolons, as the comparison below
    // expects.
    grid.Mark()->setPrimaryField(QStringLiteral("ID,NAME"));
    grid.Search()->setTextStyle(FontStyle::Italic | FontStyle::Underline);
    grid.Search()->setColor(QColor(1, 2, 3));
    grid.Sort()->setEnable(true);
    // Turned off after sorting turned it on: must survive whatever order the file keeps.
    grid.TitleGrid()->setTitleButtons(false);
    QPixmap picture(8, 12);
    picture.fill(Qt::red);
    grid.TitleGrid()->setImage(picture);
    grid.ColumnActions()->setFixedCols(1);
    grid.Select()->setFocusRectHeight(4);

    grid.setRowsHeight(25);
    grid.setFlatBorder(true);
    grid.setMultiSelect(true);
    grid.setReadOnly(false);
    const TDBGridOptions options = DBGridOption::dgTitles | DBGridOption::dgRowSelect | DBGridOption::dgColLines
                                   | DBGridOption::dgMultiSelect;
    grid.setOptions(options);
    // Read by name, as the meta-object system sees them. In this order TitleGrid comes after Sort;
    // titleButtonsBeforeSort() covers the reverse.
    FormProperties texts;
    for (const char *name : {"RowsHeight", "FlatBorder", "MultiSelect", "ReadOnly", "Options", "Columns", "Mark", "Search", "Sort",
                             "Select", "ColumnActions", "TitleGrid"})
        texts.append({QLatin1String(name), grid.property(name)});
    const std::unique_ptr<QWidget> form = loadForm(formFile(texts, defaultEditor));
    QVERIFY(form);
    auto *copy = form->findChild<TPlusDBGrid *>(QStringLiteral("G"));
    QVERIFY2(copy, "the plugin did not make the grid");

    QCOMPARE(copy->DefaultEditor(), TDefaultEditor::deSortEditor);
    QCOMPARE(copy->RowsHeight(), 25);
    QVERIFY(copy->FlatBorder());
    QVERIFY(copy->MultiSelect());
    QVERIFY(!copy->ReadOnly());
    QCOMPARE(copy->Options(), options);
    QCOMPARE(fieldNames(*copy), QStringList({"ID", "NAME"}));
    QCOMPARE(copy->Columns(0)->Caption(), QStringLiteral("Key <&\"quoted\">"));
    QCOMPARE(copy->Columns(0)->Width(), 77);
    QVERIFY(!copy->Columns(0)->CanSort());
    QVERIFY(!copy->Columns(1)->Visible());
    QVERIFY(!copy->Columns(1)->captionIsSet());
    QCOMPARE(copy->Mark()->AllowQnt(), 7);
    QCOMPARE(copy->Mark()->PrimaryField(), QStringLiteral("ID;NAME"));
    QCOMPARE(copy->Search()->TextStyle(), FontStyle::Italic | FontStyle::Underline);
    QCOMPARE(copy->Search()->Color(), QColor(1, 2, 3));
    QVERIFY(copy->Sort()->Enable());
    QVERIFY(!copy->TitleGrid()->TitleButtons());
    // Only the size of the picture is compared, not its pixels.
    QCOMPARE(copy->TitleGrid()->Image().size(), QSize(8, 12));
    QCOMPARE(copy->ColumnActions()->FixedCols(), 1);
    QCOMPARE(copy->Select()->FocusRectHeight(), 4);
    // Nothing else is lost either: every stored property reads back as it was written.
    const StoredProperties before(&grid);
    const StoredProperties after(copy);
    const QMetaObject &meta = TPlusDBGridCustom::staticMetaObject;
    // Goes through all properties the grid class declares. One that is not stored gives an invalid
    // value on both sides and so compares equal.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        QCOMPARE(after.value(meta.property(i).name()), before.value(meta.property(i).name()));
}

// The order a file keeps its properties in does not matter: TitleGrid first, then Sort.
void tst_MarkTableEditors::titleButtonsBeforeSort()
{
    // Turning sorting on also turns the title buttons on, as sortTurnsTitleButtonsOn() shows. Here
    // Sort is read after an explicit false for the buttons, and that false must still hold when
    // the form is loaded.
    const QByteArray ui = formFile({{QStringLiteral("TitleGrid"), QStringLiteral("{\"TitleButtons\":false}")},
                                    {QStringLiteral("Sort"), QStringLiteral("{\"Enable\":true}")}},
                                   QStringLiteral("deColumnsEditor"));
    const std::unique_ptr<QWidget> form = loadForm(ui);
    QVERIFY(form);
    auto *copy = form->findChild<TPlusDBGrid *>();
    QVERIFY(copy);
    QVERIFY(copy->Sort()->Enable());
    QVERIFY(!copy->TitleGrid()->TitleButtons());
}

// Gives a green picture of the size as Base64 text of a PNG, the form in which the rows below put
// an image into JSON.
static QString pngText(QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// The property is first set to start and then to text. The column warning holds a part of the
// expected message, or nothing when none is expected, and expected is the property's text
// afterwards, where an empty text stands for the defaults.
void tst_MarkTableEditors::storedTextErrors_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("expected");

    const QString limit5 = QStringLiteral("{\"AllowQnt\":5}");
    const QString idColumn = QStringLiteral("[{\"FieldName\":\"ID\"}]");
    QTest::newRow("empty text gives the defaults back") << QByteArray("Mark") << limit5 << QString() << QString()
                                                        << QString();
    // A text that cannot be parsed as JSON changes nothing: the limit of 5 stays.
    QTest::newRow("no JSON") << QByteArray("Mark") << limit5 << "{AllowQnt:" << "no JSON" << limit5;
    // Valid JSON of the wrong kind, here an array, also leaves the settings as they were.
    QTest::newRow("no object") << QByteArray("Sort") << "{\"RecMinQnt\":5}" << "[1]" << "no JSON object"
                               << "{\"RecMinQnt\":5}";
    // A readable object replaces the old settings as a whole. The refused limit goes back to its
    // default instead of staying at 5, while the valid Enable is taken.
    QTest::newRow("negative limit, without an error box")
        << QByteArray("Mark") << limit5 << "{\"AllowQnt\":-1,\"Enable\":false}" << "\"AllowQnt\" refused"
        << "{\"Enable\":false}";
    // A text is not converted to a bool, and the refusal of one setting does not keep the next one
    // from being read.
    QTest::newRow("wrong kind") << QByteArray("Sort") << QString() << "{\"Enable\":\"yes\",\"RecMinQnt\":5}"
                                << "\"Enable\" refused" << "{\"RecMinQnt\":5}";
    // 2.5 is refused and not rounded, so the default stays.
    QTest::newRow("fraction") << QByteArray("Select") << QString() << "{\"FocusRectHeight\":2.5}"
                              << "\"FocusRectHeight\" refused" << QString();
    // The number is whole but far beyond the range of an int.
    QTest::newRow("huge number") << QByteArray("Select") << QString() << "{\"FocusRectHeight\":1e20}"
                                 << "\"FocusRectHeight\" refused" << QString();
    // Only the bad element of the array is dropped; the column after it is still made.
    QTest::newRow("column no object") << QByteArray("Columns") << QString() << "[1,{\"FieldName\":\"ID\"}]"
                                      << "no JSON object skipped" << idColumn;
    // One unknown name refuses the whole set, so fsBold is not taken either.
    QTest::newRow("unknown style") << QByteArray("Search") << QString() << "{\"TextStyle\":[\"fsBold\",\"fsHeavy\"]}"
                                   << "\"TextStyle\" refused" << QString();
    QTest::newRow("no colour") << QByteArray("Search") << QString() << "{\"Color\":\"greenish\"}"
                               << "\"Color\" refused" << QString();
    // An unknown key gives a warning but does not stop the known one beside it.
    QTest::newRow("unknown setting") << QByteArray("Select") << QString() << "{\"Colour\":\"#fff\",\"FocusRectHeight\":2}"
                                     << "unknown setting \"Colour\"" << "{\"FocusRectHeight\":2}";
    // 12 pixels are wider than the title picture's limit of 10.
    QTest::newRow("title picture too large, without an error box")
        << QByteArray("TitleGrid") << QString() << "{\"Image\":\"" + pngText(QSize(12, 8)) + "\"}"
        << "\"Image\" refused" << QString();
    // An object in place of the array keeps the columns already there.
    QTest::newRow("columns no array") << QByteArray("Columns") << idColumn << "{\"FieldName\":\"ID\"}"
                                      << "no JSON array" << idColumn;
    // An empty text removes the listed column, and the property reads back as empty.
    QTest::newRow("no columns: the fields' own") << QByteArray("Columns") << idColumn << QString() << QString()
                                                 << QString();
}

// A form must load whatever its file says: bad values are skipped with a warning, and no
// setter stops the loading with an error box (the script allows none).
void tst_MarkTableEditors::storedTextErrors()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    win::ScriptedDialogs dialogs;
    TPlusDBGrid grid;
    grid.setProperty(property.constData(), start);
    // Makes sure that the starting text was taken, or the final comparison would prove little.
    QCOMPARE(grid.property(property.constData()).toString(), start);
    // Has to be announced before the property is set. QtTest fails the test if the warning does
    // not come, and escape() makes the quotes and brackets in it match literally.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    grid.setProperty(property.constData(), text);
    QTEST(grid.property(property.constData()).toString(), "expected");
}

// Sets a dialog's control named after a property the way a user would.
static void setControl(QDialog *dialog, const QString &name, const QVariant &value)
{
    QWidget *control = dialog->findChild<QWidget *>(name);
    // The order of the casts matters: HotKeyEdit is also a QLineEdit, and as one it would only get
    // a text and keep its old shortcut.
    if (auto *hotKey = qobject_cast<HotKeyEdit *>(control)) {
        // A shortcut is entered as a key event with its modifiers, so it passes through
        // keyPressEvent() as a user's key would.
        const QKeyCombination key = value.value<QKeySequence>()[0];
        QTest::keyClick(hotKey, key.key(), key.keyboardModifiers());
    } else if (auto *colour = qobject_cast<ColorBox *>(control)) {
        colour->setColor(value.value<QColor>());
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setChecked(value.toBool());
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(value.toInt());
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value.toString());
    } else {
        // Reached for an unknown control and also when no widget has the name, because a cast of
        // null gives null. QFAIL leaves only this function, so the caller goes on in a test
        // already marked as failed.
        QFAIL(qPrintable(QStringLiteral("no control ") + name));
    }
}

// A row names the verb that opens a dialog, the control to change and its value, then the property
// and the JSON key to look at afterwards. The verbs 5 to 10 open the Mark, Search, Sort, Select,
// ColumnActions and TitleGrid editors.
void tst_MarkTableEditors::settingsDialogs_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    const auto row = [](const char *name, int verb, const char *control, const QVariant &value, const char *property,
                        const char *key, const QJsonValue &expected) {
        QTest::newRow(name) << verb << QString::fromLatin1(control) << value << true << QByteArray(property)
                            << QString::fromLatin1(key) << expected;
    };
    // Rows that end with Cancel need no key or expected value, since the whole property text is
    // compared with the one before.
    const auto cancelled = [](const char *name, int verb, const char *control, const QVariant &value,
                              const char *property) {
        QTest::newRow(name) << verb << QString::fromLatin1(control) << value << false << QByteArray(property)
                            << QString() << QJsonValue();
    };
    row("mark limit", 5, "AllowQnt", 5, "Mark", "AllowQnt", 5);
    // The text is entered with a comma and stored with a semicolon.
    row("mark key fields", 5, "PrimaryField", QStringLiteral("ID,NAME"), "Mark", "PrimaryField", QStringLiteral("ID;NAME"));
    row("mark colour", 5, "Color", QColor(Qt::red), "Mark", "Color", QStringLiteral("#ff0000"));
    // A shortcut is stored as a number that joins the modifier flags with the key's code.
    row("mark shortcut", 5, "ShortCut", QKeySequence(QStringLiteral("Ctrl+F")), "Mark", "ShortCut", scCtrl | 'F');
    // Backspace without a modifier clears the shortcut, which is stored as 0.
    row("mark shortcut cleared", 5, "ShortCut", QKeySequence(Qt::Key_Backspace), "Mark", "ShortCut", 0);
    cancelled("mark cancelled", 5, "AllowQnt", 5, "Mark");
    // Only the italic box is changed. fsBold in the result comes from the style set before, so the
    // other boxes have to keep their state.
    row("search style", 6, "fsItalic", true, "Search", "TextStyle", QJsonArray{"fsBold", "fsItalic"});
    row("search enabled", 6, "Enable", true, "Search", "Enable", true);
    cancelled("search cancelled", 6, "Enable", true, "Search");
    // The largest int, so the spin box may not have a smaller upper limit.
    row("sort threshold", 7, "RecMinQnt", 2147483647, "Sort", "RecMinQnt", 2147483647);
    cancelled("sort cancelled", 7, "Enable", true, "Sort");
    row("select frame", 8, "FocusRectHeight", 3, "Select", "FocusRectHeight", 3);
    row("select text colour", 8, "TextColor", QColor(0x12, 0x34, 0x56), "Select", "TextColor", QStringLiteral("#123456"));
    cancelled("select cancelled", 8, "SelectAllRow", true, "Select");
    // The grid has no open data set and no columns here, and the number of fixed columns must be
    // taken all the same.
    row("fixed columns of a closed grid", 9, "FixedCols", 2, "ColumnActions", "FixedCols", 2);
    row("column chooser key", 9, "ViewFldShortCut", QKeySequence(QStringLiteral("Alt+Shift+C")), "ColumnActions",
        "ViewFldShortCut", scAlt | scShift | 'C');
    cancelled("column actions cancelled", 9, "ViewFldEnable", true, "ColumnActions");
    row("title hint", 10, "GridEditorHint", QStringLiteral("Columns"), "TitleGrid", "GridEditorHint",
        QStringLiteral("Columns"));
    row("title height", 10, "Height", 30, "TitleGrid", "Height", 30);
    cancelled("title cancelled", 10, "Height", 30, "TitleGrid");
}

// Opens the dialog through the editor's verb, changes one control as the row says and looks at the
// grid's property text.
void tst_MarkTableEditors::settingsDialogs()
{
    QFETCH(int, verb);
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    QFETCH(bool, ok);
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    TPlusDBGrid grid;
    TPlusDBGridEditor editor(&grid, nullptr);
    const QString before = grid.property(property.constData()).toString();

    win::ScriptedDialogs dialogs;
    // The function runs while ExecuteVerb() waits for the dialog, so the captured variables are
    // still in scope.
    dialogs.runDialog([&](QDialog *dialog) {
        setControl(dialog, control, value);
        ok ? dialog->accept() : dialog->reject();
        return dialog->result();
    });
    editor.ExecuteVerb(verb);
    QCOMPARE(dialogs.remaining(), 0);

    const QString after = grid.property(property.constData()).toString();
    if (!ok) {
        // The full text is compared, so a change to any other setting of the object would be
        // noticed too.
        QCOMPARE(after, before);
        return;
    }
    // Only the one key is compared, which leaves the row independent of the other settings in the
    // text.
    QTEST(QJsonDocument::fromJson(after.toUtf8()).object().value(key), "expected");
}

void tst_MarkTableEditors::escapeCancels_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("mark limit") << 5 << "AllowQnt" << QByteArray("Mark");
    QTest::newRow("fixed columns") << 9 << "FixedCols" << QByteArray("ColumnActions");
}

// Presses Esc inside a spin box and checks that the key gets through to the dialog and cancels it.
void tst_MarkTableEditors::escapeCancels()
{
    QFETCH(int, verb);
    QFETCH(QString, spin);
    QFETCH(QByteArray, property);
    TPlusDBGrid grid;
    TPlusDBGridEditor editor(&grid, nullptr);
    // Starts as true, so the test fails if the script never runs.
    bool open = true;
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *dialog) {
        // Shown explicitly, because isVisible() below says something about closing only for a
        // dialog that was visible before.
        dialog->show();
        auto *box = dialog->findChild<QSpinBox *>(spin);
        // A changed value, so that storing it by mistake would leave a text in the property.
        box->setValue(3);
        QTest::keyClick(box, Qt::Key_Escape);
        open = dialog->isVisible();
        return dialog->result();
    });
    editor.ExecuteVerb(verb);
    QVERIFY(!open);
    // A new grid has default settings, whose text is empty, and it must still be so after Esc.
    QCOMPARE(grid.property(property.constData()).toString(), QString());
}

void tst_MarkTableEditors::sortTurnsTitleButtonsOn()
{
    TPlusDBGrid grid;
    // Turned off first, so that the change made by sorting can be seen.
    grid.TitleGrid()->setTitleButtons(false);
    TPlusDBGridEditor editor(&grid, nullptr);
    // Taken before the verb runs, as changes() compares with the values at this moment.
    const StoredProperties before(&grid);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *dialog) {
        setControl(dialog, QStringLiteral("Enable"), true);
        dialog->accept();
        return dialog->result();
    });
    editor.ExecuteVerb(7);
    QVERIFY(grid.Sort()->Enable());
    QVERIFY(grid.TitleGrid()->TitleButtons());
    // Both properties reach the form, or the file would keep the buttons off.
    QStringList changed;
    for (const auto &[name, value] : before.changes())
        changed << QLatin1String(name);
    // Setting Sort changes TitleGrid as a side effect, and both must be reported. The order is
    // that of the declarations in the grid class.
    QCOMPARE(changed, QStringList({"Sort", "TitleGrid"}));
}

// An invalid start size means no picture at first. The column clearEnabled is the state of the
// clear button just before OK.
void tst_MarkTableEditors::titlePicture_data()
{
    QTest::addColumn<QSize>("start");
    QTest::addColumn<QString>("answer"); // a picture's size, "" to cancel, "garbage" or "clear"
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("clearEnabled");
    QTest::addColumn<QSize>("final");

    // The height of 8 would fit, so the width alone causes the refusal. The message has to contain
    // the limit.
    QTest::newRow("12 pixels wide refused") << QSize() << "12x8" << QString::fromUtf8("10х16") << false << QSize();
    // The limit itself is still accepted.
    QTest::newRow("10 by 16 taken") << QSize() << "10x16" << QString() << true << QSize(10, 16);
    // An empty file name stands for a cancelled file dialog and must leave the picture and the
    // clear button alone.
    QTest::newRow("file dialog cancelled") << QSize(8, 8) << QString() << QString() << true << QSize(8, 8);
    QTest::newRow("no picture in the file") << QSize() << "garbage" << QString::fromUtf8("Не удалось прочитать")
                                            << false << QSize();
    QTest::newRow("cleared") << QSize(8, 8) << "clear" << QString() << false << QSize();
}

// Runs the title editor with a file dialog, and in some rows a message box, opened from inside it.
void tst_MarkTableEditors::titlePicture()
{
    QFETCH(QSize, start);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    TPlusDBGrid grid;
    if (start.isValid()) {
        QPixmap picture(start);
        picture.fill(Qt::blue);
        grid.TitleGrid()->setImage(picture);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("title.bmp"));
    // The file exists but holds no image, so loading it fails after the file dialog has succeeded.
    if (answer == QLatin1String("garbage")) {
        QFile garbage(file);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a bitmap");
    } else if (answer.contains(QLatin1Char('x'))) {
        // "10x16" is split at the letter into a width of 10 and a height of 16.
        QImage picture(answer.section(QLatin1Char('x'), 0, 0).toInt(), answer.section(QLatin1Char('x'), 1).toInt(),
                       QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(file, "BMP"));
    }

    bool clearAtStart = false;
    bool clearAtEnd = false;
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([&](QDialog *dialog) {
        auto *clear = dialog->findChild<QPushButton *>(QStringLiteral("Steret"));
        clearAtStart = clear->isEnabled();
        if (answer == QLatin1String("clear"))
            clear->click();
        else
            dialog->findChild<QPushButton *>(QStringLiteral("Vybor"))->click();
        // Read before accept(), while the dialog still shows the result of the click.
        clearAtEnd = clear->isEnabled();
        dialog->accept();
        return dialog->result();
    });
    // These answers are queued after the outer dialog's script because they are needed in that
    // order: the editor opens first, then the file dialog and then the message.
    if (answer != QLatin1String("clear"))
        dialogs.answerOpenFile(answer.isEmpty() ? QString() : file);
    if (!message.isEmpty())
        dialogs.answerMessage(win::DialogAnswer::Ok, message);
    TPlusDBGridEditor(&grid, nullptr).ExecuteVerb(10);

    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(clearAtStart, start.isValid());
    QTEST(clearAtEnd, "clearEnabled");
    const QPixmap image = grid.TitleGrid()->Image();
    // A null pixmap has the size 0 by 0, which is not equal to the invalid QSize() of the rows, so
    // the empty case is mapped to it.
    QTEST(image.isNull() ? QSize() : image.size(), "final");
}

// Lists the title of the dialog that each verb opens. An empty title marks a separator, as with
// verbs 1 and 4.
void tst_MarkTableEditors::verbs_data()
{
    QTest::addColumn<int>("verb"); // -1: a double click
    QTest::addColumn<TDefaultEditor>("defaultEditor");
    QTest::addColumn<QString>("caption"); // of the dialog shown; empty: none

    const QString columns = QStringLiteral("Editing G.Columns");
    const auto verb = [](int index, const QString &caption) {
        QTest::addRow("verb %d", index) << index << TDefaultEditor::deColumnsEditor << caption;
    };
    verb(0, columns);
    verb(1, QString());
    verb(2, QStringLiteral("Redaktor svojstv"));
    verb(3, QStringLiteral("Documentations..."));
    verb(4, QString());
    verb(5, QStringLiteral("Mark Editor..."));
    verb(6, QStringLiteral("Search Editor..."));
    verb(7, QStringLiteral("Sort Editor..."));
    verb(8, QStringLiteral("Select Editor..."));
    verb(9, QStringLiteral("ColumnActions Editor..."));
    verb(10, QStringLiteral("TitleGrid Editor..."));
    // A double click uses the action chosen by the grid's DefaultEditor, so these rows vary that
    // property and pass -1 as the verb.
    QTest::newRow("double click, columns") << -1 << TDefaultEditor::deColumnsEditor << columns;
    QTest::newRow("double click, placeholder") << -1 << TDefaultEditor::deConfigProps << "Redaktor svojstv";
    QTest::newRow("double click, reference") << -1 << TDefaultEditor::deDocumentations << "Documentations...";
    QTest::newRow("double click, sort") << -1 << TDefaultEditor::deSortEditor << "Sort Editor...";
    QTest::newRow("double click, title") << -1 << TDefaultEditor::deTitleGridEditor << "TitleGrid Editor...";
}

void tst_MarkTableEditors::verbs()
{
    QFETCH(int, verb);
    QFETCH(TDefaultEditor, defaultEditor);
    QFETCH(QString, caption);
    TPlusDBGrid grid;
    grid.setObjectName(QStringLiteral("G"));
    grid.setDefaultEditor(defaultEditor);
    TPlusDBGridEditor editor(&grid, nullptr);
    // Each verb needs its action at the same index, since the rows use the verb number as an index
    // into the list.
    QCOMPARE(editor.taskActions().size(), TPlusDBGridEditor::GetVerbCount());

    QString shown;
    win::ScriptedDialogs dialogs;
    // A separator gets no script, so a dialog opened by it would find no answer waiting.
    if (!caption.isEmpty()) {
        dialogs.runDialog([&](QDialog *dialog) {
            shown = dialog->windowTitle();
            return int(QDialog::Rejected);
        });
    }
    QAction *action = verb < 0 ? editor.preferredEditAction() : editor.taskActions().at(verb);
    QCOMPARE(action->isSeparator(), caption.isEmpty());
    // Separators are triggered too and must do nothing, which leaves shown empty.
    action->trigger();
    QCOMPARE(shown, caption);
    QCOMPARE(dialogs.remaining(), 0);
}

// The plugin in a real form designer: a grid of a loaded form gets the PLUS group, and a
// verb's changes become property commands, so the form stores them and Undo takes them back.
void tst_MarkTableEditors::inTheDesigner()
{
    // Lets the designer's plugin search find the designer directory below this path, and has to
    // come before the plugins are initialised.
    QCoreApplication::addLibraryPath(QStringLiteral(KIV_BIN_DIR));
    std::unique_ptr<QDesignerFormEditorInterface> core(QDesignerComponents::createFormEditor(nullptr));
    QDesignerComponents::initializePlugins(core.get());
    QDesignerIntegration integration(core.get());
    // Declared after the core, so the form window is destroyed first.
    std::unique_ptr<QDesignerFormWindowInterface> form(core->formWindowManager()->createFormWindow(nullptr));
    form->setContents(QStringLiteral("<ui version=\"4.0\"><class>Form</class>"
                                     "<widget class=\"QWidget\" name=\"Form\">"
                                     "<widget class=\"TPlusDBGrid\" name=\"G\"/></widget></ui>"));
    // The main container is null when the contents could not be loaded, and findChild() may not be
    // called on it then.
    auto *grid = form->mainContainer() ? form->mainContainer()->findChild<TPlusDBGrid *>() : nullptr;
    QVERIFY2(grid, "the designer did not make the grid through the plugin");

    auto *sheet = qt_extension<QDesignerPropertySheetExtension *>(core->extensionManager(), grid);
    QVERIFY(sheet);
    const int mark = sheet->indexOf(QStringLiteral("Mark"));
    QVERIFY(mark >= 0);
    QCOMPARE(sheet->propertyGroup(mark), QStringLiteral("PLUS"));
    QCOMPARE(sheet->propertyGroup(sheet->indexOf(QStringLiteral("TitleGrid"))), QStringLiteral("PLUS"));
    // Columns is not one of the settings objects and has to stay in its usual group.
    QVERIFY(sheet->propertyGroup(sheet->indexOf(QStringLiteral("Columns"))) != QLatin1String("PLUS"));
    // The starting state, so that the change seen after the verb is known to come from the verb.
    QVERIFY(!sheet->isChanged(mark));

    auto *verbs = qt_extension<QDesignerTaskMenuExtension *>(core->extensionManager(), grid);
    QVERIFY(verbs);
    win::ScriptedDialogs dialogs;
    dialogs.runDialog([](QDialog *dialog) {
        setControl(dialog, QStringLiteral("AllowQnt"), 5);
        dialog->accept();
        return dialog->result();
    });
    // Goes through the designer's extension and not through an editor made by the test, so the
    // action works with the form window. Verb 5 is the Mark editor.
    verbs->taskActions().at(5)->trigger();
    QCOMPARE(dialogs.remaining(), 0);
    QCOMPARE(grid->Mark()->AllowQnt(), 5);
    // Setting the value on the grid alone would pass the check above. The changed mark and the
    // dirty form show that the designer knows of it and will save it.
    QVERIFY(sheet->isChanged(mark));
    QVERIFY(form->isDirty());

    // One undo must take back the whole edit and return the limit to its starting value of 0.
    form->commandHistory()->undo();
    QCOMPARE(grid->Mark()->AllowQnt(), 0);
}

// Creates the application object that widgets and pixmaps need before it runs the tests.
QTEST_MAIN(tst_MarkTableEditors)
#include "tst_marktableeditors.moc"

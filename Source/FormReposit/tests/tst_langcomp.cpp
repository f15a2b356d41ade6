#include "uComponentTag.h"
#include "uLangComp.h"

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>

namespace {

// Translates by a small dictionary and records what it was given.
struct Dictionary
{
    QHash<QString, QString> words;
    QStringList asked;

    TLang::TTranslateTextEvent event()
    {
        return [this](QString &text) {
            asked << text;
            text = words.value(text, text);
        };
    }
};

} // namespace

class tst_LangComp : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void walkOfAForm();
    void excludedAndTaggedComponents();
    void failingItemDoesNotStopTheRest();
};

void tst_LangComp::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("asked");

    const int def = LangFlag::Default;
    QTest::newRow("one word") << "Fajl" << def << "File" << QStringList{"Fajl"};
    QTest::newRow("blanks kept around") << "  Fajl " << def << "  File " << QStringList{"Fajl"};
    QTest::newRow("accelerator on the first letter") << "&Fajl" << def << "&File" << QStringList{"Fajl"};
    QTest::newRow("accelerator inside") << "Fa&jl" << def << "Fi&le" << QStringList{"Fajl"};
    QTest::newRow("no accelerator handling for edits")
        << "&Fajl" << int(LangFlag::KeepComment) << "&Fajl" << QStringList{"&Fajl"};
    QTest::newRow("comment part shown untranslated") << "//Fajl" << def << "Fajl" << QStringList{};
    QTest::newRow("comment part dropped") << "//Fajl" << int(LangFlag::DropComment) << "" << QStringList{};
    QTest::newRow("parts of a label")
        << "Fajl | Pravka" << int(def | LangFlag::Parts) << "File Edit" << QStringList{"Fajl", "Pravka"};
    QTest::newRow("separator without parts is a blank")
        << "Fajl | Pravka" << def << "File Edit" << QStringList{"Fajl Pravka"};
    QTest::newRow("lines of a memo")
        << "Fajl\r\nPravka" << int(def | LangFlag::MultiLine) << "File\r\nEdit" << QStringList{"Fajl", "Pravka"};
    QTest::newRow("own name is left alone") << "btnOk" << def << "btnOk" << QStringList{};
    QTest::newRow("blank text") << "   " << def << "   " << QStringList{};
}

void tst_LangComp::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QString, result);
    QFETCH(QStringList, asked);
    Dictionary dictionary;
    dictionary.words = {{"Fajl", "File"}, {"Pravka", "Edit"}, {"Fajl Pravka", "File Edit"}};
    TLang lang;
    lang.OnTranslateText = dictionary.event();
    QCOMPARE(lang.TranslateText(text, quint8(flags), QStringLiteral("btnOk")), result);
    QCOMPARE(dictionary.asked, asked);
}

void tst_LangComp::walkOfAForm()
{
    QWidget form;
    form.setObjectName(QStringLiteral("frmTest"));
    form.setWindowTitle(QStringLiteral("Terminaly"));
    auto *label = new QLabel(QStringLiteral("Nomer | Data"), &form);
    auto *button = new QPushButton(QStringLiteral("&Vyhod"), &form);
    button->setToolTip(QStringLiteral("Zakryt"));
    auto *plainEdit = new QLineEdit(QStringLiteral("Vyhod"), &form);
    auto *readOnlyEdit = new QLineEdit(QStringLiteral("Vyhod"), &form);
    readOnlyEdit->setReadOnly(true);
    auto *combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("Nomer"), QStringLiteral("Data")});
    combo->setCurrentIndex(1);
    auto *list = new QListWidget(&form);
    list->addItems({QStringLiteral("Data")});
    auto *memo = new QPlainTextEdit(QStringLiteral("Nomer\nData"), &form);
    auto *action = new QAction(QStringLiteral("Vyhod"), &form);

    Dictionary dictionary;
    dictionary.words = {{"Terminaly", "Terminals"}, {"Nomer", "Number"}, {"Data", "Date"},
                        {"Vyhod", "Exit"},         {"Zakryt", "Close"}};
    TLang lang;
    lang.OnTranslateText = dictionary.event();
    lang.AddComponents(&form, {}, LangAdd::Owned);
    lang.Translate();

    QCOMPARE(form.windowTitle(), QStringLiteral("Terminals"));
    QCOMPARE(label->text(), QStringLiteral("Number Date"));
    QCOMPARE(button->text(), QStringLiteral("&Exit"));
    QCOMPARE(button->toolTip(), QStringLiteral("Close"));
    QCOMPARE(plainEdit->text(), QStringLiteral("Vyhod")); // an editable plain edit keeps its text
    QCOMPARE(readOnlyEdit->text(), QStringLiteral("Exit"));
    QCOMPARE(combo->itemText(0), QStringLiteral("Number"));
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Date"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("Number\nDate"));
    QCOMPARE(action->text(), QStringLiteral("Exit"));
}

void tst_LangComp::excludedAndTaggedComponents()
{
    QWidget form;
    auto *tagged = new QPushButton(QStringLiteral("Vyhod"), &form);
    tagged->setToolTip(QStringLiteral("Zakryt"));
    SetComponentTag(tagged, NotTranslatedTag);
    auto *excluded = new QPushButton(QStringLiteral("Vyhod"), &form);
    auto *taggedAction = new QAction(QStringLiteral("Vyhod"), &form);
    SetComponentTag(taggedAction, NotTranslatedTag);

    Dictionary dictionary;
    dictionary.words = {{"Vyhod", "Exit"}, {"Zakryt", "Close"}};
    TLang lang;
    lang.OnTranslateText = dictionary.event();
    lang.OnCheck = [excluded](QObject *c, bool &skip, quint8 &) { skip = c == excluded; };
    lang.AddComponents(&form, {}, LangAdd::Owned | LangAdd::NotItself);
    lang.Translate();

    QCOMPARE(tagged->text(), QStringLiteral("Vyhod"));
    QCOMPARE(tagged->toolTip(), QStringLiteral("Close"));
    QCOMPARE(excluded->text(), QStringLiteral("Vyhod"));
    QCOMPARE(taggedAction->text(), QStringLiteral("Vyhod"));
}

void tst_LangComp::failingItemDoesNotStopTheRest()
{
    QWidget form;
    auto *first = new QPushButton(QStringLiteral("Oshibka"), &form);
    auto *second = new QPushButton(QStringLiteral("Vyhod"), &form);
    TLang lang;
    lang.OnTranslateText = [](QString &text) {
        if (text == QStringLiteral("Oshibka"))
            throw std::runtime_error("no translation");
        text = QStringLiteral("Exit");
    };
    lang.AddComponents(&form, {}, LangAdd::Owned | LangAdd::NotItself);
    lang.Translate();
    QCOMPARE(first->text(), QStringLiteral("Oshibka"));
    QCOMPARE(second->text(), QStringLiteral("Exit"));
}

QTEST_MAIN(tst_LangComp)
#include "tst_langcomp.moc"

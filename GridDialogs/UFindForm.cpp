/*
 * Searches an open dataset for a typed value by moving the dataset's own cursor, so a hit leaves
 * the list on the found record. Search turns the text into a value fitting the field type
 * (ConvertText), Scan walks the records, and Matches tests each one. Two fields are tracked: the
 * search field chosen in cbFields and the viewed field in m_viewEntry, which follows the first
 * unless the view is fixed. RefreshView redraws the dialog from the cursor and both fields, so it
 * must run after a change to either. Options and search texts live in m_history, loaded on
 * construction and saved on destruction.
 */
#include "UFindForm.h"

#include "dataset.h"
#include "datetime.h"
#include "dialogs.h"
#include "field.h"
#include "uComFunctions.h"
#include "uFrmMessage.h"
#include "uGridDialogsCommon.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

#include <tuple>

namespace {

// Both word lists must stay in upper case, because booleanWord raises the typed text to upper case
// before the lookup.
const QStringList TrueWords = {QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("Y"), QStringLiteral("ДА"),
                               QStringLiteral("ИСТИНА"), QStringLiteral("ВКЛ"), QStringLiteral("ON")};
const QStringList FalseWords = {QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("N"), QStringLiteral("НЕТ"),
                                QStringLiteral("ЛОЖЬ"), QStringLiteral("ВЫКЛ"), QStringLiteral("OFF")};
// These two are the settled form of a yes/no value: ConvertText returns them for marks and
// Booleans, and Matches compares its argument with Marked.
const QString Marked = QStringLiteral("1");
const QString Unmarked = QStringLiteral("0");

// "1" for a true word, "0" for a false word, nullopt for any other text.
std::optional<QString> booleanWord(const QString &text)
{
    // Trimming and case folding happen here whatever the dialog's options say, so " да " gives "1"
    // even with case sensitivity on.
    const QString word = text.trimmed().toUpper();
    if (TrueWords.contains(word))
        return Marked;
    if (FalseWords.contains(word))
        return Unmarked;
    return std::nullopt;
}

bool isNumeric(db::FieldType type)
{
    // For these types a full match compares values as doubles; the other match types compare them
    // as text.
    return type == db::FieldType::Integer || type == db::FieldType::LargeInt || type == db::FieldType::Float;
}

bool isDateTime(db::FieldType type)
{
    return type == db::FieldType::Date || type == db::FieldType::Time || type == db::FieldType::DateTime;
}

// A date and time typed the way the lists show them, by the operator's locale.
QDateTime readDate(const QString &text)
{
    bool ok = false;
    const QDateTime value = rtl::strToDateTime(text, &ok);
    // An invalid QDateTime signals text that could not be read, so callers test isValid() rather
    // than a separate flag.
    return ok ? value : QDateTime();
}

// A part of a date or time: digits and the locale's separators.
bool isDatePart(const QString &text)
{
    // The separators come from the default locale, so which fragments pass depends on it: with a
    // dot as date separator "12.0" is accepted, while a letter or a separator of another locale is
    // refused.
    const rtl::DateTimeFormatSettings locale = rtl::DateTimeFormatSettings::fromLocale(QLocale());
    return std::all_of(text.begin(), text.end(), [&locale](QChar c) {
        return c.isDigit() || c == locale.dateSeparator || c == locale.timeSeparator || c == u' ';
    });
}

// Dates and times are shown in the operator's form rather than as stored.
bool hasDisplayFormat(const db::Field *field)
{
    return isDateTime(field->dataType());
}

// Navigator steps: to the first record, one back, one on, to the last record.
enum NavigatorStep { nsFirst, nsPrior, nsNext, nsLast };

// Returns a text key, not the text itself. Types without a key give an empty string, which
// ShowStatus must check before looking up a text.
QString kindText(const db::Field *field)
{
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        return QStringLiteral("rstrText");
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
        return QStringLiteral("rstrNumber");
    case db::FieldType::Time:
        return QStringLiteral("rstrTime");
    case db::FieldType::Date:
        return QStringLiteral("rstrDate");
    case db::FieldType::DateTime:
        return QStringLiteral("rstrDateTime");
    case db::FieldType::Boolean:
        return QStringLiteral("rstrBool");
    default:
        return {};
    }
}

} // namespace

// The keys are matched as spelled, so odd spellings such as rstrCaseSensetive must stay identical
// here and where the controls are built. The %s in the three "not found" texts is filled in by
// NotFound.
gd::TextDefaults TFFindForm::Defaults()
{
    return {{QStringLiteral("rstrSearch"), QStringLiteral("Поиск")},
            {QStringLiteral("rstrSettings"), QStringLiteral("Настройки")},
            {QStringLiteral("rstrFormatedValue"), QStringLiteral("По форматированному значению")},
            {QStringLiteral("rstrCaseSensetive"), QStringLiteral("С учетом регистра")},
            {QStringLiteral("rstrTrimSpace"), QStringLiteral("Без учета крайних пробелов")},
            {QStringLiteral("rstrFullCoincidence"), QStringLiteral("Полное совпадение")},
            {QStringLiteral("rstrCoincidenceBegin"), QStringLiteral("С началом поля")},
            {QStringLiteral("rstrCoincidenceAny"), QStringLiteral("С любой частью поля")},
            {QStringLiteral("rstrFields"), QStringLiteral(" Поле поиска ")},
            {QStringLiteral("rstrValues"), QStringLiteral(" Искать значение ")},
            {QStringLiteral("rstrResult"), QStringLiteral(" Текущая запись ")},
            {QStringLiteral("rstrInversion"), QStringLiteral("Инверсионный поиск")},
            {QStringLiteral("rstrFieldList"), QStringLiteral("Выбор поля для поиска")},
            {QStringLiteral("rstrFindingText"), QStringLiteral("Значение для поиска")},
            {QStringLiteral("rstrFindRecord"), QStringLiteral("Найти запись")},
            {QStringLiteral("rstrFindRecordUp"), QStringLiteral("Найти запись выше")},
            {QStringLiteral("rstrFindRecordDown"), QStringLiteral("Найти запись ниже")},
            {QStringLiteral("rstrFirst"), QStringLiteral("Первую")},
            {QStringLiteral("rstrUp"), QStringLiteral("  Вверх")},
            {QStringLiteral("rstrDown"), QStringLiteral("  Вниз")},
            {QStringLiteral("rstrInvert"), QStringLiteral("Обратить выделение")},
            {QStringLiteral("rstrClose"), QStringLiteral("Закрыть")},
            {QStringLiteral("rstrText"), QStringLiteral("текст")},
            {QStringLiteral("rstrNumber"), QStringLiteral("число")},
            {QStringLiteral("rstrTime"), QStringLiteral("время")},
            {QStringLiteral("rstrDate"), QStringLiteral("дата")},
            {QStringLiteral("rstrDateTime"), QStringLiteral("дата и время")},
            {QStringLiteral("rstrBool"), QStringLiteral("булев")},
            {QStringLiteral("rstrPhysical"), QStringLiteral("физическое")},
            {QStringLiteral("rstrCalculated"), QStringLiteral("рассчитаное")},
            {QStringLiteral("rstrFld"), QStringLiteral("поле:")},
            {QStringLiteral("rstrData"), QStringLiteral("данные:")},
            {QStringLiteral("rstrKeepVal"), QStringLiteral("хранимое значение")},
            {QStringLiteral("rstrFormVal"), QStringLiteral("форматированное значение")},
            {QStringLiteral("rstrbtnL"), QStringLiteral("Предшествующее поле")},
            {QStringLiteral("rstrbtnR"), QStringLiteral("Следующее поле")},
            {QStringLiteral("rstrFixViewField"), QStringLiteral("Просмотр на поле поиска")},
            {QStringLiteral("rstrmsgFVOSF"), QStringLiteral("Просмотр фиксирован на заданном поле")},
            {QStringLiteral("rstrmsgVOFFF"), QStringLiteral("Просмотр на поле поиска")},
            {QStringLiteral("rstrViewValue"), QStringLiteral("Просмотр форматированного значения")},
            {QStringLiteral("rstrmsgVFV"), QStringLiteral("Просмотр форматированного значения")},
            {QStringLiteral("rstrmsgVKV"), QStringLiteral("Просмотр хранимого значения")},
            {QStringLiteral("rstrPrevious"), QStringLiteral("На предыдущую запись")},
            {QStringLiteral("rstrNext"), QStringLiteral("На следующую запись")},
            {QStringLiteral("rstrLast"), QStringLiteral("На последнюю запись")},
            {QStringLiteral("rstrMsgNDS"), QStringLiteral("Не задан набор данных (DataSet = nil)!")},
            {QStringLiteral("rstrMsgDSNO"), QStringLiteral("Набор данных не открыт")},
            {QStringLiteral("rstrMsgFDBG"), QStringLiteral("FindByDBGrid (поиск по набору данных)")},
            {QStringLiteral("rstrNFFS"), QStringLiteral("Нет полей для поиска")},
            {QStringLiteral("rstrfmtmsgFC"), QStringLiteral("Полных \"%s\" не найдено")},
            {QStringLiteral("rstrfmtmsgWFNF"), QStringLiteral("\"%s\" c началом поля не найдено")},
            {QStringLiteral("rstrfmtmsgWAPFNF"), QStringLiteral("\"%s\" с любой частью поля не найдено")},
            {QStringLiteral("rstrfmtRecNum"), QStringLiteral("запись №")},
            {QStringLiteral("rstrmsgNCoinc"), QStringLiteral("[НЕ]совпадений")},
            {QStringLiteral("rstrmsgCoinc"), QStringLiteral("совпадений")},
            {QStringLiteral("rstrRecNotFound"), QStringLiteral("Запись не найдена")},
            {QStringLiteral("rstrIncorrectSrchStr"), QStringLiteral("Некорректный поисковый запрос")}};
}

// The dataset must not be null, since it is used at once. The order matters: the history is loaded
// first because BuildControls fills cbText from it and SetOptions restores its settings, and the
// criteria signals are connected last, so setting up the controls does not run the change handler
// on a half-built dialog.
TFFindForm::TFFindForm(db::DataSet *ADataSet, QWidget *AGrid, bool ATagged, const gd::DialogTexts &ATexts,
                       QWidget *AParent)
    : TGridDialogForm(ATexts, AParent), m_dataSet(ADataSet), m_tagged(ATagged)
{
    setObjectName(QStringLiteral("FFindForm"));
    m_history.Load();
    m_markField = ADataSet->findField(gd::MarkFieldName);
    BuildControls();
    LayOut();
    SetOptions(m_history.Settings);
    m_viewFormatted = cbFormatted->isChecked();
    {
        // The toggled signal of this button is already connected in BuildViewControls; unblocked,
        // it would call SetViewFormatted and refresh the view before the field list exists.
        const QSignalBlocker blocker(btnViewValue);
        btnViewValue->setChecked(m_viewFormatted);
    }
    BuildFieldList(AGrid);
    // Adding the first entry to an empty combo box selects it, so the view starts on the first
    // offered field, or on no field when the list is empty.
    FollowSearchField();
    connect(btnFirst, &QPushButton::clicked, this, [this] { Search(sdFirst); });
    connect(btnUp, &QPushButton::clicked, this, [this] { Search(sdUp); });
    connect(btnDown, &QPushButton::clicked, this, [this] { Search(sdDown); });
    connect(btnInvert, &QPushButton::clicked, this, &TFFindForm::ToggleMark);
    // A failed search says nothing about new criteria, so the remembered failure is dropped before
    // the buttons are set again.
    auto changed = [this] {
        m_failedDirection = 0;
        EnableButtons();
        RefreshView();
    };
    connect(cbText, &QComboBox::editTextChanged, this, changed);
    // The view entry has to move before the shared handler runs, because RefreshView draws
    // whatever m_viewEntry points at.
    connect(cbFields, &QComboBox::currentIndexChanged, this, [this, changed] {
        FollowSearchField();
        changed();
    });
    connect(cbMatch, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox *box : {cbInversion, cbFormatted, cbCaseSensitive, cbTrim})
        connect(box, &QCheckBox::toggled, this, changed);
    EnableButtons();
}

void TFFindForm::BuildControls()
{
    // Returns the control with its own type, so creation, naming and texts fit in one assignment.
    // The object names matter: RunFindDialog finds btnInvert by its name.
    auto make = [this](auto *control, const char *name, const QString &textKey, const QString &hintKey = {}) {
        control->setObjectName(QString::fromLatin1(name));
        if (!textKey.isEmpty())
            Say(control, textKey);
        if (!hintKey.isEmpty())
            Hint(control, hintKey);
        return control;
    };
    cbFields = make(new QComboBox(this), "cbFields", {}, QStringLiteral("rstrFieldList"));
    cbText = make(new QComboBox(this), "cbText", {}, QStringLiteral("rstrFindingText"));
    cbText->setEditable(true);
    cbText->addItems(m_history.Items);
    // addItems selects the first entry of an empty box and so puts an old search text in the edit;
    // index -1 leaves the edit blank.
    cbText->setCurrentIndex(-1);
    cbMatch = make(new QComboBox(this), "cbMatch", {});
    // The entry positions serve as the match type: they are compared with mtFull, mtBegin and
    // mtAny, saved in the settings and used by NotFound to pick its text. Reordering them changes
    // all of these.
    cbMatch->addItems({Text(QStringLiteral("rstrFullCoincidence")), Text(QStringLiteral("rstrCoincidenceBegin")),
                       Text(QStringLiteral("rstrCoincidenceAny"))});
    cbInversion = make(new QCheckBox(this), "cbInversion", QStringLiteral("rstrInversion"));
    cbFormatted = make(new QCheckBox(this), "cbFormatted", QStringLiteral("rstrFormatedValue"), QStringLiteral("rstrSearch"));
    cbCaseSensitive = make(new QCheckBox(this), "cbCaseSensitive", QStringLiteral("rstrCaseSensetive"));
    cbTrim = make(new QCheckBox(this), "cbTrim", QStringLiteral("rstrTrimSpace"));
    btnFirst = make(new QPushButton(this), "btnFirst", QStringLiteral("rstrFirst"), QStringLiteral("rstrFindRecord"));
    btnUp = make(new QPushButton(this), "btnUp", QStringLiteral("rstrUp"), QStringLiteral("rstrFindRecordUp"));
    btnDown = make(new QPushButton(this), "btnDown", QStringLiteral("rstrDown"), QStringLiteral("rstrFindRecordDown"));
    btnInvert = make(new QPushButton(this), "btnInvert", QStringLiteral("rstrInvert"), QStringLiteral("rstrInvert"));
    reView = make(new QTextEdit(this), "reView", {});
    reView->setReadOnly(true);
    // The filter lets Enter pressed inside the view repeat the search, see eventFilter.
    reView->installEventFilter(this);
    lbRecNo = make(new QLabel(this), "lbRecNo", {});
    lbStatusField = make(new QLabel(this), "lbStatusField", {});
    lbStatusData = make(new QLabel(this), "lbStatusData", {});
    lbStatusValue = make(new QLabel(this), "lbStatusValue", {});
    BuildViewControls();
    BuildNavigator();
}

void TFFindForm::BuildViewControls()
{
    auto tool = [this](const char *name, const QString &hintKey) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        Hint(button, hintKey);
        // Blinking and showing per field must not shift the view box.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        return button;
    };
    btnL = tool("btnL", QStringLiteral("rstrbtnL"));
    btnL->setArrowType(Qt::LeftArrow);
    btnR = tool("btnR", QStringLiteral("rstrbtnR"));
    btnR->setArrowType(Qt::RightArrow);
    btnFixView = tool("btnFixView", QStringLiteral("rstrFixViewField"));
    btnFixView->setCheckable(true);
    btnFixView->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnViewValue = tool("btnViewValue", QStringLiteral("rstrViewValue"));
    btnViewValue->setCheckable(true);
    btnViewValue->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    lbViewCaption = new QLabel(this);
    lbViewCaption->setObjectName(QStringLiteral("lbViewCaption"));
    lbViewCaption->setAlignment(Qt::AlignCenter);
    connect(btnL, &QToolButton::clicked, this, [this] { StepView(-1); });
    connect(btnR, &QToolButton::clicked, this, [this] { StepView(1); });
    // toggled fires on setChecked as well as on a click, which is why the two setters block the
    // button's signals while they update it.
    connect(btnFixView, &QToolButton::toggled, this, &TFFindForm::SetFixedView);
    connect(btnViewValue, &QToolButton::toggled, this, &TFFindForm::SetViewFormatted);
}

void TFFindForm::BuildNavigator()
{
    // A language file gives the first hint under the key of the "first" button; the
    // built-in hint names the move itself.
    const QString firstHint = Texts().fromFile() ? Text(QStringLiteral("rstrFirst")) : QStringLiteral("На первую запись");
    // The order must match NavigatorStep, as a button's position in the list becomes its step
    // number.
    const QList<std::tuple<const char *, QStyle::StandardPixmap, QString>> steps = {
        {"nvFirst", QStyle::SP_MediaSkipBackward, firstHint},
        {"nvPrior", QStyle::SP_MediaSeekBackward, Text(QStringLiteral("rstrPrevious"))},
        {"nvNext", QStyle::SP_MediaSeekForward, Text(QStringLiteral("rstrNext"))},
        {"nvLast", QStyle::SP_MediaSkipForward, Text(QStringLiteral("rstrLast"))}};
    for (const auto &[name, icon, hint] : steps) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(hint);
        // The size before the button is appended is its own index: nvNext is built when two
        // buttons exist, so it gets 2, which is nsNext. The lambda copies the number, so later
        // additions do not alter it.
        const int step = int(m_navigator.size());
        connect(button, &QToolButton::clicked, this, [this, step] { Navigate(step); });
        m_navigator << button;
    }
}

QLayout *TFFindForm::ViewLayout()
{
    auto *row = new QHBoxLayout;
    row->addWidget(btnL);
    // The caption takes all spare width, which keeps the buttons in place when the field label
    // changes length.
    row->addWidget(lbViewCaption, 1);
    row->addWidget(btnR);
    row->addWidget(btnFixView);
    row->addWidget(btnViewValue);
    return row;
}

QLayout *TFFindForm::NavigatorLayout()
{
    auto *row = new QHBoxLayout;
    for (QToolButton *button : std::as_const(m_navigator))
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(lbRecNo);
    return row;
}

QLayout *TFFindForm::StatusLayout()
{
    auto *row = new QHBoxLayout;
    for (QLabel *panel : {lbStatusField, lbStatusData, lbStatusValue}) {
        panel->setFrameShape(QFrame::StyledPanel);
        row->addWidget(panel, 1);
    }
    return row;
}

// Places controls that BuildControls has already made, so it must run after it; only the labels,
// the settings box and the Close button are created here.
void TFFindForm::LayOut()
{
    auto *grid = new QGridLayout(this);
    auto label = [this](const QString &key) {
        auto *l = new QLabel(this);
        Say(l, key);
        return l;
    };
    auto *settings = new QGroupBox(this);
    settings->setObjectName(QStringLiteral("gbSettings"));
    Say(settings, QStringLiteral("rstrSettings"));
    // The option controls were created as children of the dialog; adding them to the layout of the
    // group box moves them under that box.
    auto *options = new QGridLayout(settings);
    options->addWidget(cbMatch, 0, 0);
    options->addWidget(cbInversion, 0, 1);
    options->addWidget(cbFormatted, 1, 0);
    options->addWidget(cbCaseSensitive, 1, 1);
    options->addWidget(cbTrim, 1, 2);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btnClose"));
    Say(close, QStringLiteral("rstrClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(label(QStringLiteral("rstrFields")), 0, 0);
    grid->addWidget(cbFields, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("rstrValues")), 1, 0);
    grid->addWidget(cbText, 1, 1, 1, 3);
    grid->addWidget(settings, 2, 0, 1, 4);
    grid->addWidget(btnFirst, 4, 0);
    grid->addWidget(btnUp, 4, 1);
    grid->addWidget(btnDown, 4, 2);
    grid->addWidget(btnInvert, 4, 3);
    grid->addWidget(label(QStringLiteral("rstrResult")), 5, 0);
    grid->addLayout(NavigatorLayout(), 5, 1, 1, 3);
    grid->addLayout(ViewLayout(), 6, 0, 1, 4);
    grid->addWidget(reView, 7, 0, 1, 4);
    grid->addLayout(StatusLayout(), 8, 0, 1, 3);
    grid->addWidget(close, 8, 3);
}

// Settings and texts are saved however the dialog was closed, and also when it was never shown.
// The option controls can still be read here, because the QWidget base class deletes its children
// only after this body has run.
TFFindForm::~TFFindForm()
{
    m_history.Settings = Options();
    m_history.Save();
}

// In tagged mode the field's tag decides and visibility, label and type are not looked at;
// otherwise the field must pass all of those tests. The grid check comes on top in both modes.
bool TFFindForm::Offered(const db::Field *field, QWidget *grid) const
{
    if (m_tagged) {
        if (!gd::ExistsFieldAction(gd::FieldAction::Searched, field->tag()))
            return false;
    } else if (!gd::VisibleOrNational(field) || field->displayLabel().trimmed().isEmpty()
               || field->dataType() == db::FieldType::Unknown || field->dataType() == db::FieldType::Cursor) {
        return false;
    }
    // A grid of another class, or no grid at all, gives a null cast and skips this check. Only a
    // hidden column with the field's name rules the field out; a field without any column stays
    // offered.
    if (const auto *plusGrid = qobject_cast<TPlusDBGridCustom *>(grid)) {
        for (int i = 0; i < plusGrid->ColumnsCount(); ++i) {
            const TPlusDBColumn *column = plusGrid->Columns(i);
            if (!column->Visible() && column->FieldName().compare(field->fieldName(), Qt::CaseInsensitive) == 0)
                return false;
        }
    }
    return true;
}

void TFFindForm::BuildFieldList(QWidget *grid)
{
    m_fields = gd::OfferedFields(m_dataSet, [this, grid](const db::Field *field) { return Offered(field, grid); });
    for (db::Field *field : std::as_const(m_fields)) {
        // The count includes the field itself, so more than 1 means a shared label. Two fields
        // labelled "Код" and named A and B are listed as "Код (A)" and "Код (B)", which keeps the
        // entries distinguishable.
        const int same = int(std::count_if(m_fields.begin(), m_fields.end(), [field](const db::Field *f) {
            return f->displayLabel() == field->displayLabel();
        }));
        const QString entry = same > 1 ? field->displayLabel() + QStringLiteral(" (") + field->fieldName() + QLatin1Char(')')
                                       : field->displayLabel();
        // Each entry carries the field's index in the dataset, which can differ from its position
        // in the box because some fields are not offered. Field lookups must go through this data
        // and not through the entry position.
        cbFields->addItem(entry, field->index());
    }
}

QStringList TFFindForm::Entries() const
{
    QStringList entries;
    for (int i = 0; i < cbFields->count(); ++i)
        entries << cbFields->itemText(i);
    return entries;
}

bool TFFindForm::HasFields() const
{
    return !m_fields.isEmpty();
}

void TFFindForm::SelectField(int AFieldIndex)
{
    // Takes a dataset field index, not an entry number. If that field is not offered, the first
    // entry is chosen, and with an empty box the selection becomes -1.
    const int entry = cbFields->findData(AFieldIndex);
    cbFields->setCurrentIndex(entry >= 0 ? entry : (cbFields->count() > 0 ? 0 : -1));
}

int TFFindForm::ChosenFieldIndex() const
{
    // An empty selection also returns 0, so a caller cannot tell it from the field with index 0;
    // HasFields makes that distinction.
    return cbFields->currentIndex() < 0 ? 0 : cbFields->currentData().toInt();
}

db::Field *TFFindForm::SearchField() const
{
    return cbFields->currentIndex() < 0 ? nullptr : m_dataSet->field(cbFields->currentData().toInt());
}

void TFFindForm::SetSearchText(const QString &AText)
{
    // Once the constructor has finished, a changed text also emits editTextChanged, so it resets
    // the failed direction and redraws the view just as typing does.
    cbText->setEditText(AText);
}

void TFFindForm::SetMatchType(int AType)
{
    // Out-of-range values, for example from saved settings, are clamped: 5 becomes 2 and -1
    // becomes 0.
    cbMatch->setCurrentIndex(qBound(0, AType, 2));
}

void TFFindForm::SetOptions(const TFindSettings &ASettings)
{
    SetMatchType(ASettings.MatchType);
    cbInversion->setChecked(ASettings.Inversion);
    cbFormatted->setChecked(ASettings.Formatted);
    cbCaseSensitive->setChecked(ASettings.CaseSensitive);
    cbTrim->setChecked(ASettings.TrimBlanks);
}

TFindSettings TFFindForm::Options() const
{
    // The values are assigned by position, so their order has to follow the members of
    // TFindSettings; swapping two of the flags would still compile.
    return {cbMatch->currentIndex(), cbInversion->isChecked(), cbFormatted->isChecked(), cbCaseSensitive->isChecked(),
            cbTrim->isChecked()};
}

// Both sides of a text comparison go through this, so the options act on the typed text and the
// field alike. With trimming on and case sensitivity off, " Ab " becomes "AB".
QString TFFindForm::Normalise(const QString &text) const
{
    const QString trimmed = cbTrim->isChecked() ? text.trimmed() : text;
    return cbCaseSensitive->isChecked() ? trimmed : trimmed.toUpper();
}

// Dates and times are compared in their displayed form, because that is how the operator types
// them; other types use the stored text.
QString TFFindForm::FieldText(const db::Field *field) const
{
    if (isDateTime(field->dataType()))
        return gd::DisplayText(field);
    return field->asString();
}

// Three outcomes must be kept apart: no value means the text cannot occur in such a field and the
// search is refused, an empty string asks for empty fields, and anything else is what Matches
// should look for.
std::optional<QString> TFFindForm::ConvertText(const db::Field *field, const QString &typed) const
{
    // The mark field is handled before the test for empty text, so an empty search text is refused
    // here instead of meaning "empty field".
    if (field == m_markField) {
        if (typed == QLatin1String("+") || typed == Marked)
            return Marked;
        if (typed == QLatin1String("-") || typed == Unmarked)
            return Unmarked;
        return booleanWord(typed);
    }
    if (typed.isEmpty())
        return QString();
    const QString text = cbTrim->isChecked() ? typed.trimmed() : typed;
    const int match = cbMatch->currentIndex();
    const db::FieldType type = field->dataType();
    if (isNumeric(type)) {
        bool ok = false;
        text.toDouble(&ok);
        if (ok)
            return text;
        // A yes/no word also works on a numeric field: "да" becomes "1" and so finds the value 1.
        if (auto word = booleanWord(text))
            return word;
        // Pieces that are not numbers themselves but can be part of a number's text are allowed
        // for partial matches. "-" passes as a beginning and finds texts that start with a minus,
        // "." passes only for any part, and a sign followed by E, such as "-E", passes for both. A
        // full match accepts none of them.
        static const QStringList beginTexts = {QStringLiteral("+"), QStringLiteral("-")};
        static const QStringList anyTexts = {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("E"),
                                             QStringLiteral("e"), QStringLiteral(".")};
        const bool signAndExponent = text.size() == 2 && (text[0] == u'+' || text[0] == u'-')
                                     && (text[1] == u'E' || text[1] == u'e');
        if ((match == mtBegin && beginTexts.contains(text)) || (match == mtAny && anyTexts.contains(text))
            || (match != mtFull && signAndExponent))
            return text;
        return std::nullopt;
    }
    if (type == db::FieldType::Boolean)
        return booleanWord(text);
    if (isDateTime(type)) {
        const QDateTime value = readDate(text);
        // A complete date is rewritten in the grid's format, so that differences in typing do not
        // spoil a comparison with the displayed text. For a match on any part it stays as typed,
        // since it may be meant as a fragment.
        if (value.isValid())
            return match == mtAny ? text : TPlusDBGridCustom::dateTimeText(field, value);
        // A fragment is accepted only for partial matches. With a dot as separator, ".05" that
        // does not read as a date passes for any part but not for a beginning, which must start
        // with a digit.
        if (match != mtFull && isDatePart(text) && !(match == mtBegin && !text[0].isDigit()))
            return text;
        return std::nullopt;
    }
    return text;
}

// Expects the value from ConvertText, not the raw text, since marks and Booleans are compared with
// "1". Each branch works out the plain result, and inversion is applied once at the end.
bool TFFindForm::Matches(const db::Field *field, const QString &wanted) const
{
    bool result = false;
    if (field == m_markField) {
        result = fGetCheckFldValue(field) == (wanted == Marked);
    } else if (field->dataType() == db::FieldType::Boolean && !wanted.isEmpty()) {
        // A null Boolean is neither true nor false, so it matches neither word until inversion
        // turns the result round.
        result = !field->isNull() && field->asBoolean() == (wanted == Marked);
    } else if (isNumeric(field->dataType()) && cbMatch->currentIndex() == mtFull && !wanted.isEmpty()) {
        // Comparing as numbers makes "1.50" find a stored 1.5, which a text comparison would miss.
        // A null field never equals a number, so with inversion on it counts as a hit.
        bool ok = false;
        const double number = wanted.toDouble(&ok);
        result = ok && !field->isNull() && field->asFloat() == number;
    } else {
        const QString have = Normalise(FieldText(field));
        const QString want = Normalise(wanted);
        // This test must come first: every string starts with and contains the empty string, so an
        // empty search would otherwise hit every record instead of only the empty fields.
        if (want.isEmpty())
            result = have.isEmpty();
        else if (cbMatch->currentIndex() == mtFull)
            result = have == want;
        else if (cbMatch->currentIndex() == mtBegin)
            result = have.startsWith(want);
        else
            result = have.contains(want);
    }
    // With inversion off the result passes unchanged; with it on, true and false swap.
    return result != cbInversion->isChecked();
}

// Leaves the cursor on the hit when it returns true. On false the cursor has run to one end of the
// data, and the caller has to put it back.
bool TFFindForm::Scan(const db::Field *field, const QString &wanted, Direction ADirection)
{
    if (ADirection == sdFirst) {
        m_dataSet->first();
        // The first record needs its own test, because the loop below moves before it compares.
        // After that the search simply goes on downwards.
        if (!m_dataSet->isEmpty() && Matches(field, wanted))
            return true;
        ADirection = sdDown;
    }
    // Moving before testing keeps the current record from being found again: from record 3 a
    // search down starts with record 4 and a search up with record 2. The loop ends at a hit or
    // when the move reports the end or the beginning of the data.
    while (true) {
        if (ADirection == sdDown) {
            m_dataSet->next();
            if (m_dataSet->isEof())
                return false;
        } else {
            m_dataSet->prior();
            if (m_dataSet->isBof())
                return false;
        }
        if (Matches(field, wanted))
            return true;
    }
}

// Returns true only when the cursor stands on a match. Refused text, a disabled direction and a
// search without a hit all return false, with the cursor on the record where it started.
bool TFFindForm::Search(Direction ADirection)
{
    db::Field *field = SearchField();
    // The enabled state of the button is also the rule for calls from code, so a direction that
    // has just failed is not scanned again.
    if (!field || !ButtonEnabled(ADirection))
        return false;
    // The direction just used becomes the default button, so pressing Enter repeats it.
    for (QPushButton *button : {btnFirst, btnUp, btnDown})
        button->setDefault(button == (ADirection == sdFirst ? btnFirst : ADirection == sdUp ? btnUp : btnDown));
    const QString typed = cbText->currentText();
    // Conversion comes before anything moves, so refused text changes neither the record nor the
    // history.
    const std::optional<QString> wanted = ConvertText(field, typed);
    if (!wanted) {
        gd::Inform(Text(QStringLiteral("rstrIncorrectSrchStr")));
        return false;
    }
    const int recNo = m_dataSet->recNo();
    // The scan may step through many records, so bound controls are held off until it ends. Each
    // disableControls needs its enableControls, hence the catch that restores them before passing
    // the exception on.
    m_dataSet->disableControls();
    bool found = false;
    try {
        found = Scan(field, *wanted, ADirection);
    } catch (...) {
        m_dataSet->enableControls();
        throw;
    }
    m_history.Remember(typed);
    {
        // Refilling the box changes its edit text; without the blocker that would run the change
        // handler in the middle of a search, clearing the failed direction and redrawing the view.
        const QSignalBlocker blocker(cbText);
        cbText->clear();
        cbText->addItems(m_history.Items);
        cbText->setCurrentIndex(0);
    }
    m_dataSet->enableControls();
    if (found) {
        const int searchEntry = cbFields->currentIndex();
        // This must precede FollowSearchField, which overwrites m_viewEntry. The blinking arrow
        // points from the viewed field towards the search field: with the view on entry 2 and the
        // search on entry 5 it is the right one.
        if (m_viewEntry != searchEntry)
            Blink(searchEntry > m_viewEntry ? btnR : btnL, 4);
        FollowSearchField();
        RefreshView();
        return true;
    }
    // A failed scan ends at one end of the data, so the starting record is restored before the
    // view is redrawn and the message appears.
    if (m_dataSet->recNo() != recNo)
        m_dataSet->setRecNo(recNo);
    RefreshView();
    // The failure is remembered until a criterion changes or the navigator moves the record; until
    // then EnableButtons keeps the useless directions off.
    m_failedDirection = ADirection;
    EnableButtons();
    NotFound(field, typed);
    return false;
}

void TFFindForm::NotFound(const db::Field *field, const QString &text)
{
    QApplication::beep();
    static const QStringList formats = {QStringLiteral("rstrfmtmsgFC"), QStringLiteral("rstrfmtmsgWFNF"),
                                        QStringLiteral("rstrfmtmsgWAPFNF")};
    // The match type's index picks the text. With the built-in texts, a full match without
    // inversion gives: Полных "совпадений" не найдено, followed by the typed text in angle
    // brackets. value() yields an empty key for an index outside the list.
    QString message = Text(formats.value(cbMatch->currentIndex()));
    message.replace(QStringLiteral("%s"), Text(cbInversion->isChecked() ? QStringLiteral("rstrmsgNCoinc")
                                                                           : QStringLiteral("rstrmsgCoinc")));
    // Indexing the first character needs a non-empty message, and a text may be missing or blank.
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    message += QStringLiteral("\r\n      <") + text + QStringLiteral(">      ");
    ShowMessageWindow(message, Text(QStringLiteral("rstrRecNotFound")),
                      QLatin1Char('<') + field->displayLabel() + QLatin1Char('>'), TFrmMessage::IconInformation);
}

bool TFFindForm::ButtonEnabled(Direction ADirection) const
{
    const QPushButton *button = ADirection == sdFirst ? btnFirst : ADirection == sdUp ? btnUp : btnDown;
    return button->isEnabled();
}

void TFFindForm::EnableButtons()
{
    // A failed search from the first record has tested the whole dataset, so all three buttons go
    // off. A failed search up or down rules out only its own direction.
    const bool haveField = cbFields->currentIndex() >= 0;
    btnFirst->setEnabled(haveField && m_failedDirection != sdFirst);
    btnUp->setEnabled(haveField && m_failedDirection != sdFirst && m_failedDirection != sdUp);
    btnDown->setEnabled(haveField && m_failedDirection != sdFirst && m_failedDirection != sdDown);
}

void TFFindForm::RefreshView()
{
    // The status line describes the search field, while everything below it concerns the viewed
    // field; with a fixed view these can differ.
    ShowStatus(SearchField());
    const db::Field *field = ViewField();
    lbViewCaption->setText(field ? cbFields->itemText(m_viewEntry) : QString());
    btnL->setEnabled(field && m_viewEntry > 0);
    btnR->setEnabled(field && m_viewEntry < cbFields->count() - 1);
    btnViewValue->setVisible(field && hasDisplayFormat(field));
    const int count = m_dataSet->isEmpty() ? 0 : m_dataSet->recordCount();
    const int recNo = m_dataSet->recNo();
    // Record numbers count from 1. On record 1 of 5 the first two steps are off and the last two
    // on; on record 5 it is the other way round. An empty dataset has count 0, which switches off
    // the forward steps.
    for (int step = 0; step < m_navigator.size(); ++step)
        m_navigator[step]->setEnabled(step <= nsPrior ? recNo > 1 : recNo < count);
    if (!field || m_dataSet->isEmpty()) {
        reView->clear();
        return;
    }
    lbRecNo->setText(Text(QStringLiteral("rstrfmtRecNum")) + QLatin1Char(' ') + QString::number(recNo));
    const QString text = ViewFieldText(field);
    reView->setPlainText(text);
    // Colouring works on positions in the document, so it has to follow setPlainText and be given
    // the same text.
    HighlightMatch(text);
}

void TFFindForm::ShowStatus(const db::Field *field)
{
    const bool formatted = field && hasDisplayFormat(field);
    // The check box is only dimmed and not disabled: its text turns dark for a search field
    // without a display format, and its state can still be changed and saved.
    QPalette palette = cbFormatted->palette();
    palette.setColor(QPalette::WindowText, this->palette().color(formatted ? QPalette::WindowText : QPalette::Dark));
    cbFormatted->setPalette(palette);
    if (!field) {
        for (QLabel *panel : {lbStatusField, lbStatusData, lbStatusValue})
            panel->clear();
        return;
    }
    const QString kind = kindText(field);
    const QString origin = field->kind() == db::FieldKind::Data ? QStringLiteral("rstrPhysical") : QStringLiteral("rstrCalculated");
    lbStatusField->setText(Text(QStringLiteral("rstrFld")) + QLatin1Char(' ') + Text(origin));
    lbStatusData->setText(Text(QStringLiteral("rstrData")) + QLatin1Char(' ') + (kind.isEmpty() ? QString() : Text(kind)));
    lbStatusValue->setText(Text(formatted ? QStringLiteral("rstrFormVal") : QStringLiteral("rstrKeepVal")));
}

QString TFFindForm::ViewFieldText(const db::Field *field) const
{
    // This choice affects only what the view shows; what a search compares is decided by
    // FieldText.
    return m_viewFormatted ? gd::DisplayText(field) : field->asString();
}

// Marks the part of the viewed text that the search text matches, when the view shows
// the search field: the match in red, or with inversion everything but the match.
void TFFindForm::HighlightMatch(const QString &text)
{
    const db::Field *field = SearchField();
    const QString typed = cbText->currentText();
    // RefreshView calls this only with a viewed field, so a missing search field fails the first
    // comparison and never reaches ConvertText. Text that Search would refuse is not highlighted
    // either.
    if (field != ViewField() || field == m_markField || !ConvertText(field, typed))
        return;
    // The typed text is used here, not the converted value, because the match has to be located in
    // the characters on show.
    const QString want = Normalise(typed);
    const QString have = Normalise(text);
    if (want.isEmpty())
        return;
    int at = -1;
    switch (cbMatch->currentIndex()) {
    case mtFull:
        at = have == want ? 0 : -1;
        break;
    case mtBegin:
        at = have.startsWith(want) ? 0 : -1;
        break;
    default:
        at = int(have.indexOf(want));
    }
    // The offset was found in trimmed text, so the leading blanks are added back. For "  Abc" and
    // "bc" with trimming on and case ignored, the offset is 1 in "ABC" and lead is 2, so two
    // characters are marked from position 3.
    int lead = 0;
    while (cbTrim->isChecked() && lead < text.size() && text[lead].isSpace())
        ++lead;
    QTextCharFormat red;
    red.setForeground(Qt::red);
    red.setFont(cbText->font());
    QTextCursor cursor(reView->document());
    // With inversion the whole text turns red first and the match is then set back to the normal
    // colour; without a match everything stays red.
    if (cbInversion->isChecked()) {
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(red);
        if (at < 0)
            return;
        red.setForeground(palette().color(QPalette::Text));
    } else if (at < 0) {
        return;
    }
    cursor.setPosition(at + lead);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, int(want.size()));
    cursor.mergeCharFormat(red);
    reView->setTextCursor(cursor);
}

db::Field *TFFindForm::ViewField() const
{
    // Gives null when no entry is viewed or the entry lies outside the list, so callers have to
    // test the result.
    return m_viewEntry < 0 || m_viewEntry >= cbFields->count() ? nullptr
                                                               : m_dataSet->field(cbFields->itemData(m_viewEntry).toInt());
}

int TFFindForm::ViewFieldIndex() const
{
    const db::Field *field = ViewField();
    return field ? field->index() : -1;
}

void TFFindForm::FollowSearchField()
{
    // A fixed view stays where it is, but one that has no entry yet still takes the search field,
    // so there is something to show.
    if (!m_fixedView || m_viewEntry < 0)
        m_viewEntry = cbFields->currentIndex();
}

void TFFindForm::StepView(int ADelta)
{
    // With no entries the upper bound below would be -1, under the lower bound of 0, which qBound
    // does not allow.
    if (cbFields->count() == 0)
        return;
    m_viewEntry = qBound(0, m_viewEntry + ADelta, int(cbFields->count()) - 1);
    RefreshView();
}

void TFFindForm::SetFixedView(bool AFixed)
{
    m_fixedView = AFixed;
    {
        // When called from code, setChecked would emit toggled and enter this method a second
        // time.
        const QSignalBlocker blocker(btnFixView);
        btnFixView->setChecked(AFixed);
    }
    Hint(btnFixView, AFixed ? QStringLiteral("rstrmsgFVOSF") : QStringLiteral("rstrmsgVOFFF"));
    // Releasing the view returns it to the search field at once; fixing it leaves the shown field
    // alone, so nothing needs redrawing.
    if (!AFixed) {
        FollowSearchField();
        RefreshView();
    }
}

void TFFindForm::SetViewFormatted(bool AFormatted)
{
    m_viewFormatted = AFormatted;
    {
        // The blocker keeps the button in step with a call from code without calling this method
        // again through its signal.
        const QSignalBlocker blocker(btnViewValue);
        btnViewValue->setChecked(AFormatted);
    }
    Hint(btnViewValue, AFormatted ? QStringLiteral("rstrmsgVFV") : QStringLiteral("rstrmsgVKV"));
    RefreshView();
}

// The navigator moves the record without taking the view off the field it shows.
void TFFindForm::Navigate(int AStep)
{
    switch (AStep) {
    case nsFirst:
        m_dataSet->first();
        break;
    case nsPrior:
        m_dataSet->prior();
        break;
    case nsNext:
        m_dataSet->next();
        break;
    default:
        m_dataSet->last();
    }
    // A failed search holds only for the record it started from; after a move the same direction
    // may find something, so its button is enabled again.
    m_failedDirection = 0;
    EnableButtons();
    RefreshView();
}

// Hidden for 500 ms and shown for 145 ms, ATimes over, ending shown; a new blink of the
// same control ends the one running.
void TFFindForm::Blink(QWidget *AControl, int ATimes)
{
    // The reference creates an empty slot on first use, and the new timer is stored through it.
    // Each control keeps one timer for the life of the dialog, which makes it possible to stop a
    // running blink.
    QTimer *&timer = m_blinkTimers[AControl];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, AControl] { BlinkStep(AControl); });
    }
    // Without the stop, a timeout left from the previous blink would advance the new count too
    // early.
    timer->stop();
    AControl->show();
    // Each blink takes two steps, one hidden and one shown. For 2 blinks the count runs 4
    // (hidden), 3 (shown), 2 (hidden), 1 (shown), and at 0 the control is shown and no timer is
    // started.
    m_blinkSteps[AControl] = 2 * ATimes;
    BlinkStep(AControl);
}

void TFFindForm::BlinkStep(QWidget *AControl)
{
    int &left = m_blinkSteps[AControl];
    if (left <= 0) {
        AControl->show();
        return;
    }
    // An even count is a hidden phase and an odd one a shown phase, so the parity must be read
    // before the decrement.
    const bool hide = left % 2 == 0;
    --left;
    AControl->setVisible(!hide);
    m_blinkTimers[AControl]->start(hide ? 500 : 145);
}

QString TFFindForm::ViewText() const
{
    return reView->toPlainText();
}

bool TFFindForm::MarkButtonVisible() const
{
    // isHidden reports whether the button itself was hidden, so the answer is right even before
    // the dialog is shown, when isVisible would be false for all its controls.
    return !btnInvert->isHidden();
}

void TFFindForm::ToggleMark()
{
    // The mark field is optional and an empty dataset has no record to mark, so both are checked
    // before the value is flipped.
    if (m_markField && !m_dataSet->isEmpty())
        fSetCheckFldValue(m_markField, !fGetCheckFldValue(m_markField));
}

void TFFindForm::showEvent(QShowEvent *event)
{
    TGridDialogForm::showEvent(event);
    // The field and match type may have been set after construction, so the view is drawn again
    // when the dialog appears. Inversion may be on from the saved settings and reverses every
    // result, so the blink draws attention to it.
    RefreshView();
    if (cbInversion->isChecked())
        Blink(cbInversion, 2);
}

bool TFFindForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the read-only view presses the search button that is the default, which is the
    // direction last used. The key is consumed even if that button is disabled, so neither the
    // view nor the dialog acts on it.
    if (watched == reView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (QPushButton *button : {btnFirst, btnUp, btnDown})
                if (button->isDefault() && button->isEnabled())
                    button->click();
            return true;
        }
    }
    return TGridDialogForm::eventFilter(watched, event);
}

void RunFindDialog(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool ATagged, bool UseIni,
                   int LangID, int *AFieldIndex)
{
    const gd::DialogTexts texts = gd::DialogTexts::choose(TFFindForm::Defaults(), UseIni, LangID);
    // The dataset has to be checked before the form is built, because the constructor uses it at
    // once. On this exit the caller's field index is left untouched.
    if (!gd::CheckDataSet(ADataSet, texts, QStringLiteral("rstrMsgFDBG")))
        return;
    TFFindForm form(ADataSet, AGrid, ATagged, texts);
    form.AfterConstruction();
    form.setWindowTitle(texts[QStringLiteral("rstrSearch")] + QStringLiteral(": ") + ACaption);
    // This overrides the saved match type, and since the destructor stores the current options, it
    // is also what gets saved unless the operator picks another.
    if (UseIni)
        form.SetMatchType(TFFindForm::mtAny);
    // AFieldIndex goes in and out as a dataset field index. A null pointer starts with index 0,
    // which falls back to the first entry if that field is not offered.
    form.SelectField(AFieldIndex ? *AFieldIndex : 0);
    const db::Field *mark = ADataSet->findField(gd::MarkFieldName);
    // Marks can be toggled only if the mark field exists, is visible and can be written, so
    // otherwise the button is hidden. The lookup depends on the object name given in
    // BuildControls.
    form.findChild<QPushButton *>(QStringLiteral("btnInvert"))->setVisible(mark && mark->isVisible() && !mark->isReadOnly());
    if (!form.HasFields())
        gd::Fail(texts[QStringLiteral("rstrNFFS")]);
    else
        win::Dialogs::instance().exec(&form);
    if (AFieldIndex)
        *AFieldIndex = form.ChosenFieldIndex();
}

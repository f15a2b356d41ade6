#include "UFindForm.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"
#include "uComFunctions.h"
#include "uFrmMessage.h"
#include "uGridDialogsCommon.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGridCustom.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

namespace {

const QStringList TrueWords = {QStringLiteral("TRUE"), QStringLiteral("YES"), QStringLiteral("Y"), QStringLiteral("ДА"),
                               QStringLiteral("ИСТИНА"), QStringLiteral("ВКЛ"), QStringLiteral("ON")};
const QStringList FalseWords = {QStringLiteral("FALSE"), QStringLiteral("NO"), QStringLiteral("N"), QStringLiteral("НЕТ"),
                                QStringLiteral("ЛОЖЬ"), QStringLiteral("ВЫКЛ"), QStringLiteral("OFF")};
const QString Marked = QStringLiteral("1");
const QString Unmarked = QStringLiteral("0");

// "1" for a true word, "0" for a false word, nullopt for any other text.
std::optional<QString> booleanWord(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    if (TrueWords.contains(word))
        return Marked;
    if (FalseWords.contains(word))
        return Unmarked;
    return std::nullopt;
}

bool isNumeric(db::FieldType type)
{
    return type == db::FieldType::Integer || type == db::FieldType::LargeInt || type == db::FieldType::Float;
}

bool isDateTime(db::FieldType type)
{
    return type == db::FieldType::Date || type == db::FieldType::Time || type == db::FieldType::DateTime;
}

QDateTime readDate(const QString &text)
{
    for (const char *format : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy", "hh:mm:ss"}) {
        const QDateTime value = QDateTime::fromString(text, QString::fromLatin1(format));
        if (value.isValid())
            return value;
    }
    return {};
}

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
    BuildFieldList(AGrid);
    connect(btnFirst, &QPushButton::clicked, this, [this] { Search(sdFirst); });
    connect(btnUp, &QPushButton::clicked, this, [this] { Search(sdUp); });
    connect(btnDown, &QPushButton::clicked, this, [this] { Search(sdDown); });
    connect(btnInvert, &QPushButton::clicked, this, &TFFindForm::ToggleMark);
    auto changed = [this] {
        m_failedDirection = 0;
        EnableButtons();
        RefreshView();
    };
    connect(cbText, &QComboBox::editTextChanged, this, changed);
    connect(cbFields, &QComboBox::currentIndexChanged, this, changed);
    connect(cbMatch, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox *box : {cbInversion, cbFormatted, cbCaseSensitive, cbTrim})
        connect(box, &QCheckBox::toggled, this, changed);
    EnableButtons();
}

void TFFindForm::BuildControls()
{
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
    cbText->setCurrentIndex(-1);
    cbMatch = make(new QComboBox(this), "cbMatch", {});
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
    lbRecNo = make(new QLabel(this), "lbRecNo", {});
    lbStatus = make(new QLabel(this), "lbStatus", {});
}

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
    grid->addWidget(lbRecNo, 5, 1);
    grid->addWidget(reView, 6, 0, 1, 4);
    grid->addWidget(lbStatus, 7, 0, 1, 3);
    grid->addWidget(close, 7, 3);
}

TFFindForm::~TFFindForm()
{
    m_history.Settings = Options();
    m_history.Save();
}

bool TFFindForm::Offered(const db::Field *field, QWidget *grid) const
{
    if (m_tagged) {
        if (!gd::ExistsFieldAction(gd::FieldAction::Searched, field->tag()))
            return false;
    } else if (!gd::VisibleOrNational(field) || field->displayLabel().trimmed().isEmpty()
               || field->dataType() == db::FieldType::Unknown || field->dataType() == db::FieldType::Cursor) {
        return false;
    }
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
        const int same = int(std::count_if(m_fields.begin(), m_fields.end(), [field](const db::Field *f) {
            return f->displayLabel() == field->displayLabel();
        }));
        const QString entry = same > 1 ? field->displayLabel() + QStringLiteral(" (") + field->fieldName() + QLatin1Char(')')
                                       : field->displayLabel();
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
    const int entry = cbFields->findData(AFieldIndex);
    cbFields->setCurrentIndex(entry >= 0 ? entry : (cbFields->count() > 0 ? 0 : -1));
}

int TFFindForm::ChosenFieldIndex() const
{
    return cbFields->currentIndex() < 0 ? 0 : cbFields->currentData().toInt();
}

db::Field *TFFindForm::SearchField() const
{
    return cbFields->currentIndex() < 0 ? nullptr : m_dataSet->field(cbFields->currentData().toInt());
}

void TFFindForm::SetSearchText(const QString &AText)
{
    cbText->setEditText(AText);
}

void TFFindForm::SetMatchType(int AType)
{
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
    return {cbMatch->currentIndex(), cbInversion->isChecked(), cbFormatted->isChecked(), cbCaseSensitive->isChecked(),
            cbTrim->isChecked()};
}

QString TFFindForm::Normalise(const QString &text) const
{
    const QString trimmed = cbTrim->isChecked() ? text.trimmed() : text;
    return cbCaseSensitive->isChecked() ? trimmed : trimmed.toUpper();
}

QString TFFindForm::FieldText(const db::Field *field) const
{
    if (isDateTime(field->dataType()))
        return gd::DisplayText(field);
    return field->asString();
}

std::optional<QString> TFFindForm::ConvertText(const db::Field *field, const QString &typed) const
{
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
        if (auto word = booleanWord(text))
            return word;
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
        if (value.isValid())
            return match == mtAny ? text : (value.time() == QTime(0, 0) && type != db::FieldType::Time
                                                ? value.toString(QStringLiteral("dd.MM.yyyy"))
                                                : value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
        const bool onlySeparators = std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isDigit() || c == u'.' || c == u':' || c == u' ';
        });
        if (match != mtFull && onlySeparators && !(match == mtBegin && !text[0].isDigit()))
            return text;
        return std::nullopt;
    }
    return text;
}

bool TFFindForm::Matches(const db::Field *field, const QString &wanted) const
{
    bool result = false;
    if (field == m_markField) {
        result = fGetCheckFldValue(field) == (wanted == Marked);
    } else if (field->dataType() == db::FieldType::Boolean && !wanted.isEmpty()) {
        result = !field->isNull() && field->asBoolean() == (wanted == Marked);
    } else if (isNumeric(field->dataType()) && cbMatch->currentIndex() == mtFull && !wanted.isEmpty()) {
        bool ok = false;
        const double number = wanted.toDouble(&ok);
        result = ok && !field->isNull() && field->asFloat() == number;
    } else {
        const QString have = Normalise(FieldText(field));
        const QString want = Normalise(wanted);
        if (want.isEmpty())
            result = have.isEmpty();
        else if (cbMatch->currentIndex() == mtFull)
            result = have == want;
        else if (cbMatch->currentIndex() == mtBegin)
            result = have.startsWith(want);
        else
            result = have.contains(want);
    }
    return result != cbInversion->isChecked();
}

bool TFFindForm::Scan(const db::Field *field, const QString &wanted, Direction ADirection)
{
    if (ADirection == sdFirst) {
        m_dataSet->first();
        if (!m_dataSet->isEmpty() && Matches(field, wanted))
            return true;
        ADirection = sdDown;
    }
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

bool TFFindForm::Search(Direction ADirection)
{
    db::Field *field = SearchField();
    if (!field || !ButtonEnabled(ADirection))
        return false;
    const QString typed = cbText->currentText();
    const std::optional<QString> wanted = ConvertText(field, typed);
    if (!wanted) {
        gd::Inform(Text(QStringLiteral("rstrIncorrectSrchStr")));
        return false;
    }
    const int recNo = m_dataSet->recNo();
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
        const QSignalBlocker blocker(cbText);
        cbText->clear();
        cbText->addItems(m_history.Items);
        cbText->setCurrentIndex(0);
    }
    m_dataSet->enableControls();
    if (found) {
        RefreshView();
        return true;
    }
    if (m_dataSet->recNo() != recNo)
        m_dataSet->setRecNo(recNo);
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
    QString message = Text(formats.value(cbMatch->currentIndex()));
    message.replace(QStringLiteral("%s"), Text(cbInversion->isChecked() ? QStringLiteral("rstrmsgNCoinc")
                                                                           : QStringLiteral("rstrmsgCoinc")));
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
    const bool haveField = cbFields->currentIndex() >= 0;
    btnFirst->setEnabled(haveField && m_failedDirection != sdFirst);
    btnUp->setEnabled(haveField && m_failedDirection != sdFirst && m_failedDirection != sdUp);
    btnDown->setEnabled(haveField && m_failedDirection != sdFirst && m_failedDirection != sdDown);
}

void TFFindForm::RefreshView()
{
    const db::Field *field = SearchField();
    if (!field || m_dataSet->isEmpty()) {
        reView->clear();
        return;
    }
    lbRecNo->setText(Text(QStringLiteral("rstrfmtRecNum")) + QLatin1Char(' ') + QString::number(m_dataSet->recNo()));
    const QString kind = kindText(field);
    lbStatus->setText(Text(QStringLiteral("rstrFld")) + QLatin1Char(' ')
                      + Text(field->kind() == db::FieldKind::Data ? QStringLiteral("rstrPhysical")
                                                                     : QStringLiteral("rstrCalculated"))
                      + QStringLiteral("  ") + Text(QStringLiteral("rstrData")) + QLatin1Char(' ')
                      + (kind.isEmpty() ? QString() : Text(kind)) + QStringLiteral("  ")
                      + Text(QStringLiteral("rstrKeepVal")));
    const QString text = FieldText(field);
    reView->setPlainText(text);
    const QString want = Normalise(cbText->currentText());
    if (want.isEmpty() || field == m_markField)
        return;
    const int at = Normalise(text).indexOf(want);
    if (at < 0)
        return;
    QTextCursor cursor(reView->document());
    int lead = 0;
    while (cbTrim->isChecked() && lead < text.size() && text[lead].isSpace())
        ++lead;
    cursor.setPosition(at + lead);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, int(want.size()));
    QTextCharFormat red;
    red.setForeground(Qt::red);
    cursor.mergeCharFormat(red);
}

QString TFFindForm::ViewText() const
{
    return reView->toPlainText();
}

bool TFFindForm::MarkButtonVisible() const
{
    return !btnInvert->isHidden();
}

void TFFindForm::ToggleMark()
{
    if (m_markField && !m_dataSet->isEmpty())
        fSetCheckFldValue(m_markField, !fGetCheckFldValue(m_markField));
}

void TFFindForm::showEvent(QShowEvent *event)
{
    TGridDialogForm::showEvent(event);
    RefreshView();
}

void RunFindDialog(db::DataSet *ADataSet, QWidget *AGrid, const QString &ACaption, bool ATagged, bool UseIni,
                   int LangID, int *AFieldIndex)
{
    const gd::DialogTexts texts = gd::DialogTexts::choose(TFFindForm::Defaults(), UseIni, LangID);
    if (!gd::CheckDataSet(ADataSet, texts, QStringLiteral("rstrMsgFDBG")))
        return;
    TFFindForm form(ADataSet, AGrid, ATagged, texts);
    form.AfterConstruction();
    form.setWindowTitle(texts[QStringLiteral("rstrSearch")] + QStringLiteral(": ") + ACaption);
    if (UseIni)
        form.SetMatchType(TFFindForm::mtAny);
    form.SelectField(AFieldIndex ? *AFieldIndex : 0);
    const db::Field *mark = ADataSet->findField(gd::MarkFieldName);
    form.findChild<QPushButton *>(QStringLiteral("btnInvert"))->setVisible(mark && mark->isVisible() && !mark->isReadOnly());
    if (!form.HasFields())
        gd::Fail(texts[QStringLiteral("rstrNFFS")]);
    else
        win::Dialogs::instance().exec(&form);
    if (AFieldIndex)
        *AFieldIndex = form.ChosenFieldIndex();
}

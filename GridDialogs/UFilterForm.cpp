#include "UFilterForm.h"

#include "dataset.h"
#include "dialogs.h"
#include "error.h"
#include "field.h"
#include "query.h"
#include "uComExceptions.h"
#include "uFilterMenus.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QStatusTipEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QStringList Operators = {QString(), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<>"),
                               QStringLiteral("="), QStringLiteral("<="), QStringLiteral(">=")};
const QString AndSeparator = QStringLiteral(")aNd(");
const QString OrSeparator = QStringLiteral(")oR(");
const QString ShownDateFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString StoredDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString shortLabel(const QString &label)
{
    return label.size() >= 22 ? label.left(21) + QLatin1Char('.') : label;
}

// A date as the operator types it: day, month, year (2 or 4 digits), then an optional
// time with ":" or "." between its parts.
QDateTime readTypedDate(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})(?:\s+(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

QComboBox *operatorBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->addItems(Operators);
    box->setCurrentIndex(0);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[<>=]{0,2}")), box));
    QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString &text) {
        QString valid = text;
        while (!valid.isEmpty() && !Operators.contains(valid))
            valid.chop(1);
        if (valid != text)
            box->setEditText(valid);
    });
    return box;
}

QLineEdit *valueEdit(QWidget *parent, const QString &name, const db::Field *field)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    QString allowed;
    switch (field->dataType()) {
    case db::FieldType::String:
    case db::FieldType::Memo:
        allowed = QStringLiteral("[^'\"]*");
        break;
    case db::FieldType::Float:
        allowed = QStringLiteral("[-0-9.]*");
        break;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        allowed = QStringLiteral("[0-9:. ]*");
        break;
    default:
        break;
    }
    if (!allowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    return edit;
}

void setEditable(QLineEdit *edit, bool editable)
{
    edit->setReadOnly(!editable);
    edit->setBackgroundRole(editable ? QPalette::Base : QPalette::Button);
}

bool isStringField(const db::Field *field)
{
    return field->dataType() == db::FieldType::String || field->dataType() == db::FieldType::Memo;
}

} // namespace

gd::TextDefaults TFilterForm::Defaults()
{
    gd::TextDefaults defaults = {
        {QStringLiteral("rstrFilterForm"), QStringLiteral("Фильтрация")},
        {QStringLiteral("rstrFltFrmSpdBttn1"), QStringLiteral("\"И\"")},
        {QStringLiteral("rstrFltFrmSpdBttn1Hnt"), QStringLiteral("Логическое \"И\"")},
        {QStringLiteral("rstrFltFrmSpdBttn2"), QStringLiteral("\"ИЛИ\"")},
        {QStringLiteral("rstrFltFrmSpdBttn2Hnt"), QStringLiteral("Логическое \"ИЛИ\"")},
        {QStringLiteral("rstrFltFrmRxSpdBttn1"), QStringLiteral("Операторы")},
        {QStringLiteral("rstrFltFrmRxSpdBttn1Hnt"), QStringLiteral("Выбор операторов")},
        {QStringLiteral("rstrFltFrmRxSpdBttn2"), QStringLiteral("Функции")},
        {QStringLiteral("rstrFltFrmRxSpdBttn2Hnt"), QStringLiteral("Выбор функций")},
        {QStringLiteral("rstrFltFrmLab2"), QStringLiteral("Поле для ручного ввода условий фильтрации")},
        {QStringLiteral("rstrFltFrmBitBtn3"), QStringLiteral("Сброс")},
        {QStringLiteral("rstrFltFrmBitBtn2"), QStringLiteral("Отменить")},
        {QStringLiteral("rstrFltFrmOkBtn"), QStringLiteral("Применить")},
        {QStringLiteral("rstrMsgNDS"), QStringLiteral("Не задан набор данных (DataSet = nil)!")},
        {QStringLiteral("rstrMsgDSNO"), QStringLiteral("Набор данных не открыт")},
        {QStringLiteral("rstrmsgFI"), QStringLiteral("Фильтрация невозможна")},
        {QStringLiteral("rstrmsgFDBG"), QStringLiteral("FilterByDBGrid (фильтрация набора данных)")},
        {QStringLiteral("rstrFiltr"), QStringLiteral("Фильтрация")},
        {QStringLiteral("rstrBVOF"), QStringLiteral("Неверные условия фильтрации")},
        {QStringLiteral("rstrShowBeforeRun"), QStringLiteral("Показывать при открытии сервиса")},
        {QStringLiteral("rstrFltFrmLab1"), QStringLiteral("Общее количество строк <=")},
        {QStringLiteral("rstrFltFrmLab1Hnt"), QStringLiteral("Определение общего количества строк")},
        {QStringLiteral("rstrFltFrmCmbxI"), QStringLiteral("Все")},
        {QStringLiteral("rstrFltFrmCmbxT"), QStringLiteral("Все")}};
    defaults.append(gd::FilterMenuDefaults());
    return defaults;
}

bool TFilterForm::IsDateField(const db::Field *field)
{
    const db::FieldType type = field->dataType();
    return type == db::FieldType::Date || type == db::FieldType::Time || type == db::FieldType::DateTime;
}

TFilterForm::TFilterForm(db::Query *AQuery, bool ATagged, const gd::DialogTexts &ATexts, QWidget *AParent)
    : TGridDialogForm(ATexts, AParent), m_query(AQuery), m_tagged(ATagged)
{
    setObjectName(QStringLiteral("FilterForm"));
    auto *main = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("Rows"));
    scroll->setWidget(rows);
    main->addWidget(scroll);
    BuildRowLimit(main);
    BuildJoinAndMenus(main);
    auto *memoLabel = new QLabel(this);
    Say(memoLabel, QStringLiteral("rstrFltFrmLab2"));
    main->addWidget(memoLabel);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    main->addWidget(Memo);
    cbShowOnOpen = new QCheckBox(this);
    cbShowOnOpen->setObjectName(QStringLiteral("cbShowOnOpen"));
    Say(cbShowOnOpen, QStringLiteral("rstrShowBeforeRun"));
    cbShowOnOpen->setVisible(false);
    main->addWidget(cbShowOnOpen);
    BuildButtons(main);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    main->addWidget(StatusBar);
    BuildRows();
    ReadCondition();
}

void TFilterForm::BuildRowLimit(QVBoxLayout *AMain)
{
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(this);
    Say(label, QStringLiteral("rstrFltFrmLab1"));
    Hint(label, QStringLiteral("rstrFltFrmLab1Hnt"));
    cbRowLimit = new QComboBox(this);
    cbRowLimit->setObjectName(QStringLiteral("cbRowLimit"));
    cbRowLimit->setEditable(true);
    cbRowLimit->addItems({Text(QStringLiteral("rstrFltFrmCmbxI")), QStringLiteral("10"), QStringLiteral("50"),
                          QStringLiteral("100")});
    Hint(cbRowLimit, QStringLiteral("rstrFltFrmLab1Hnt"));
    label->setBuddy(cbRowLimit);
    bar->addWidget(label);
    bar->addWidget(cbRowLimit);
    bar->addStretch();
    AMain->addLayout(bar);
}

int TFilterForm::RowLimit() const
{
    const QString text = cbRowLimit->currentText().trimmed();
    if (text.isEmpty() || text == Text(QStringLiteral("rstrFltFrmCmbxT")) || text == Text(QStringLiteral("rstrFltFrmCmbxI")))
        return 0;
    bool ok = false;
    const int rows = text.toInt(&ok);
    if (!ok || rows < 0)
        throw Exception(QStringLiteral("TFilterForm: \"%1\" is no number of rows").arg(text));
    return rows;
}

void TFilterForm::BuildJoinAndMenus(QVBoxLayout *AMain)
{
    auto *bar = new QHBoxLayout;
    sbAnd = new QToolButton(this);
    sbAnd->setObjectName(QStringLiteral("sbAnd"));
    Say(sbAnd, QStringLiteral("rstrFltFrmSpdBttn1"));
    Hint(sbAnd, QStringLiteral("rstrFltFrmSpdBttn1Hnt"));
    sbOr = new QToolButton(this);
    sbOr->setObjectName(QStringLiteral("sbOr"));
    Say(sbOr, QStringLiteral("rstrFltFrmSpdBttn2"));
    Hint(sbOr, QStringLiteral("rstrFltFrmSpdBttn2Hnt"));
    for (QToolButton *b : {sbAnd, sbOr}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        bar->addWidget(b);
    }
    sbAnd->setChecked(true);
    bar->addStretch();
    auto menuButton = [this, bar](const char *name, const QString &key) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        Say(button, key);
        Hint(button, key + QStringLiteral("Hnt"));
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        button->setMenu(menu);
        bar->addWidget(button);
        return menu;
    };
    QMenu *operators = menuButton("sbOperators", QStringLiteral("rstrFltFrmRxSpdBttn1"));
    QMenu *functions = menuButton("sbFunctions", QStringLiteral("rstrFltFrmRxSpdBttn2"));
    gd::FillFilterMenus(operators, functions, Texts(), [this](const QString &text) { InsertIntoMemo(text); });
    AMain->addLayout(bar);
}

void TFilterForm::BuildButtons(QVBoxLayout *AMain)
{
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &key) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        Say(b, key);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *reset = button("btnReset", QStringLiteral("rstrFltFrmBitBtn3"));
    buttons->addStretch();
    QPushButton *cancel = button("btnCancel", QStringLiteral("rstrFltFrmBitBtn2"));
    QPushButton *ok = button("btnApply", QStringLiteral("rstrFltFrmOkBtn"));
    AMain->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, &TFilterForm::Reset);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (ApplyFilter())
            accept();
    });
}

void TFilterForm::InsertIntoMemo(const QString &AText)
{
    Memo->insertPlainText(AText);
}

bool TFilterForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A click on a field's label writes the field into the free condition.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        if (const QVariant name = AWatched->property("fieldName"); name.isValid())
            InsertIntoMemo(name.toString() + QLatin1Char(' '));
    }
    return TGridDialogForm::eventFilter(AWatched, AEvent);
}

bool TFilterForm::event(QEvent *AEvent)
{
    // Hints of the menu items and controls travel up to the dialog as status tips.
    if (AEvent->type() == QEvent::StatusTip) {
        StatusBar->showMessage(static_cast<QStatusTipEvent *>(AEvent)->tip());
        return true;
    }
    return TGridDialogForm::event(AEvent);
}

QString TFilterForm::StatusText() const
{
    return StatusBar->currentMessage();
}

bool TFilterForm::Offered(const db::Field *field) const
{
    if (field->kind() != db::FieldKind::Data || field->fieldName().compare(gd::MarkFieldName, Qt::CaseInsensitive) == 0)
        return false;
    if (m_tagged)
        return gd::ExistsFieldAction(gd::FieldAction::SqlFiltered, field->tag());
    return gd::VisibleOrNational(field);
}

void TFilterForm::BuildRows()
{
    auto *layout = new QFormLayout(findChild<QWidget *>(QStringLiteral("Rows")));
    const auto offered = gd::OfferedFields(m_query, [this](const db::Field *field) { return Offered(field); });
    for (const db::Field *field : offered) {
        if (IsDateField(field))
            AddDateRow(field, layout);
        else
            AddPlainRow(field, layout);
    }
}

QLabel *TFilterForm::FieldLabel(const db::Field *field, QWidget *parent)
{
    auto *label = new QLabel(shortLabel(field->displayLabel()), parent);
    label->setObjectName(QStringLiteral("Label") + QString::number(field->index()));
    label->setProperty("fieldName", field->fieldName());
    label->installEventFilter(this);
    return label;
}

void TFilterForm::AddPlainRow(const db::Field *field, QFormLayout *layout)
{
    const QString i = QString::number(field->index());
    QLabel *label = FieldLabel(field, this);
    auto *row = new QHBoxLayout;
    QComboBox *box = operatorBox(this, QStringLiteral("ComboBox") + i);
    QLineEdit *edit = valueEdit(this, QStringLiteral("Edit") + i, field);
    setEditable(edit, false);
    connect(box, &QComboBox::editTextChanged, edit, [edit](const QString &text) { setEditable(edit, !text.isEmpty()); });
    row->addWidget(box);
    row->addWidget(edit);
    layout->addRow(label, row);
}

void TFilterForm::AddDateRow(const db::Field *field, QFormLayout *layout)
{
    const QString i = QString::number(field->index());
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox") + i);
    auto *grid = new QFormLayout(group);
    QLabel *label = FieldLabel(field, group);
    for (const QString &side : {QStringLiteral("Up"), QStringLiteral("Lw")}) {
        auto *row = new QHBoxLayout;
        row->addWidget(operatorBox(group, side + QStringLiteral("ComboBox") + i));
        row->addWidget(valueEdit(group, side + QStringLiteral("Edit") + i, field));
        grid->addRow(side == QLatin1String("Up") ? label : new QLabel(group), row);
    }
    layout->addRow(group);
}

QString TFilterForm::RowsPart() const
{
    QStringList parts;
    auto value = [](const db::Field *field, const QString &typed) -> QString {
        if (typed.isEmpty())
            return {};
        if (isStringField(field))
            return typed.contains(QLatin1Char('\'')) ? typed : QLatin1Char('\'') + typed + QLatin1Char('\'');
        return typed;
    };
    for (int i = 0; i < m_query->fieldCount(); ++i) {
        const db::Field *field = m_query->field(i);
        const QString n = QString::number(i);
        if (IsDateField(field)) {
            for (const QString &side : {QStringLiteral("Up"), QStringLiteral("Lw")}) {
                auto *box = findChild<QComboBox *>(side + QStringLiteral("ComboBox") + n);
                auto *edit = findChild<QLineEdit *>(side + QStringLiteral("Edit") + n);
                if (!box || box->currentText().isEmpty())
                    continue;
                QString piece = field->fieldName() + box->currentText();
                if (!edit->text().trimmed().isEmpty()) {
                    const QDateTime when = readTypedDate(edit->text());
                    if (!when.isValid())
                        throw Exception(QStringLiteral("TFilterForm: \"%1\" is no date").arg(edit->text()));
                    piece += QLatin1Char('\'') + when.toString(StoredDateFormat) + QLatin1Char('\'');
                }
                parts << piece;
            }
            continue;
        }
        auto *box = findChild<QComboBox *>(QStringLiteral("ComboBox") + n);
        auto *edit = findChild<QLineEdit *>(QStringLiteral("Edit") + n);
        if (box && !box->currentText().isEmpty())
            parts << field->fieldName() + box->currentText() + value(field, edit->text());
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString TFilterForm::BuildCondition() const
{
    QString rows = RowsPart();
    if (rows == QLatin1String("()")) {
        rows = QStringLiteral("(1=1)");
        sbAnd->setChecked(true);
    }
    const QString join = sbAnd->isChecked() ? QStringLiteral("aNd") : QStringLiteral("oR");
    const QString memo = Memo->toPlainText();
    const QString free = memo.isEmpty() || memo == QLatin1String(" ") ? QStringLiteral("1=1") : memo;
    return rows + join + QLatin1Char('(') + free + QLatin1Char(')');
}

bool TFilterForm::ApplyFilter()
{
    const QString kept = m_query->filterSql();
    const int keptLimit = m_query->rowLimit();
    QString condition;
    try {
        const int limit = RowLimit();
        condition = BuildCondition();
        m_query->setFilterSql(QLatin1Char('(') + condition + QLatin1Char(')'));
        m_query->setRowLimit(limit);
        m_query->close();
        m_query->open();
        return true;
    } catch (const std::exception &e) {
        gd::Warn(condition.isEmpty() ? QString::fromUtf8(e.what()) : condition, Text(QStringLiteral("rstrBVOF")));
    }
    m_query->close();
    m_query->setFilterSql(kept);
    m_query->setRowLimit(keptLimit);
    m_query->open();
    return false;
}

void TFilterForm::Reset()
{
    Memo->clear();
    for (QComboBox *box : findChildren<QComboBox *>())
        box->setCurrentIndex(0);
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->parent() && qobject_cast<QComboBox *>(edit->parent()))
            continue;
        edit->clear();
    }
}

void TFilterForm::ReadCondition()
{
    const int limit = m_query->rowLimit();
    if (limit > 0)
        cbRowLimit->setEditText(QString::number(limit));
    else
        cbRowLimit->setCurrentIndex(0);
    QString text = m_query->filterSql();
    if (text.size() < 2)
        return;
    text = text.mid(1, text.size() - 2);
    int sep = text.indexOf(OrSeparator);
    const bool isOr = sep >= 0;
    if (!isOr)
        sep = text.indexOf(AndSeparator);
    if (sep < 0)
        return;
    (isOr ? sbOr : sbAnd)->setChecked(true);
    const QString rows = text.left(sep).mid(1);
    QString free = text.mid(sep + (isOr ? OrSeparator : AndSeparator).size());
    free.chop(1);
    if (free == QLatin1String("1=1"))
        Memo->clear();
    else
        Memo->setPlainText(free);
    if (rows == QLatin1String("1=1"))
        return;
    for (const QString &piece : rows.split(QStringLiteral(" AND ")))
        ApplyPiece(piece);
}

void TFilterForm::ApplyPiece(const QString &piece)
{
    static const QRegularExpression opRe(QStringLiteral("(<>|<=|>=|<|>|=)"));
    const auto m = opRe.match(piece);
    if (!m.hasMatch())
        return;
    const QString left = piece.left(m.capturedStart()).trimmed();
    const QString op = m.captured(1);
    QString value = piece.mid(m.capturedEnd());
    const db::Field *field = m_query->findField(left);
    if (!field)
        return;
    const QString n = QString::number(field->index());
    if (!IsDateField(field)) {
        if (auto *box = findChild<QComboBox *>(QStringLiteral("ComboBox") + n)) {
            box->setEditText(op);
            findChild<QLineEdit *>(QStringLiteral("Edit") + n)->setText(value);
        }
        return;
    }
    value.remove(QLatin1Char('\''));
    const QDateTime when = QDateTime::fromString(value, StoredDateFormat);
    const QString shown = when.isValid() ? when.toString(ShownDateFormat) : value;
    auto *up = findChild<QComboBox *>(QStringLiteral("UpComboBox") + n);
    const QString side = up && up->currentText().isEmpty() ? QStringLiteral("Up") : QStringLiteral("Lw");
    if (auto *box = findChild<QComboBox *>(side + QStringLiteral("ComboBox") + n)) {
        box->setEditText(op);
        findChild<QLineEdit *>(side + QStringLiteral("Edit") + n)->setText(shown);
    }
}

void TFilterForm::ShowOnOpenBox(bool AVisible, bool AChecked)
{
    cbShowOnOpen->setVisible(AVisible);
    cbShowOnOpen->setChecked(AChecked);
}

bool TFilterForm::ShowOnOpenChecked() const
{
    return cbShowOnOpen->isChecked();
}

void RunFilterDialog(db::DataSet *ADataSet, const QString &ACaption, bool ATagged, bool UseIni, int LangID,
                     int *AShowOnOpen)
{
    const gd::DialogTexts texts = gd::DialogTexts::choose(TFilterForm::Defaults(), UseIni, LangID);
    if (!gd::CheckDataSet(ADataSet, texts, QStringLiteral("rstrmsgFDBG"), !AShowOnOpen))
        return;
    auto *query = dynamic_cast<db::Query *>(ADataSet);
    if (!query) {
        gd::Warn(texts[QStringLiteral("rstrmsgFI")], texts[QStringLiteral("rstrmsgFDBG")]);
        return;
    }
    TFilterForm form(query, ATagged, texts);
    form.AfterConstruction();
    form.setWindowTitle(texts[QStringLiteral("rstrFiltr")] + QStringLiteral(": ") + ACaption);
    const bool box = AShowOnOpen && (*AShowOnOpen == 0 || *AShowOnOpen == 1);
    form.ShowOnOpenBox(box, box && *AShowOnOpen == 1);
    win::Dialogs::instance().exec(&form);
    if (box)
        *AShowOnOpen = form.ShowOnOpenChecked() ? 1 : 0;
}

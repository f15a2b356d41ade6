#include "ufmTerminalInsUpd.h"

#include "ufmTerminalType.h"
#include "ufrmTerminalPos.h"

#include "uComFunctions.h"
#include "uTranslationModule.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

constexpr int TextLimit = 255;
constexpr int NewTerminalModel = 2;

QWidget *withButton(QWidget *parent, QWidget *field, QToolButton *button)
{
    auto *row = new QWidget(parent);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(field, 1);
    box->addWidget(button);
    return row;
}

} // namespace

TfmTerminalInsUpd::TfmTerminalInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode,
                                     db::DataSet *Record, bool ShowActive)
    : TDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode), m_record(Record), m_showActive(ShowActive)
{
    setObjectName(QStringLiteral("fmTerminalInsUpd"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edTermId = new QSpinBox(fields);
    edTermId->setObjectName(QStringLiteral("edTermId"));
    edTermId->setRange(0, 9999); // at most four digits
    cbModel = new QComboBox(fields);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    cbPos = new QComboBox(fields);
    cbPos->setObjectName(QStringLiteral("cbPos"));
    btnModel = new QToolButton(fields);
    btnModel->setObjectName(QStringLiteral("btnModel"));
    btnModel->setText(QStringLiteral("..."));
    btnPos = new QToolButton(fields);
    btnPos->setObjectName(QStringLiteral("btnPos"));
    btnPos->setText(QStringLiteral("..."));
    edSerial = new QLineEdit(fields);
    edSerial->setObjectName(QStringLiteral("edSerial"));
    edSerial->setMaxLength(TextLimit);
    edSerialPinPad = new QLineEdit(fields);
    edSerialPinPad->setObjectName(QStringLiteral("edSerialPinPad"));
    edSerialPinPad->setMaxLength(TextLimit);
    mmDesc = new QPlainTextEdit(fields);
    mmDesc->setObjectName(QStringLiteral("mmDesc"));
    chbActive = new QCheckBox(tr_(u"Активный"), fields);
    chbActive->setObjectName(QStringLiteral("chbActive"));
    chbActive->setChecked(true);
    form->addRow(QStringLiteral("KIV Term ID"), edTermId);
    form->addRow(tr_(u"Модель"), withButton(fields, cbModel, btnModel));
    form->addRow(tr_(u"Точка обслуживания"), withButton(fields, cbPos, btnPos));
    form->addRow(tr_(u"Серийный номер"), edSerial);
    form->addRow(tr_(u"Серийный номер PIN-пада"), edSerialPinPad);
    form->addRow(tr_(u"Описание"), mmDesc);
    form->addRow(QString(), chbActive);
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, fields, 1);

    // The description keeps to the column's size, as typed text beyond it would be lost.
    connect(mmDesc, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mmDesc->toPlainText();
        if (text.size() > TextLimit) {
            mmDesc->setPlainText(text.left(TextLimit));
            mmDesc->moveCursor(QTextCursor::End);
        }
    });
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    connect(btnModel, &QToolButton::clicked, this, [this] { guarded([this] { btnModelClick(); }); });
    connect(btnPos, &QToolButton::clicked, this, [this] { guarded([this] { btnPosClick(); }); });
}

TfmTerminalInsUpd::~TfmTerminalInsUpd() = default;

void TfmTerminalInsUpd::InitForm()
{
    TDlgBaseForm::InitForm();
    chbActive->setVisible(m_showActive);
    FillLists();
    if (m_mode == ModeAdd) {
        const QVariant next = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINAL.GetNextTermID"));
        m_terminalId = next.toInt();
        edTermId->setValue(m_terminalId);
        SetPosId(0);
        SetModelId(NewTerminalModel);
    } else {
        ReadRecord();
        if (m_mode == ModeView)
            SetViewOnly();
    }
}

void TfmTerminalInsUpd::FillLists()
{
    db::Query models(FormSession());
    models.setSql(QStringLiteral("SELECT TERMINALTYPEID, TERMINALTYPENAME FROM &shema.V_TERMINALTYPE ORDER BY TERMINALTYPENAME"));
    models.setMacro(QStringLiteral("shema"), FormShema());
    models.open();
    cbModel->clear();
    for (models.first(); !models.isEof(); models.next())
        cbModel->addItem(models.field(1)->value().toString(), models.field(0)->value().toInt());
    db::Query points(FormSession());
    points.setSql(QStringLiteral("SELECT POSID, TRADEMARKNAME FROM &shema.V_POS ORDER BY TRADEMARKNAME"));
    points.setMacro(QStringLiteral("shema"), FormShema());
    points.open();
    cbPos->clear();
    cbPos->addItem(QStringLiteral("--"), 0);
    for (points.first(); !points.isEof(); points.next())
        cbPos->addItem(points.field(1)->value().toString(), points.field(0)->value().toInt());
}

void TfmTerminalInsUpd::ReadRecord()
{
    const auto value = [this](const char *name) { return m_record->value(QString::fromLatin1(name)); };
    edSerial->setText(value("SERIALNUMBER").toString());
    edSerialPinPad->setText(value("SERIALNUMBERPINPAD").toString());
    mmDesc->setPlainText(value("TERMINALDESC").toString());
    m_terminalId = value("TERMINALID").toInt();
    // A number wider than a new one may be is kept as it is: clamping it would renumber
    // the terminal on the next save.
    edTermId->setMaximum(std::max(edTermId->maximum(), m_terminalId));
    edTermId->setValue(m_terminalId);
    SetPosId(value("POSID").isNull() ? 0 : value("POSID").toInt());
    SetModelId(value("TERMINALTYPEID").toInt());
    chbActive->setChecked(value("ISACTIVE").toInt() == 1);
}

void TfmTerminalInsUpd::SetViewOnly()
{
    for (QAction *action : actions())
        action->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{edTermId, cbModel, cbPos, btnModel, btnPos, chbActive})
        w->setEnabled(false);
    edSerial->setReadOnly(true);
    edSerialPinPad->setReadOnly(true);
    mmDesc->setReadOnly(true);
    OkBtn->hide();
    CancelBtn->setText(tr_(u"Закрыть"));
}

int TfmTerminalInsUpd::ModelId() const
{
    return cbModel->currentData().toInt();
}

int TfmTerminalInsUpd::PosId() const
{
    return cbPos->currentData().toInt();
}

void TfmTerminalInsUpd::SetModelId(int Id)
{
    cbModel->setCurrentIndex(cbModel->findData(Id));
}

void TfmTerminalInsUpd::SetPosId(int Id)
{
    cbPos->setCurrentIndex(cbPos->findData(Id));
}

void TfmTerminalInsUpd::btnModelClick()
{
    const int chosen = TfmTerminalType::Choose(this, FormShema(), FormSession(), ModelId());
    FillLists();
    SetModelId(chosen);
}

void TfmTerminalInsUpd::btnPosClick()
{
    int pos = PosId();
    const int keepModel = ModelId();
    if (TfrmTerminalPos::Choose(this, FormShema(), FormSession(), pos))
        SetPosId(pos);
    SetModelId(keepModel);
}

bool TfmTerminalInsUpd::NumberTaken(int Id)
{
    const QVariant exists = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINAL.IS_TermID_Exists"),
                                                 QVariantMap{{QStringLiteral("P_ID"), Id}});
    return exists.toInt() == 1;
}

QVariantMap TfmTerminalInsUpd::FieldValues() const
{
    return {{QStringLiteral("P_TERMINALTYPEID"), ModelId()},
            {QStringLiteral("P_POSID"), PosId() == 0 ? QVariant() : QVariant(PosId())},
            {QStringLiteral("P_SERIALNUMBER"), edSerial->text()},
            {QStringLiteral("P_SERIALNUMBERPINPAD"), edSerialPinPad->text()},
            {QStringLiteral("P_TERMINALDESC"), mmDesc->toPlainText()},
            {QStringLiteral("P_ISACTIVE"), chbActive->isChecked() ? 1 : 0}};
}

void TfmTerminalInsUpd::OkBtnClick()
{
    if (m_mode == ModeView)
        return;
    const int entered = edTermId->value();
    const bool check = m_mode == ModeAdd || entered != m_terminalId;
    if (check && NumberTaken(entered)) {
        win::Dialogs::instance().messageBox(
            this,
            tr_(u"Терминал с таким") + QStringLiteral(" \"KIV Term ID\" ")
                + tr_(u"уже существует. Задайте другое значение."),
            tr_(u"Терминалы"), win::MessageBoxFlag::Ok | win::MessageBoxFlag::IconWarning);
        return;
    }
    if (Save())
        accept();
}

bool TfmTerminalInsUpd::Save()
{
    db::StoredProc proc(FormSession());
    QVariantMap values = FieldValues();
    if (m_mode == ModeAdd) {
        proc.setStoredProcName(FormShema() + QStringLiteral(".PCK_TERMINAL.CREATE_TERMINAL"));
        values.insert(QStringLiteral("P_ID"), edTermId->value());
    } else {
        proc.setStoredProcName(FormShema() + QStringLiteral(".PCK_TERMINAL.UPDATE_TERMINAL"));
        values.insert(QStringLiteral("P_TERMINALID"), m_terminalId);
        values.insert(QStringLiteral("P_TERMINALID_NEW"), edTermId->value());
    }
    proc.prepare();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        proc.setParamValue(it.key(), it.value());
    if (m_mode == ModeAdd) {
        // A failure goes to the form's exception display; the dialog stays open.
        proc.execProc();
        m_terminalId = proc.findParam(QStringLiteral("P_ID"))->value().toInt();
        return true;
    }
    try {
        proc.execProc();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmTerminalInsUpd.Save: ") + ExceptionText(e));
        win::Dialogs::instance().messageBox(this, tr_(u"Эта операция не может быть выполнена!"), tr_(u"Ошибка"),
                                            win::MessageBoxFlag::Ok);
        return false;
    }
    m_terminalId = proc.findParam(QStringLiteral("P_TERMINALID_NEW"))->value().toInt();
    return true;
}

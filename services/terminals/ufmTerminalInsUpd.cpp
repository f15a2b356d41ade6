#include "ufmTerminalInsUpd.h"

#include "ufmTerminalType.h"
#include "ufrmTerminalPos.h"

#include "uComFunctions.h"
#include "uKivDataModule.h"
#include "uNumberEdit.h"
#include "uTranslationModule.h"

#include "dataset.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

constexpr int TextLimit = 255;
constexpr int NumberDigits = 4;
constexpr int LastNumber = 9999;
// Labels stand this far left of the control on their row.
constexpr int LabelGap = 5;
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
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode), m_record(Record), m_showActive(ShowActive)
{
    setObjectName(QStringLiteral("fmTerminalInsUpd"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(LabelGap);
    edTermId = new TNumberEdit(fields);
    edTermId->setObjectName(QStringLiteral("edTermId"));
    edTermId->SetDecimalPlaces(0);
    edTermId->SetDisplayFormat(QStringLiteral("0"));
    // Terminal numbers run from 1 to 9999: "-" is refused as it is typed, a number out
    // of the range is brought into it.
    edTermId->SetMaxValue(LastNumber);
    edTermId->SetMinValue(1);
    edTermId->setMaxLength(NumberDigits);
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
    disconnect(CancelBtn, nullptr, this, nullptr);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(btnModel, &QToolButton::clicked, this, [this] { guarded([this] { btnModelClick(); }); });
    connect(btnPos, &QToolButton::clicked, this, [this] { guarded([this] { btnPosClick(); }); });
}

TfmTerminalInsUpd::~TfmTerminalInsUpd() = default;

void TfmTerminalInsUpd::InitForm()
{
    TKivDlgBaseForm::InitForm();
    chbActive->setVisible(m_showActive);
    FillLists();
    if (m_mode == ModeAdd) {
        const QVariant next = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_TERMINAL.GetNextTermID"));
        m_terminalId = next.toInt();
        SetNumberValue(m_terminalId);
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
    SetNumberValue(m_terminalId);
    SetPosId(value("POSID").isNull() ? 0 : value("POSID").toInt());
    SetModelId(value("TERMINALTYPEID").toInt());
    chbActive->setChecked(value("ISACTIVE").toInt() == 1);
}

void TfmTerminalInsUpd::SetNumberValue(int Id)
{
    // A number wider than a new one may be is kept as it is: cutting its text would
    // renumber the terminal on the next save.
    edTermId->setMaxLength(std::max(NumberDigits, int(QString::number(Id).size())));
    edTermId->SetMaxValue(std::max(LastNumber, Id));
    edTermId->SetAsInteger(Id);
}

int TfmTerminalInsUpd::EnteredId()
{
    return int(edTermId->AsInteger());
}

void TfmTerminalInsUpd::SetViewOnly()
{
    ViewOnly = true;
    for (QAction *action : actions())
        action->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{edTermId, cbModel, cbPos, edSerial, edSerialPinPad, mmDesc, chbActive})
        SetReadOnlyStyle(w);
    btnModel->setEnabled(false);
    btnPos->setEnabled(false);
}

void TfmTerminalInsUpd::FormShow()
{
    TKivDlgBaseForm::FormShow();
    // The close button of the view-only dialog keeps to the right edge.
    if (ViewOnly)
        CancelBtn->move(Panel1->width() - CancelBtn->width() - 5, CancelBtn->y());
}

QComboBox *TfmTerminalInsUpd::OpenList() const
{
    for (QComboBox *list : {cbModel, cbPos})
        if (list->view()->isVisible())
            return list;
    return nullptr;
}

void TfmTerminalInsUpd::CancelBtnClick()
{
    if (QComboBox *list = OpenList()) {
        list->hidePopup();
        return;
    }
    reject();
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
    if (QComboBox *list = OpenList()) {
        const int row = list->view()->currentIndex().row();
        list->hidePopup();
        if (row >= 0)
            list->setCurrentIndex(row);
        return;
    }
    const int entered = EnteredId();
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
        values.insert(QStringLiteral("P_ID"), EnteredId());
    } else {
        proc.setStoredProcName(FormShema() + QStringLiteral(".PCK_TERMINAL.UPDATE_TERMINAL"));
        values.insert(QStringLiteral("P_TERMINALID"), m_terminalId);
        values.insert(QStringLiteral("P_TERMINALID_NEW"), EnteredId());
    }
    proc.prepare();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        proc.setParamValue(it.key(), it.value());
    // Every open service shares the host's one transaction, and some roll it back whole
    // (an import undone, a body editor cancelled): a saved terminal is committed at once,
    // so that no other window's undo takes it away.
    if (m_mode == ModeAdd) {
        // A failure goes to the form's exception display; the dialog stays open.
        proc.execProc();
        m_terminalId = proc.findParam(QStringLiteral("P_ID"))->value().toInt();
        FormSession()->commit();
        return true;
    }
    try {
        proc.execProc();
    } catch (const std::exception &e) {
        writeLog(QStringLiteral("TfmTerminalInsUpd.Save: ") + ExceptionText(e));
        ShowNotAllowed(this, QStringLiteral("Эта операция не может быть выполнена!"), QStringLiteral("Ошибка"));
        return false;
    }
    m_terminalId = proc.findParam(QStringLiteral("P_TERMINALID_NEW"))->value().toInt();
    FormSession()->commit();
    return true;
}

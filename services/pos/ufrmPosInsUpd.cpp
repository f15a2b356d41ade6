/*
 * Builds the editor window for one point of sale, fills it from the list's current record and
 * writes it back through the PCK_POS procedures. InitForm loads both drop-downs before ReadRecord
 * runs, because the stored ids are selected by searching rows already loaded. The "..." buttons
 * open the reference lists, after which the drop-down is filled again and the returned id
 * selected. Save checks the name and the address, sends FieldValues to the create or update
 * procedure and then stores the phones and contacts under m_posId.
 */
#include "ufrmPosInsUpd.h"

#include "uPhoneContactLists.h"
#include "uPosControls.h"
#include "ufrmLegalEntity.h"
#include "ufrmSClass.h"

#include "uKivDataModule.h"

#include "dataset.h"
#include "datetime.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Shared by the name and the description. QPlainTextEdit has no maximum length of its own, so the
// description is held to it through LimitPlainTextLength.
constexpr int TextLimit = 255;

// The new button comes back through the reference, so building the row also sets the caller's
// member. The layout moves the field under the row, whatever parent it was created with.
QWidget *withButton(QWidget *parent, QWidget *field, QToolButton *&button, const char *name)
{
    auto *row = new QWidget(parent);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    button = new QToolButton(row);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    box->addWidget(field, 1);
    box->addWidget(button);
    return row;
}

// The "--" row for none, then the query's id and name rows.
void fillList(QComboBox *list, db::Session *session, const QString &schema, const QString &sql)
{
    db::Query rows(session);
    rows.setSql(sql);
    // The macro name has to match the "&shema." written in the queries passed in.
    rows.setMacro(QStringLiteral("shema"), schema);
    rows.open();
    // Clearing drops the selection. The first row added to the empty box becomes current, so the
    // list stands on "--" until selectId is called.
    list->clear();
    list->addItem(QStringLiteral("--"), 0);
    for (rows.first(); !rows.isEof(); rows.next())
        list->addItem(rows.field(1)->value().toString(), rows.field(0)->value().toInt());
}

// An id without a row gives index -1 and falls back to row 0, the "--" row. Id 0 finds that same
// row by its data.
void selectId(QComboBox *list, int id)
{
    const int index = list->findData(id);
    list->setCurrentIndex(index < 0 ? 0 : index);
}

// Turns the 0 of the "--" row into an empty variant for the procedures: 0 gives QVariant(), 12
// gives 12.
QVariant nullIfZero(int id)
{
    return id == 0 ? QVariant() : QVariant(id);
}

QVariant nullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TfrmPosInsUpd::TfrmPosInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode,
                             db::DataSet *Record, bool NoInnCheck, bool ShowActive)
    : TPosEditorBase(AOwner, Schema, Session, Mode, PosListOwner), m_record(Record), m_noInnCheck(NoInnCheck),
      m_showActive(ShowActive)
{
    setObjectName(QStringLiteral("frmPosInsUpd"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edTradeMarkName = new QLineEdit(fields);
    edTradeMarkName->setObjectName(QStringLiteral("edTradeMarkName"));
    edTradeMarkName->setMaxLength(TextLimit);
    lblTradeMarkName = new QLabel(PosText(u"Название"), fields);
    lblTradeMarkName->setObjectName(QStringLiteral("lblTradeMarkName"));
    cbLegalEntity = new QComboBox(fields);
    cbLegalEntity->setObjectName(QStringLiteral("cbLegalEntity"));
    cbSClass = new QComboBox(fields);
    cbSClass->setObjectName(QStringLiteral("cbSClass"));
    mmPosDesc = new QPlainTextEdit(fields);
    mmPosDesc->setObjectName(QStringLiteral("mmPosDesc"));
    LimitPlainTextLength(mmPosDesc, TextLimit);
    chbActive = new QCheckBox(PosText(u"Активна"), fields);
    chbActive->setObjectName(QStringLiteral("chbActive"));
    edDateCreate = new QLineEdit(fields);
    edDateCreate->setObjectName(QStringLiteral("edDateCreate"));
    edDateCreate->setReadOnly(true);
    lblDateCreate = new QLabel(PosText(u"Дата регистрации"), fields);
    form->addRow(lblTradeMarkName, edTradeMarkName);
    // btnLegalEntity is null until this call sets it, as btnSClass is until the next one, so the
    // connect calls below must stay after the rows.
    form->addRow(PosText(u"Юридическое лицо"), withButton(fields, cbLegalEntity, btnLegalEntity, "btnLegalEntity"));
    form->addRow(PosText(u"Род деятельности"), withButton(fields, cbSClass, btnSClass, "btnSClass"));
    form->addRow(PosText(u"Адрес"), CreateLocationRow(fields));
    form->addRow(PosText(u"Описание"), mmPosDesc);
    form->addRow(lblDateCreate, edDateCreate);
    form->addRow(QString(), chbActive);
    // The cast relies on the base constructor having installed a QVBoxLayout. The lists are
    // inserted with stretch 1, so they take up extra height rather than the fields.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, fields);
    box->insertWidget(1, CreateListsPanel(this), 1);

    ClearOnDelete(cbLegalEntity);
    ClearOnDelete(cbSClass);
    // The tooltip follows the current text, so a name wider than the box can still be read.
    connect(cbSClass, &QComboBox::currentTextChanged, cbSClass, &QWidget::setToolTip);
    connect(btnLegalEntity, &QToolButton::clicked, this, [this] { guarded([this] { btnLegalEntityClick(); }); });
    connect(btnSClass, &QToolButton::clicked, this, [this] { guarded([this] { btnSClassClick(); }); });
}

TfrmPosInsUpd::~TfrmPosInsUpd() = default;

void TfrmPosInsUpd::InitForm()
{
    TPosEditorBase::InitForm();
    // The box matters even when hidden: an addition checks it below, and activeValue then sends 1
    // from it.
    chbActive->setVisible(m_showActive);
    FillLegalEntities();
    FillSClasses();
    if (EditMode() == ModeAdd) {
        chbActive->setChecked(true);
        lblDateCreate->hide();
        edDateCreate->hide();
        return;
    }
    ReadRecord();
    if (EditMode() == ModeView) {
        SetViewMode(QList<QWidget *>{edTradeMarkName, cbLegalEntity, cbSClass, mmPosDesc, chbActive, edDateCreate, edLocation, lbPhones,
                     lbContacts});
        btnSClass->setEnabled(false);
        // The legal entity stays reachable, read-only.
        btnLegalEntity->setEnabled(true);
    }
}

void TfrmPosInsUpd::FormShow()
{
    TPosEditorBase::FormShow();
    edTradeMarkName->setFocus();
}

void TfrmPosInsUpd::FillLegalEntities()
{
    fillList(cbLegalEntity, FormSession(), FormShema(),
             QStringLiteral("SELECT LEGALENTITYID, LEGALENTITYNAME FROM &shema.V_LEGALENTITY ORDER BY LEGALENTITYNAME"));
}

void TfrmPosInsUpd::FillSClasses()
{
    fillList(cbSClass, FormSession(), FormShema(), QStringLiteral("SELECT ID, NAME FROM &shema.V_SCLASS ORDER BY NAME"));
}

// Reads the row the list's data set stands on, so m_record must be set and must not have moved off
// the point. A null id converts to 0 and selects "--".
void TfrmPosInsUpd::ReadRecord()
{
    const auto value = [this](const char *name) { return m_record->value(QLatin1String(name)); };
    m_posId = value("POSID").toInt();
    edTradeMarkName->setText(value("TRADEMARKNAME").toString());
    selectId(cbLegalEntity, value("LEGALENTITYID").toInt());
    selectId(cbSClass, value("STRUCTURALCLASSID").toInt());
    mmPosDesc->setPlainText(value("POSDESC").toString());
    m_storedActive = value("ISACTIVE").toInt();
    chbActive->setChecked(m_storedActive == 1);
    edDateCreate->setText(rtl::dateTimeText(value("DATECREATE").toDateTime()));
    SetLocation(value("LOCATIONID").toInt());
    // The lists are loaded by the point's id, so m_posId has to be read before this.
    Lists()->Load(m_posId);
}

// Gives 0 for the "--" row, and also when no row is current, since an invalid variant converts to
// 0.
int TfrmPosInsUpd::LegalEntityId() const
{
    return cbLegalEntity->currentData().toInt();
}

int TfrmPosInsUpd::SClassId() const
{
    return cbSClass->currentData().toInt();
}

void TfrmPosInsUpd::btnLegalEntityClick()
{
    if (EditMode() == ModeView) {
        TfrmLegalEntity::View(FormSession(), FormShema(), LegalEntityId());
        return;
    }
    const int chosen = TfrmLegalEntity::Pick(this, FormSession(), FormShema(), LegalEntityId(), m_noInnCheck);
    // Read again in case the opened window changed the entities. Refilling drops the selection, so
    // the returned id is selected after it.
    FillLegalEntities();
    selectId(cbLegalEntity, chosen);
}

// The picker also manages the kinds, so the rows are read again even after a cancel. If kind 5 was
// current, was deleted there and the picker was then cancelled, Pick returns 5, no row matches and
// the box moves to "--".
void TfrmPosInsUpd::btnSClassClick()
{
    const int chosen = TfrmSClass::Pick(this, FormShema(), FormSession(), SClassId());
    FillSClasses();
    selectId(cbSClass, chosen);
}

QList<QComboBox *> TfrmPosInsUpd::DropDowns() const
{
    return {cbLegalEntity, cbSClass};
}

// An operator who does not see the active box keeps the point's state as it is: the box
// shows only 1 as checked, so another stored state would otherwise become 0 and take the
// point out of that operator's list.
int TfrmPosInsUpd::activeValue() const
{
    // With the box hidden, a stored 2 goes back as 2; with the box shown, an unchecked box sends
    // 0.
    if (!m_showActive && EditMode() == ModeEdit)
        return m_storedActive;
    return chbActive->isChecked() ? 1 : 0;
}

// The parameters that create and update share; Save adds P_POSID for an update. A field left empty
// is still sent, with an empty variant as its value.
QVariantMap TfrmPosInsUpd::FieldValues() const
{
    return {{QStringLiteral("P_STRUCTURALCLASSID"), nullIfZero(SClassId())},
            {QStringLiteral("P_TRADEMARKNAME"), nullIfEmpty(edTradeMarkName->text())},
            {QStringLiteral("P_LEGALENTITYID"), nullIfZero(LegalEntityId())},
            {QStringLiteral("P_POSDESC"), nullIfEmpty(mmPosDesc->toPlainText())},
            {QStringLiteral("P_ISACTIVE"), activeValue()},
            {QStringLiteral("P_LOCATIONID"), nullIfZero(LocationId())}};
}

// Both checks come before the first procedure call, so a false result leaves the point unwritten.
bool TfrmPosInsUpd::Save()
{
    if (edTradeMarkName->text().isEmpty()) {
        ShowNotAllowed(this,
                       PosText(u"Необходимо заполнить поле \"%s\"").replace(QStringLiteral("%s"), lblTradeMarkName->text()),
                       QStringLiteral("Ошибка"));
        return false;
    }
    if (!CheckAddress())
        return false;
    QVariantMap values = FieldValues();
    // A second Save in add mode finds m_posId set and updates the point the first one created
    // instead of creating another. SaveUndone sets the id back to 0, so that the next Save creates
    // again.
    if (EditMode() == ModeAdd && m_posId == 0) {
        m_posId = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_POS.CREATE_POS"), values).toInt();
    } else {
        values.insert(QStringLiteral("P_POSID"), m_posId);
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_POS.UPDATE_POS"), values);
    }
    // Comes after the create call, because an addition has no id to store the lists under before
    // it.
    Lists()->Save(m_posId);
    return true;
}

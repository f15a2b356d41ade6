/*
 * Edits one legal entity, filling its boxes from the list's current row and writing them back
 * through stored procedures. InitForm loads the record in edit and view mode and leaves the boxes
 * empty for an addition. Save checks the input, creates or updates the entity and then stores its
 * phones and contacts, with m_id carrying the key from one step to the next. The address row and
 * the two lists are provided by TPosEditorBase.
 */
#include "ufrmLegalEntityInsUpd.h"

#include "uPhoneContactLists.h"
#include "uPosControls.h"

#include "REdit.h"
#include "uKivDataModule.h"

#include "dataset.h"
#include "session.h"
#include "storedproc.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int NameLength = 150;
constexpr int InnLength = 12;
constexpr int DescriptionLength = 255;

} // namespace

TfrmLegalEntityInsUpd::TfrmLegalEntityInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode,
                                             db::DataSet *Record, bool NoInnCheck)
    : TPosEditorBase(AOwner, Schema, Session, Mode, LegalEntityListOwner), m_record(Record), m_noInnCheck(NoInnCheck)
{
    setObjectName(QStringLiteral("frmLegalEntityInsUpd"));
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edName = new QLineEdit(fields);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(NameLength);
    edInn = new TZavEdit(fields);
    edInn->setObjectName(QStringLiteral("edInn"));
    // Digits only, as typed: the box keeps the mode's key filter but not its formatting on
    // leaving, which would make an empty number "0" and drop leading zeros.
    edInn->SetEditMode(teNumber);
    // Has to stay after SetEditMode, so that no leaving handler set by the mode remains.
    edInn->OnExit = nullptr;
    edInn->setMaxLength(InnLength);
    mmDesc = new QPlainTextEdit(fields);
    mmDesc->setObjectName(QStringLiteral("mmDesc"));
    LimitPlainTextLength(mmDesc, DescriptionLength);
    form->addRow(PosText(u"Наименование"), edName);
    form->addRow(PosText(u"ИНН"), edInn);
    form->addRow(PosText(u"Адрес"), CreateLocationRow(fields));
    form->addRow(PosText(u"Описание"), mmDesc);
    // The cast relies on the base form having a vertical box layout. Both parts go in above what
    // the base put there, and the lists take the spare height.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, fields);
    box->insertWidget(1, CreateListsPanel(this), 1);
}

TfrmLegalEntityInsUpd::~TfrmLegalEntityInsUpd() = default;

void TfrmLegalEntityInsUpd::InitForm()
{
    TPosEditorBase::InitForm();
    // For an addition m_id stays 0, which is how Save recognises an entity that has not been
    // created yet.
    if (EditMode() == ModeAdd)
        return;
    ReadRecord();
    if (EditMode() == ModeView)
        SetViewMode(QList<QWidget *>{edName, edInn, mmDesc, edLocation, lbPhones, lbContacts});
}

void TfrmLegalEntityInsUpd::ReadRecord()
{
    // m_record is the list's live query and not a copy, so the values are those of the row it
    // stands on now.
    const auto value = [this](const char *name) { return m_record->value(QLatin1String(name)); };
    m_id = value("LEGALENTITYID").toInt();
    edName->setText(value("LEGALENTITYNAME").toString());
    edInn->setText(value("INN").toString());
    mmDesc->setPlainText(value("LEGALENTITYDESC").toString());
    // A null LOCATIONID becomes 0, the value for no address; Save turns 0 back into null.
    SetLocation(value("LOCATIONID").toInt());
    Lists()->Load(m_id);
}

bool TfrmLegalEntityInsUpd::InnAccepted()
{
    // The INN is optional: an empty one is accepted without asking the database, and the same
    // holds for any INN when the operator may skip the check.
    if (edInn->text().isEmpty() || m_noInnCheck)
        return true;
    const QVariant valid = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_PROPS.F_CHECKINN"),
                                                QVariantMap{{QStringLiteral("AINN"), edInn->text()}});
    if (valid.toBool())
        return true;
    ShowNotAllowed(this, QStringLiteral("ИНН задан не корректно!"), QStringLiteral("Ошибка"));
    return false;
}

bool TfrmLegalEntityInsUpd::Save()
{
    // Both checks come before the first write. The INN is not looked at until the address has
    // passed, so the operator deals with one problem at a time.
    if (!CheckAddress() || !InnAccepted())
        return false;
    QVariantMap values{{QStringLiteral("P_LEGALENTITYNAME"), edName->text()},
                       {QStringLiteral("P_LEGALENTITYDESC"), mmDesc->toPlainText()},
                       {QStringLiteral("P_INN"), edInn->text()},
                       {QStringLiteral("P_LOCATIONID"), LocationId() == 0 ? QVariant() : QVariant(LocationId())}};
    // The mode alone does not decide. If the first Save creates entity 57, a further Save in the
    // same dialog finds m_id at 57 and updates it instead of creating a second one. SaveUndone
    // sets m_id back to 0, after which the next Save creates again.
    if (EditMode() == ModeAdd && m_id == 0) {
        m_id = db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_LEGALENTITY.CREATE_LEGALENTITY"),
                                    values)
                   .toInt();
    } else {
        values.insert(QStringLiteral("P_LEGALENTITYID"), m_id);
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_LEGALENTITY.UPDATE_LEGALENTITY"), values);
    }
    // Comes last because the phones and contacts are stored under the entity's id, which a new
    // entity has only after the create call.
    Lists()->Save(m_id);
    return true;
}

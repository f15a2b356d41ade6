/*
 * Keeps the phones and contact persons of one owner in memory while its editor is open, and ties
 * them to two list widgets with add, change and remove commands. Load fills m_phones and
 * m_contacts from the database, the commands change those copies and redraw the widgets through
 * showRows, and Save writes the whole set back, so nothing edited here reaches the tables before
 * Save. The same code serves points of sale and legal entities: a TListOwner supplies the names of
 * the key, views and routines. Commands run through the guard passed to the constructor, whether
 * they come from the keyboard, a double click or the action itself.
 */
#include "uPhoneContactLists.h"

#include "ufrmContactFaceInsUpd.h"
#include "ufrmPhoneInsUpd.h"

#include "uBaseForm.h"
#include "uKivDataModule.h"

#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QListWidget>

// The strings are matched to fields by position, so their order must not change. They carry no
// schema, which Load and routine() add when they use them.
const TListOwner PosListOwner{"P_POSID",
                              "POSID",
                              "V_POSPHONE",
                              "V_POSCONTACTFACE",
                              "PCK_PHONE.DELETE_ALL_POSPHONE",
                              "PCK_PHONE.CREATE_POSPHONE",
                              "PCK_CONTACTFACE.DELETE_ALL_POSCONTACTFACE",
                              "PCK_CONTACTFACE.CREATE_POSCONTACTFACE"};

// The routine that deletes contacts shortens the owner's name to LEGENT where the others spell it
// out, so these names cannot be derived from one another and have to be written in full.
const TListOwner LegalEntityListOwner{"P_LEGALENTITYID",
                                      "LEGALENTITYID",
                                      "V_LEGALENTITYPHONE",
                                      "V_LEGALENTITYCONTACTFACE",
                                      "PCK_PHONE.DELETE_ALL_LEGALENTITYPHONE",
                                      "PCK_PHONE.CREATE_LEGALENTITYPHONE",
                                      "PCK_CONTACTFACE.DELETE_ALL_LEGENTCONTACTFACE",
                                      "PCK_CONTACTFACE.CREATE_LEGALENTITYCONTACTFACE"};

namespace {

constexpr int VarString = 256;

} // namespace

// The actions are created first because UpdateActions and the handlers connected below use them.
// The object is a child of the form and is destroyed with it.
TPhoneContactLists::TPhoneContactLists(TBaseForm *Form, Guard RunGuarded, const TListOwner &Owner, QListWidget *Phones,
                                       QListWidget *Contacts)
    : QObject(Form), m_form(Form), m_guard(std::move(RunGuarded)), m_owner(Owner), m_phoneList(Phones),
      m_contactList(Contacts)
{
    actPhoneIns = addCommand(Phones, "actPhoneIns", &TPhoneContactLists::PhoneAdd);
    actPhoneUpd = addCommand(Phones, "actPhoneUpd", &TPhoneContactLists::PhoneChange);
    actPhoneDel = addCommand(Phones, "actPhoneDel", &TPhoneContactLists::PhoneRemove);
    actContactIns = addCommand(Contacts, "actContactIns", &TPhoneContactLists::ContactAdd);
    actContactUpd = addCommand(Contacts, "actContactUpd", &TPhoneContactLists::ContactChange);
    actContactDel = addCommand(Contacts, "actContactDel", &TPhoneContactLists::ContactRemove);
    // Goes through the action and not straight to the method, so a double click also passes the
    // guard and does nothing while the action is disabled.
    connect(Phones, &QListWidget::itemDoubleClicked, this, [this] { actPhoneUpd->trigger(); });
    connect(Contacts, &QListWidget::itemDoubleClicked, this, [this] { actContactUpd->trigger(); });
    for (QListWidget *list : {Phones, Contacts}) {
        connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
        list->installEventFilter(this);
    }
    UpdateActions();
}

// The action belongs to the list widget, and its handler keeps the pointer to the method, so one
// connection pattern covers all six commands.
QAction *TPhoneContactLists::addCommand(QListWidget *List, const char *Name, void (TPhoneContactLists::*Run)())
{
    auto *action = new QAction(List);
    action->setObjectName(QLatin1String(Name));
    List->addAction(action);
    connect(action, &QAction::triggered, this, [this, Run] { m_guard([this, Run] { (this->*Run)(); }); });
    return action;
}

// Maps Insert, Delete and F4 on either list to that list's own commands. Other keys and other
// events go on to the default handling.
bool TPhoneContactLists::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress || (Watched != m_phoneList && Watched != m_contactList))
        return QObject::eventFilter(Watched, Event);
    const bool phones = Watched == m_phoneList;
    QAction *command = nullptr;
    switch (static_cast<QKeyEvent *>(Event)->key()) {
    case Qt::Key_Insert:
        command = phones ? actPhoneIns : actContactIns;
        break;
    case Qt::Key_Delete:
        command = phones ? actPhoneDel : actContactDel;
        break;
    case Qt::Key_F4:
        command = phones ? actPhoneUpd : actContactUpd;
        break;
    default:
        return QObject::eventFilter(Watched, Event);
    }
    // The key counts as handled even when the command is hidden or disabled, so in a view-only
    // form it does not travel on to the list or the form.
    if (command->isVisible() && command->isEnabled())
        command->trigger();
    return true;
}

QString TPhoneContactLists::routine(const char *Name) const
{
    return m_form->FormShema() + QLatin1Char('.') + QLatin1String(Name);
}

// Replaces whatever the two lists hold, including edits not yet saved. The phones of a point of
// sale, for example, are read with SELECT PHONENUM FROM &shema.V_POSPHONE WHERE POSID = :OWNER
// ORDER BY PHONEORDER.
void TPhoneContactLists::Load(int OwnerId)
{
    // Rows come back in the order they were written.
    const auto open = [this, OwnerId](db::Query &q, const char *view, const char *columns, const char *order) {
        // View and column names cannot be bound as parameters, so they are put into the text from
        // the constants above, while the owner's id is bound.
        q.setSql(QStringLiteral("SELECT %1 FROM &shema.%2 WHERE %3 = :OWNER ORDER BY %4")
                     .arg(QLatin1String(columns), QLatin1String(view), QLatin1String(m_owner.keyColumn),
                          QLatin1String(order)));
        q.setMacro(QStringLiteral("shema"), m_form->FormShema());
        q.setParamValue(QStringLiteral("OWNER"), OwnerId);
        q.open();
    };
    db::Query phones(m_form->FormSession());
    open(phones, m_owner.phoneView, "PHONENUM", "PHONEORDER");
    m_phones.clear();
    for (phones.first(); !phones.isEof(); phones.next())
        m_phones << phones.field(0)->value().toString();
    db::Query contacts(m_form->FormSession());
    // The fields are read by index below, so the order of these columns must stay in step with
    // field(0) to field(5).
    open(contacts, m_owner.contactView, "STAFFPOSITIONID, LASTNAME, FIRSTNAME, PARENTNAME, ISMALE, FIO_STAFFPOSITION",
         "CONTACTORDER");
    m_contacts.clear();
    for (contacts.first(); !contacts.isEof(); contacts.next()) {
        TContactRow row;
        // A null job title turns into 0 here, the value for none, and Save turns 0 back into null.
        row.StaffPositionId = contacts.field(0)->value().toInt();
        row.LastName = contacts.field(1)->value().toString();
        row.FirstName = contacts.field(2)->value().toString();
        row.ParentName = contacts.field(3)->value().toString();
        row.IsMale = contacts.field(4)->value().toInt();
        row.Display = contacts.field(5)->value().toString();
        m_contacts << row;
    }
    showRows();
}

// Rewrites both sets: all phones of the owner are deleted and created again in list order, then
// the contacts likewise. Three phones thus take one delete call and three create calls. The
// owner's id must already be known, so a new owner has to be stored first.
void TPhoneContactLists::Save(int OwnerId)
{
    db::Session &session = *m_form->FormSession();
    const QString key = QLatin1String(m_owner.keyParam);
    db::StoredProc::call(session, routine(m_owner.deletePhones), QVariantMap{{key, OwnerId}});
    for (const QString &phone : std::as_const(m_phones))
        db::StoredProc::call(session, routine(m_owner.createPhone),
                             QVariantMap{{key, OwnerId}, {QStringLiteral("P_PHONENUM"), phone}});
    db::StoredProc::call(session, routine(m_owner.deleteContacts), QVariantMap{{key, OwnerId}});
    for (const TContactRow &row : std::as_const(m_contacts))
        db::StoredProc::call(session, routine(m_owner.createContact),
                             QVariantMap{{key, OwnerId},
                                         {QStringLiteral("P_STAFFPOSITIONID"),
                                          row.StaffPositionId == 0 ? QVariant() : QVariant(row.StaffPositionId)},
                                         {QStringLiteral("P_FIRSTNAME"), row.FirstName},
                                         {QStringLiteral("P_PARENTNAME"), row.ParentName},
                                         {QStringLiteral("P_LASTNAME"), row.LastName},
                                         {QStringLiteral("P_ISMALE"), row.IsMale}});
}

// Hides and disables all six commands. UpdateActions also returns early once the insert command is
// hidden, so a Load after this call does not enable them again.
void TPhoneContactLists::SetViewOnly()
{
    for (QAction *action : {actPhoneIns, actPhoneUpd, actPhoneDel, actContactIns, actContactUpd, actContactDel}) {
        action->setVisible(false);
        action->setEnabled(false);
    }
    disconnect(m_phoneList, &QListWidget::itemSelectionChanged, this, nullptr);
    disconnect(m_contactList, &QListWidget::itemSelectionChanged, this, nullptr);
}

// Builds the line for a row that was just edited; rows from Load bring theirs from the view. The
// job title is looked up only when there is one, and it follows the name in brackets.
QString TPhoneContactLists::DisplayLine(const TContactRow &Row) const
{
    QString line = Row.LastName + QLatin1Char(' ') + Row.FirstName + QLatin1Char(' ') + Row.ParentName;
    if (Row.StaffPositionId != 0)
        line += GetValueBySQL(m_form->FormSession(),
                              QStringLiteral("SELECT CASE WHEN NAME IS NULL THEN '' ELSE '(' || NAME || ')' END "
                                             "FROM &shema.V_JOBTITLE WHERE ID = :p_id"),
                              {Row.StaffPositionId}, {m_form->FormShema()}, VarString)
                    .toString();
    return line;
}

// Clearing the widgets loses the current row, so callers that want to keep it set it again
// afterwards. The commands are refreshed last, when the widgets and the data agree.
void TPhoneContactLists::showRows()
{
    m_phoneList->clear();
    m_phoneList->addItems(m_phones);
    m_contactList->clear();
    for (const TContactRow &row : std::as_const(m_contacts))
        m_contactList->addItem(row.Display);
    UpdateActions();
}

void TPhoneContactLists::UpdateActions()
{
    if (!actPhoneIns->isVisible())
        return;
    // Change needs just a non-empty list, because its methods return by themselves when no row is
    // current; remove also needs a current row before it is enabled.
    actPhoneUpd->setEnabled(!m_phones.isEmpty());
    actPhoneDel->setEnabled(!m_phones.isEmpty() && m_phoneList->currentItem());
    actContactUpd->setEnabled(!m_contacts.isEmpty());
    actContactDel->setEnabled(!m_contacts.isEmpty() && m_contactList->currentItem());
}

QString TPhoneContactLists::selectedLine(QListWidget *List) const
{
    return List->currentItem() ? List->currentItem()->text() : QString();
}

// Finds the row through the text on display, so Display must be the same string in m_contacts and
// in the widget. Returns -1 when no row is current or none matches, and the callers then do
// nothing.
int TPhoneContactLists::contactIndexOfSelected() const
{
    if (!m_contactList->currentItem())
        return -1;
    const QString line = selectedLine(m_contactList);
    for (int i = 0; i < m_contacts.size(); ++i) {
        if (m_contacts.at(i).Display == line)
            return i;
    }
    return -1;
}

// A number already in the list is dropped without a message, so adding cannot create a duplicate,
// and the search by text in the change and remove commands stays unambiguous for numbers entered
// here.
void TPhoneContactLists::PhoneAdd()
{
    QString number;
    if (TfrmPhoneInsUpd::Edit(m_form, m_form->FormShema(), m_form->FormSession(), number) && !m_phones.contains(number)) {
        m_phones << number;
        showRows();
    }
}

void TPhoneContactLists::PhoneChange()
{
    if (!m_phoneList->currentItem())
        return;
    const int index = m_phones.indexOf(selectedLine(m_phoneList));
    if (index < 0)
        return;
    // The editor works on a copy, so cancelling leaves the list as it was. Accepting the number
    // unchanged also ends here without a redraw, since the list already contains it.
    QString number = m_phones.at(index);
    if (TfrmPhoneInsUpd::Edit(m_form, m_form->FormShema(), m_form->FormSession(), number) && !m_phones.contains(number)) {
        m_phones[index] = number;
        showRows();
        m_phoneList->setCurrentRow(index);
    }
}

// Takes the number out of memory without asking; the database row goes at the next Save.
void TPhoneContactLists::PhoneRemove()
{
    if (!m_phoneList->currentItem())
        return;
    const int index = m_phones.indexOf(selectedLine(m_phoneList));
    if (index < 0)
        return;
    m_phones.removeAt(index);
    showRows();
}

void TPhoneContactLists::ContactAdd()
{
    TContactRow row;
    if (!TfrmContactFaceInsUpd::Edit(m_form, m_form->FormShema(), m_form->FormSession(), row))
        return;
    // The display line has to be set before the row is added, because showRows puts it in the
    // widget and contactIndexOfSelected later searches for it.
    row.Display = DisplayLine(row);
    m_contacts << row;
    showRows();
}

void TPhoneContactLists::ContactChange()
{
    const int index = contactIndexOfSelected();
    if (index < 0)
        return;
    TContactRow row = m_contacts.at(index);
    if (!TfrmContactFaceInsUpd::Edit(m_form, m_form->FormShema(), m_form->FormSession(), row))
        return;
    // The name or job title may have changed, so the line is built anew before the copy replaces
    // the stored row.
    row.Display = DisplayLine(row);
    m_contacts[index] = row;
    showRows();
    // The redraw dropped the current row; the index is still right because the row was replaced in
    // place.
    m_contactList->setCurrentRow(index);
}

void TPhoneContactLists::ContactRemove()
{
    const int index = contactIndexOfSelected();
    if (index < 0)
        return;
    m_contacts.removeAt(index);
    showRows();
}

#pragma once

// The phone list and the contact-person list of the point-of-sale and legal-entity
// editors: the rows they keep until the save, the list boxes that show them, the Add,
// Change and Remove commands with their keys (Insert, F4, Delete, a double click for
// Change), the load from the owner's views and the save through the owner's routines,
// which replace every phone and contact person of the owner.

#include "uContactRow.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>

class QAction;
class QListWidget;
class TBaseForm;

// The database names of one kind of owner.
struct TListOwner
{
    const char *keyParam;     // the routines' owner parameter
    const char *keyColumn;    // the views' owner column
    const char *phoneView;
    const char *contactView;
    const char *deletePhones; // PACKAGE.ROUTINE
    const char *createPhone;
    const char *deleteContacts;
    const char *createContact;
};

extern const TListOwner PosListOwner;
extern const TListOwner LegalEntityListOwner;

class TPhoneContactLists : public QObject
{
    Q_OBJECT
public:
    // Runs a command under the editor's exception display.
    using Guard = std::function<void(const std::function<void()> &)>;

    // Form: the editor, whose schema and session the lists use. The list boxes are the form's.
    TPhoneContactLists(TBaseForm *Form, Guard RunGuarded, const TListOwner &Owner, QListWidget *Phones,
                       QListWidget *Contacts);

    QStringList PhoneRows() const { return m_phones; }
    QList<TContactRow> ContactRows() const { return m_contacts; }

    // Reads the owner's phones and contact persons.
    void Load(int OwnerId);
    // Writes them anew for the owner.
    void Save(int OwnerId);
    // View mode: the commands are hidden and the keys do nothing.
    void SetViewOnly();

    void PhoneAdd();
    void PhoneChange();
    void PhoneRemove();
    void ContactAdd();
    void ContactChange();
    void ContactRemove();

    // The contact's display line: names separated by blanks, the job title's name in
    // brackets after it when there is one.
    QString DisplayLine(const TContactRow &Row) const;

    QAction *actPhoneIns = nullptr;
    QAction *actPhoneUpd = nullptr;
    QAction *actPhoneDel = nullptr;
    QAction *actContactIns = nullptr;
    QAction *actContactUpd = nullptr;
    QAction *actContactDel = nullptr;

protected:
    // Insert, Delete and F4 in a list box run its commands, while they are enabled.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QAction *addCommand(QListWidget *List, const char *Name, void (TPhoneContactLists::*Run)());
    void showRows();
    void UpdateActions();
    QString selectedLine(QListWidget *List) const;
    int contactIndexOfSelected() const;
    QString routine(const char *Name) const;

    TBaseForm *m_form;
    Guard m_guard;
    const TListOwner &m_owner;
    QListWidget *m_phoneList;
    QListWidget *m_contactList;
    QStringList m_phones;
    QList<TContactRow> m_contacts;
};

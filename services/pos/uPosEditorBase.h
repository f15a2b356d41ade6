#pragma once

// What the point-of-sale and legal-entity editors share: the mode, the address field
// with its picker button (Delete in the field clears it), the phone and contact lists,
// OK and Cancel that first close an open drop-down list, and the view mode in which
// every control is read-only and one close button remains.

#include "uKivDlgBaseForm.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class TPhoneContactLists;
struct TListOwner;

class TPosEditorBase : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 0, ModeEdit = 1, ModeView = 2 };

    TPosEditorBase(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode, const TListOwner &Owner);
    ~TPosEditorBase() override;

    int EditMode() const { return m_mode; }
    int LocationId() const { return m_locationId; }
    // Takes the address Id (0 for none) and shows its text, also as the field's hint.
    void SetLocation(int Id);
    TPhoneContactLists *Lists() const { return m_lists; }

    QLineEdit *edLocation = nullptr;
    QToolButton *btnLocation = nullptr;
    QListWidget *lbPhones = nullptr;
    QListWidget *lbContacts = nullptr;

    // With a drop-down list open: closes it, taking the choice. Otherwise checks and saves;
    // the dialog closes only when saved.
    void OkBtnClick();
    // With a drop-down list open: closes it, keeping the old choice. Otherwise closes.
    void CancelBtnClick();
    void btnLocationClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The address row and the lists, for the derived form's layout.
    QWidget *CreateLocationRow(QWidget *Parent);
    QWidget *CreateListsPanel(QWidget *Parent);
    // Delete in the drop-down list sets it to its "--" row.
    void ClearOnDelete(QComboBox *List);
    // View mode: Controls become read-only; the actions, OK and the list keys go.
    void SetViewMode(const QList<QWidget *> &Controls);
    // False with the refusal "Необходимо указать адрес !" when no address is chosen.
    bool CheckAddress();
    virtual QList<QComboBox *> DropDowns() const = 0;
    // The checks and the save of the mode; false keeps the dialog open.
    virtual bool Save() = 0;
    // After a failed save was undone: a record the save created is gone again.
    virtual void SaveUndone() {}
    // True for an editor whose save is committed at once: a point of sale. A legal
    // entity is saved inside a point's editor and stays with the host's transaction.
    virtual bool CommitsSave() const { return false; }

private:
    QComboBox *openDropDown() const;
    bool SaveWhole();

    int m_mode;
    int m_locationId = 0;
    TPhoneContactLists *m_lists = nullptr;
    const TListOwner &m_owner;
    QList<QComboBox *> m_clearOnDelete;
};

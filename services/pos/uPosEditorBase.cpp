#include "uPosEditorBase.h"

#include "uEditorSavepoint.h"

#include "uPhoneContactLists.h"
#include "uPosControls.h"

#include "ZavGeoPlace.h"
#include "uKivDataModule.h"

#include "session.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The close button keeps this far from the right edge of the button panel.
constexpr int CloseButtonMargin = 5;

QListWidget *listBox(QWidget *parent, const char *name, const char16_t *title, QHBoxLayout *row, int stretch)
{
    auto *group = new QGroupBox(PosText(title), parent);
    auto *box = new QVBoxLayout(group);
    auto *list = new QListWidget(group);
    list->setObjectName(QLatin1String(name));
    box->addWidget(list);
    row->addWidget(group, stretch);
    return list;
}

} // namespace

TPosEditorBase::TPosEditorBase(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode,
                               const TListOwner &Owner)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_mode(Mode), m_owner(Owner)
{
    // The opener sets the caption of the mode.
    KeepFormCaption();
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    disconnect(CancelBtn, nullptr, this, nullptr);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

TPosEditorBase::~TPosEditorBase() = default;

QWidget *TPosEditorBase::CreateLocationRow(QWidget *Parent)
{
    auto *row = new QWidget(Parent);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    edLocation = new QLineEdit(row);
    edLocation->setObjectName(QStringLiteral("edLocation"));
    edLocation->setReadOnly(true);
    edLocation->installEventFilter(this);
    btnLocation = new QToolButton(row);
    btnLocation->setObjectName(QStringLiteral("btnLocation"));
    btnLocation->setText(QStringLiteral("..."));
    box->addWidget(edLocation, 1);
    box->addWidget(btnLocation);
    connect(btnLocation, &QToolButton::clicked, this, [this] { guarded([this] { btnLocationClick(); }); });
    return row;
}

QWidget *TPosEditorBase::CreateListsPanel(QWidget *Parent)
{
    auto *panel = new QWidget(Parent);
    // The lists stand in the margins of the fields above them; a contact's line (names and
    // job title) takes twice a phone number's room.
    auto *row = new QHBoxLayout(panel);
    lbPhones = listBox(panel, "lbPhones", u"Телефоны", row, 1);
    lbContacts = listBox(panel, "lbContacts", u"Контактные лица", row, 2);
    m_lists = new TPhoneContactLists(
        this, [this](const std::function<void()> &run) { guarded(run); }, m_owner, lbPhones, lbContacts);
    return panel;
}

void TPosEditorBase::ClearOnDelete(QComboBox *List)
{
    m_clearOnDelete << List;
    List->installEventFilter(this);
}

bool TPosEditorBase::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(Event)->key() != Qt::Key_Delete
        || m_mode == ModeView)
        return TKivDlgBaseForm::eventFilter(Watched, Event);
    if (Watched == edLocation) {
        SetLocation(0);
        return true;
    }
    for (QComboBox *list : std::as_const(m_clearOnDelete)) {
        if (Watched == list) {
            list->setCurrentIndex(list->findData(0));
            return true;
        }
    }
    return TKivDlgBaseForm::eventFilter(Watched, Event);
}

void TPosEditorBase::SetLocation(int Id)
{
    m_locationId = Id;
    const QString text = LocationText(FormSession(), FormShema(), Id);
    edLocation->setText(text);
    edLocation->setToolTip(text);
}

void TPosEditorBase::btnLocationClick()
{
    int id = m_locationId;
    if (GetLocation(FormSession(), FormShema(), id))
        SetLocation(id);
}

bool TPosEditorBase::CheckAddress()
{
    if (m_locationId != 0 && !edLocation->text().isEmpty())
        return true;
    ShowNotAllowed(this, QStringLiteral("Необходимо указать адрес !"), QStringLiteral("Ошибка"));
    return false;
}

void TPosEditorBase::SetViewMode(const QList<QWidget *> &Controls)
{
    ViewOnly = true;
    for (QAction *action : actions())
        action->setVisible(false);
    m_lists->SetViewOnly();
    for (QWidget *control : Controls)
        SetReadOnlyStyle(control);
    btnLocation->setEnabled(false);
}

void TPosEditorBase::FormShow()
{
    TKivDlgBaseForm::FormShow();
    if (ViewOnly)
        CancelBtn->move(Panel1->width() - CancelBtn->width() - CloseButtonMargin, CancelBtn->y());
}

QComboBox *TPosEditorBase::openDropDown() const
{
    for (QComboBox *list : DropDowns()) {
        if (list->view()->isVisible())
            return list;
    }
    return nullptr;
}

void TPosEditorBase::OkBtnClick()
{
    if (m_mode == ModeView)
        return;
    if (QComboBox *list = openDropDown()) {
        const int row = list->view()->currentIndex().row();
        list->hidePopup();
        if (row >= 0)
            list->setCurrentIndex(row);
        return;
    }
    if (!SaveWhole())
        return;
    if (CommitsSave()) {
        // Every open service shares the host's one transaction, and some roll it back
        // whole (an import undone, a body editor cancelled): the saved point is committed
        // at once, so that no other window's undo takes it away.
        FormSession()->commit();
    }
    accept();
}

// The editor writes only when it saves. A save that fails half-way is undone at once, so
// the editor never leaves a half-saved record behind and its Cancel has nothing to undo:
// what the operator confirmed meanwhile in the lists opened from it (a legal entity or
// business kind added, a deletion) stays.
bool TPosEditorBase::SaveWhole()
{
    TEditorSavepoint savePoint;
    savePoint.Take(FormSession());
    bool saved = false;
    try {
        saved = Save();
    } catch (...) {
        savePoint.Rollback();
        SaveUndone();
        throw;
    }
    if (!saved) {
        savePoint.Rollback();
        SaveUndone();
        return false;
    }
    savePoint.Release();
    return true;
}

void TPosEditorBase::CancelBtnClick()
{
    if (QComboBox *list = openDropDown()) {
        list->hidePopup();
        return;
    }
    reject();
}

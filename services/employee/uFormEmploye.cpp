/*
 * Shows the staff list and keeps the header, the detail page and the actions in step with its
 * current record. Opening, scrolling and refreshing the query, changing the activity choice,
 * showing the form and saving a member all lead to RecordChanged, which first translates names
 * inside the list's local record and then copies that record to the read-only fields. Adding and
 * changing are left to TFormEmployeEdit, which writes to the database itself and hands back an ID;
 * AfterSave then brings the list to that member. The rights FAdd and FEdit arrive through
 * callbacks and take effect at the next UpdateActions.
 */
#include "uFormEmploye.h"

#include "uFormEmployeEdit.h"

#include "uDirectoryForms.h"
#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uAppLanguage.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "field.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

// The list's own copy of a record may change; nothing is ever written back.
class TLocalCopyQuery : public TOraQuery
{
public:
    using TOraQuery::TOraQuery;

protected:
    // TranslateNames goes through edit() and post() like a real change; this empty body is what
    // keeps the post from reaching the database.
    void applyChange(Change, const QVariantMap &, const QVariantMap &) override {}
    QVariantMap refreshRecord(const QVariantMap &) override { return {}; }
};

const QStringList s_translatedNames{QStringLiteral("FIO"), QStringLiteral("LNAME"), QStringLiteral("NAME"),
                                    QStringLiteral("SNAME")};

} // namespace

TFormEmploye::TFormEmploye(const QString &AccessMode, const char16_t *IconName, const char16_t *ServiceGUID,
                           TICallback *Callback)
    : TKivMainBaseForm(AccessMode, IconName, ServiceGUID, Callback)
{
    setObjectName(QStringLiteral("FormEmploye"));
    qEmploye = new TLocalCopyQuery(this, QStringLiteral("qEmploye"));
    SetListQuery(qEmploye, "V_EMPLOYE");
    // TranslateNames calls edit() on this query, so it cannot stay read-only although the operator
    // edits nothing in the list.
    qEmploye->setReadOnly(false);
    m_source = std::make_unique<db::DataSource>(qEmploye);

    barEmploye = new QToolBar(this);
    barEmploye->setObjectName(QStringLiteral("barEmploye"));
    barEmploye->setWindowTitle(QStringLiteral("Personal"));
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    lblHeader->setAutoFillBackground(true);
    lblHeader->setStyleSheet(QStringLiteral("background-color: rgb(204, 255, 204);"));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    grdEmploye = new TPlusDBGrid(left);
    grdEmploye->setObjectName(QStringLiteral("grdEmploye"));
    grdEmploye->Mark()->setPrimaryField(QStringLiteral("ID"));
    grdEmploye->setDataSource(m_source.get());
    grdEmploye->addColumn(QStringLiteral("FIO"))->setCaption(tr_(u"Ф.И.О."));
    grdEmploye->addColumn(QStringLiteral("JOBTITLE"))->setCaption(tr_(u"Должность"));
    SetStaffRowColouring(grdEmploye);
    // The choice passed to the callback is ignored; ActivityChanged reads the checked button
    // again, as FormShow does, so both apply the same state.
    rgActivity = CreateStaffActivityChoice(left, {tr_(u"Работающие"), tr_(u"Уволенные"), tr_(u"Все")},
                                           [this](TStaffActivity) { guarded([this] { ActivityChanged(); }); });
    leftBox->addWidget(grdEmploye, 1);
    leftBox->addWidget(rgActivity);
    splitter->addWidget(createDetailPage());
    splitter->setStretchFactor(0, 1);

    // The cast relies on the base form having a vertical layout. Inserting at 0, 1 and 2 puts the
    // bar, the header and the list above whatever the base form placed there.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(0, barEmploye);
    box->insertWidget(1, lblHeader);
    box->insertWidget(2, splitter, 1);

    // The actions must exist before the query can open: its events run RecordChanged, and
    // UpdateActions uses both action pointers without a check.
    createActions();
    // Errors of the list's events are shown here, not left to the data set moving.
    const auto changed = [this](db::DataSet &) { guarded([this] { RecordChanged(); }); };
    qEmploye->setAfterOpen(changed);
    qEmploye->setAfterScroll(changed);
    qEmploye->setAfterRefresh(changed);
    connect(grdEmploye, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { GridDoubleClick(); }); });
}

TFormEmploye::~TFormEmploye()
{
    // The grid links to the data source, which dies before the form's children.
    delete grdEmploye;
}

QWidget *TFormEmploye::createDetailPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    const auto field = [&](const char *name, const QString &label) {
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        form->addRow(label, edit);
        return edit;
    };
    edID = field("edID", QStringLiteral("ID"));
    edLName = field("edLName", tr_(u"Фамилия"));
    edEName = field("edEName", tr_(u"Имя"));
    edSName = field("edSName", tr_(u"Отчество"));
    edJobTitle = field("edJobTitle", tr_(u"Должность"));
    chkInWork = new QCheckBox(tr_(u"Работает"), page);
    chkInWork->setObjectName(QStringLiteral("chkInWork"));
    // A check box has no read-only mode as a line edit has, so it is disabled to keep the operator
    // from changing it.
    chkInWork->setEnabled(false);
    form->addRow(QString(), chkInWork);
    return page;
}

void TFormEmploye::createActions()
{
    // Binds a member function to a new action. The call runs inside guarded, so an exception from
    // the dialog or the database does not escape into Qt's signal handling.
    const auto make = [this](const char *name, const QString &text, Qt::Key key, void (TFormEmploye::*run)()) {
        return AddFormAction(this, name, text, key, [this, run] { guarded([this, run] { (this->*run)(); }); });
    };
    ActionAddEmploye = make("ActionAddEmploye", tr_(u"Добавить"), Qt::Key_Insert, &TFormEmploye::ActionAddEmployeExecute);
    ActionEditEmploye = make("ActionEditEmploye", tr_(u"Изменить"), Qt::Key_F4, &TFormEmploye::ActionEditEmployeExecute);
    SetServiceCommandImages({{ActionAddEmploye, TServiceCommand::Add}, {ActionEditEmploye, TServiceCommand::Edit}});
    ShowBarPictures(barEmploye);
    barEmploye->addActions({ActionAddEmploye, ActionEditEmploye});
}

void TFormEmploye::InitAccessList()
{
    // Position decides which right each callback receives: the first sets FAdd, the second FEdit.
    // Swapping the two calls would swap the rights.
    FuncAccessList()->Add([this](bool on) { FAdd = on; });
    FuncAccessList()->Add([this](bool on) { FEdit = on; });
}

void TFormEmploye::FormCreate()
{
    TKivMainBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetupServiceGrid(grdEmploye, actEventKeyDownEsc);
    SetCurrentQuery(qEmploye);
}

void TFormEmploye::FormShow()
{
    TKivMainBaseForm::FormShow();
    // A query that is already open is kept, so showing the form again does not open it a second
    // time.
    if (!qEmploye->isActive())
        qEmploye->open();
    ApplyStaffActivity(qEmploye, CheckedStaffActivity(rgActivity));
    // Opening has already run RecordChanged through the event, but before the activity was
    // applied. This call brings the details in line with the list as it now stands, whether or not
    // the filter raised an event.
    RecordChanged();
}

void TFormEmploye::ActivityChanged()
{
    ApplyStaffActivity(qEmploye, CheckedStaffActivity(rgActivity));
    RecordChanged();
}

void TFormEmploye::UpdateActions()
{
    // Change needs a record as well as the right. With both rights and an empty list, Add is
    // enabled and Change is not, which is why a double click there leads to Add.
    const bool hasRecords = qEmploye->isActive() && !qEmploye->isEmpty();
    ActionAddEmploye->setEnabled(FAdd);
    ActionEditEmploye->setEnabled(FEdit && hasRecords);
}

void TFormEmploye::RecordChanged()
{
    // Editing and posting in TranslateNames can raise the query's events, which lead back here.
    // The flag ends such a nested call at once; the outer call does the rest after the post.
    if (m_translating)
        return;
    // Translation comes before ShowDetail, because the header and the fields are read from the
    // record it may have changed.
    TranslateNames();
    ShowDetail();
    UpdateActions();
    PaintStaffListBackground(grdEmploye);
}

void TFormEmploye::TranslateNames()
{
    if (!qEmploye->isActive() || qEmploye->isEmpty())
        return;
    // Differences are gathered first, so a record whose names come back unchanged is never put
    // into edit mode. If only FIO differs, the map holds one entry and one field is set.
    QVariantMap translated;
    for (const QString &name : s_translatedNames) {
        const QString value = qEmploye->value(name).toString();
        const QString shown = TranslateDataValue(value);
        if (shown != value)
            translated.insert(name, shown);
    }
    if (translated.isEmpty())
        return;
    m_translating = true;
    // The flag must be cleared on failure too. Left set, it would make every later RecordChanged
    // return early, and the detail page would stop following the list. The exception itself goes
    // on to the caller.
    try {
        qEmploye->edit();
        for (auto it = translated.cbegin(); it != translated.cend(); ++it)
            qEmploye->fieldByName(it.key())->setValue(it.value());
        qEmploye->post();
    } catch (...) {
        m_translating = false;
        throw;
    }
    m_translating = false;
}

void TFormEmploye::ShowDetail()
{
    const bool hasRecords = qEmploye->isActive() && !qEmploye->isEmpty();
    // Without a current record each text is empty, so an empty or closed list clears the fields
    // instead of leaving the previous member on show.
    const auto text = [&](const char *field) {
        return hasRecords ? qEmploye->value(QString::fromLatin1(field)).toString() : QString();
    };
    // ID 17 with FIO "ABC" gives "[17] ABC". Both values go into one arg call, so a "%1" inside a
    // name is not taken for a placeholder.
    lblHeader->setText(hasRecords ? QStringLiteral("[%1] %2").arg(text("ID"), text("FIO")) : QString());
    edID->setText(text("ID"));
    edLName->setText(text("LNAME"));
    edEName->setText(text("ENAME"));
    edSName->setText(text("SNAME"));
    edJobTitle->setText(text("JOBTITLE"));
    // A null IN_WORK converts to 0 and shows as not working; any other number than 0 shows as
    // working.
    chkInWork->setChecked(hasRecords && qEmploye->value(QStringLiteral("IN_WORK")).toInt() != 0);
}

void TFormEmploye::AfterSave(int Id)
{
    // The dialog has committed by now, so the saved row can be read. Names that come fresh from
    // the database are untranslated, hence the RecordChanged that follows.
    RefreshAndLocate(qEmploye, QStringLiteral("ID"), Id);
    RecordChanged();
}

void TFormEmploye::ActionAddEmployeExecute()
{
    int id = 0;
    // On cancel the result is false and id has no meaning, so the list is left as it is.
    if (TFormEmployeEdit::Add(this, FormShema(), FormSession(), id))
        AfterSave(id);
}

void TFormEmploye::ActionEditEmployeExecute()
{
    // The action is disabled in this state, but the method is public and can be called directly;
    // the dialog needs a current record to read from.
    if (!qEmploye->isActive() || qEmploye->isEmpty())
        return;
    int id = 0;
    // The query is passed standing on the current member. The dialog takes the ID, job title and
    // work state from it, but reads the names from the database, since those here may be
    // translated.
    if (TFormEmployeEdit::Change(this, FormShema(), FormSession(), qEmploye, id))
        AfterSave(id);
}

void TFormEmploye::GridDoubleClick()
{
    // The actions' state is tested rather than the rights, so the presence of records counts as
    // well, and trigger() takes the same guarded path as the toolbar.
    if (ActionEditEmploye->isEnabled())
        ActionEditEmploye->trigger();
    else if (ActionAddEmploye->isEnabled())
        ActionAddEmploye->trigger();
}

/*
 * Shows one view in a grid with marks and lets the operator add, change, delete or pick its rows.
 * The constructor builds the query, grid and actions; InitForm opens the query, and from then on
 * scrolling, opening and marking re-evaluate which commands are enabled. The commands leave the
 * editor and the deletion steps to the derived list through RunEditor and DeleteSteps. After an
 * accepted edit the query is refreshed and placed on the key the editor handed back.
 */
#include "uPosRefList.h"

#include "uRefItemEditor.h"

#include "uOraQuery.h"
#include "uPlusDBColumn.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceFormTexts.h"
#include "uServiceCommandImages.h"
#include "uTranslationModule.h"

#include "datasource.h"
#include "dialogs.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TPosRefList::TPosRefList(QWidget *AOwner, const QString &Schema, db::Session *Session, const QString &View,
                         const QString &KeyField, const QString &NameField,
                         const QList<std::pair<QString, QString>> &Columns)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_keyField(KeyField), m_nameField(NameField)
{
    qList = new TOraQuery(this, QStringLiteral("qList"));
    // View goes into the text here, while the names after & stay macros. With NameField NAME the
    // statement ends in ORDER BY NAME.
    qList->setSql(QStringLiteral("SELECT * FROM &shema.%1 &ORDER &FIELD").arg(View));
    qList->setMacro(QStringLiteral("ORDER"), QStringLiteral("ORDER BY"));
    qList->setMacro(QStringLiteral("FIELD"), NameField);
    qList->addClientField(QStringLiteral("RCHECK"), db::FieldType::String, 1);
    m_source = std::make_unique<db::DataSource>(qList);

    barList = new QToolBar(this);
    barList->setObjectName(QStringLiteral("barList"));
    // Stored in transliteration and translated as an English-source text when created.
    barList->setWindowTitle(QStringLiteral("Spisok"));
    grdList = new TPlusDBGrid(this);
    m_gridGuard.grid = grdList;
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->Mark()->setPrimaryField(KeyField);
    grdList->setDataSource(m_source.get());
    for (const auto &[field, title] : Columns)
        grdList->addColumn(field)->setCaption(TranslatedOrSame(title));
    auto *box = static_cast<QVBoxLayout *>(layout());
    // The cast is unchecked and relies on the base form's layout being a QVBoxLayout. Positions 0
    // and 1 put the bar and the grid above what the base has already placed there.
    box->insertWidget(0, barList);
    box->insertWidget(1, grdList, 1);

    const auto make = [this](const char16_t *text, Qt::Key key, void (TPosRefList::*run)()) {
        auto *action = new QAction(TranslatedOrSame(QString::fromUtf16(text)), this);
        action->setShortcut(QKeySequence(key));
        // The form owns the action too, so its shortcut does not depend on the tool bar being
        // visible.
        addAction(action);
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    actIns = make(u"Добавить", Qt::Key_Insert, &TPosRefList::InsExecute);
    actUpd = make(u"Изменить", Qt::Key_F4, &TPosRefList::UpdExecute);
    actDel = make(u"Удалить", Qt::Key_Delete, &TPosRefList::DelExecute);
    SetServiceCommandImages({{actIns, TServiceCommand::Add}, {actUpd, TServiceCommand::Edit}, {actDel, TServiceCommand::Delete}});
    ShowBarPictures(barList);
    barList->addActions({pFirst, pPrev, pNext, pLast, pRefresh});
    barList->addSeparator();
    barList->addActions({actIns, actUpd, actDel});

    const auto changed = [this](db::DataSet &) { UpdateActions(); };
    qList->setAfterScroll(changed);
    qList->setAfterOpen(changed);
    grdList->Mark()->OnAfterMark = [this](QObject *) { UpdateActions(); };
}

TPosRefList::~TPosRefList() = default;

// Members are destroyed in reverse order of declaration, so this guard, declared after m_source,
// runs before the data source is freed. A deleted child widget leaves its parent, so the form does
// not delete the grid a second time.
TPosRefList::GridGuard::~GridGuard()
{
    delete grid;
}

void TPosRefList::NameActions(const char *Ins, const char *Upd, const char *Del)
{
    actIns->setObjectName(QLatin1String(Ins));
    actUpd->setObjectName(QLatin1String(Upd));
    actDel->setObjectName(QLatin1String(Del));
}

void TPosRefList::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    TranslateServiceBars(this);
    SetupServiceGrid(grdList, nullptr);
}

void TPosRefList::InitForm()
{
    TKivDlgBaseForm::InitForm();
    qList->open();
    SetCurrentQuery(qList);
    UpdateActions();
}

bool TPosRefList::HasRecords() const
{
    return qList->isActive() && !qList->isEmpty();
}

int TPosRefList::CurrentId() const
{
    return qList->value(m_keyField).toInt();
}

QString TPosRefList::CurrentName() const
{
    return qList->value(m_nameField).toString();
}

void TPosRefList::UpdateActions()
{
    const bool records = HasRecords();
    // Change edits a single record, so two or more marks disable it; Delete accepts any number of
    // marks.
    actUpd->setEnabled(records && grdList->GetCount() < 2);
    actDel->setEnabled(records);
}

void TPosRefList::GoToFirstMark()
{
    if (grdList->GetCount() > 0)
        grdList->GoToMark(0);
}

void TPosRefList::RefreshAt(int Id)
{
    qList->refresh();
    qList->locate(m_keyField, Id);
    UpdateActions();
}

int TPosRefList::RunPicker(int Id)
{
    // The list opens on Id. Accepting an empty list also returns Id, since there is no current
    // record to take a key from.
    qList->locate(m_keyField, Id);
    if (win::Dialogs::instance().exec(this) != QDialog::Accepted || !HasRecords())
        return Id;
    return CurrentId();
}

void TPosRefList::InsExecute()
{
    int id = 0;
    if (RunEditor(true, id))
        RefreshAt(id);
}

void TPosRefList::UpdExecute()
{
    if (!HasRecords())
        return;
    // With one record marked, that record is edited even when the cursor stands on another row.
    GoToFirstMark();
    int id = CurrentId();
    if (RunEditor(false, id))
        RefreshAt(id);
}

void TPosRefList::DelExecute()
{
    if (!HasRecords())
        return;
    RunDeletion(this, grdList, qList, DeleteSteps());
    UpdateActions();
}

bool TPosRefList::RunItemEditor(std::unique_ptr<TRefItemEditor> Editor, bool Add, int &Id, const QString &Description)
{
    // Only a change is prefilled, from the query's current row, so that row must be the one Id
    // names.
    if (!Add)
        Editor->SetValues(CurrentName(), Description);
    const bool accepted = win::Dialogs::instance().exec(Editor.get()) == QDialog::Accepted;
    // Copied on cancel as well: the editor then still holds the key it was built with.
    Id = Editor->Id();
    return accepted;
}

/*
 * Lists legal entities and opens their editor to add, change or view one. All three modes go
 * through runEditor, which hands the editor the list's own query, so the editor shows whatever row
 * is current. Pick and View are static entries that build a list, use it and destroy it before
 * returning; View works through the list's query and view action without putting the list on
 * screen. The flag that skips the INN check is passed on when an editor is constructed, so it has
 * to be set before one is opened.
 */
#include "ufrmLegalEntity.h"

#include "ufrmLegalEntityInsUpd.h"
#include "uPosControls.h"

#include "uKivDataModule.h"
#include "uOraQuery.h"
#include "uPlusDBGrid.h"
#include "uPlusDBGridMark.h"
#include "uServiceCommandImages.h"

#include "dialogs.h"
#include "storedproc.h"

#include <QtGui/QAction>
#include <QtWidgets/QToolBar>

TfrmLegalEntity::TfrmLegalEntity(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TPosRefList(AOwner, Schema, Session, QStringLiteral("V_LEGALENTITY"), QStringLiteral("LEGALENTITYID"),
                  QStringLiteral("LEGALENTITYNAME"),
                  {{QStringLiteral("LEGALENTITYNAME"), QStringLiteral("Наименование")},
                   {QStringLiteral("INN"), QStringLiteral("ИНН")},
                   {QStringLiteral("LOCATION"), QStringLiteral("Адрес")}})
{
    setObjectName(QStringLiteral("frmLegalEntity"));
    NameActions("actLegalEntityIns", "actLegalEntityUpd", "actLegalEntityDel");
    KeepFormCaption();
    setWindowTitle(PosText(u"Юридические лица"));
    actLegalEntityReadOnly = new QAction(PosText(u"Просмотр"), this);
    actLegalEntityReadOnly->setObjectName(QStringLiteral("actLegalEntityReadOnly"));
    actLegalEntityReadOnly->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(actLegalEntityReadOnly);
    SetServiceCommandImages({{actLegalEntityReadOnly, TServiceCommand::View}});
    barList->addAction(actLegalEntityReadOnly);
    connect(actLegalEntityReadOnly, &QAction::triggered, this, [this] { guarded([this] { ReadOnlyExecute(); }); });
    // Going through the action instead of calling ReadOnlyExecute directly keeps its enabled state
    // in force: Qt ignores a trigger on a disabled action, so a double click does nothing while
    // records are marked.
    connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { actLegalEntityReadOnly->trigger(); });
    const auto viewRule = [this](db::DataSet &) { UpdateViewAction(); };
    // UpdateActions is inherited and knows nothing of the view action added here, so the handlers
    // for scrolling, opening and marking each run both rules.
    qList->setAfterScroll([this, viewRule](db::DataSet &set) {
        UpdateActions();
        viewRule(set);
    });
    qList->setAfterOpen([this, viewRule](db::DataSet &set) {
        UpdateActions();
        viewRule(set);
    });
    grdList->Mark()->OnAfterMark = [this](QObject *) {
        UpdateActions();
        UpdateViewAction();
    };
}

int TfrmLegalEntity::Pick(QWidget *Owner, db::Session *Session, const QString &Schema, int Id, bool NoInnCheck)
{
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(Owner, Schema, Session));
    // Must come before RunPicker, because editors opened from the picker receive the flag as it
    // stands then.
    list->SetNoInnCheck(NoInnCheck);
    return list->RunPicker(Id);
}

void TfrmLegalEntity::View(db::Session *Session, const QString &Schema, int Id)
{
    std::unique_ptr<TfrmLegalEntity> list(CreateForm<TfrmLegalEntity>(nullptr, Schema, Session));
    // The title and the tooltip are set for the editor, not for the list: ReadOnlyExecute joins
    // them into its caption, which before any translation reads "Просмотр юридического
    // лица(Просмотр)".
    list->setWindowTitle(PosText(u"Просмотр юридического лица"));
    list->actLegalEntityReadOnly->setToolTip(PosText(u"Просмотр"));
    // A point without a legal entity has none to show; the list's first one is not it.
    if (!list->qList->locate(QStringLiteral("LEGALENTITYID"), Id))
        return;
    // The handler runs the editor inside this call, so the list and its query stay alive until the
    // editor has closed.
    list->actLegalEntityReadOnly->trigger();
}

void TfrmLegalEntity::UpdateViewAction()
{
    // Viewing applies to the current record, so a single mark is enough to disable it.
    actLegalEntityReadOnly->setEnabled(HasRecords() && grdList->GetCount() == 0);
}

bool TfrmLegalEntity::runEditor(int Mode, int &Id, const QString &Caption)
{
    // The editor gets the query rather than Id. Id is output only here, and for editing or viewing
    // the query must already stand on the wanted record.
    std::unique_ptr<TfrmLegalEntityInsUpd> editor(
        CreateForm<TfrmLegalEntityInsUpd>(this, FormShema(), FormSession(), Mode, qList, m_noInnCheck));
    editor->setWindowTitle(Caption);
    const bool accepted = win::Dialogs::instance().exec(editor.get()) == QDialog::Accepted;
    // Written after a cancel as well; an addition that was not saved leaves 0 here. Callers should
    // use Id only when the result is true.
    Id = editor->LegalEntityId();
    return accepted;
}

bool TfrmLegalEntity::RunEditor(bool Add, int &Id)
{
    return Add ? runEditor(TPosEditorBase::ModeAdd, Id, PosText(u"Добавление юридического лица"))
               : runEditor(TPosEditorBase::ModeEdit, Id, PosText(u"Редактирование юридического лица"));
}

void TfrmLegalEntity::ReadOnlyExecute()
{
    // The method is public and can be called without the action, so it checks for an empty list
    // itself.
    if (!HasRecords())
        return;
    int id = CurrentId();
    const QString caption = windowTitle() + QLatin1Char('(') + actLegalEntityReadOnly->toolTip() + QLatin1Char(')');
    if (runEditor(TPosEditorBase::ModeView, id, caption))
        RefreshAt(id);
}

TDeleteSteps TfrmLegalEntity::DeleteSteps()
{
    TDeleteSteps steps;
    steps.Confirm = [this](bool Marked) {
        const QString text = Marked ? QStringLiteral("Удалить юридическое лицо ") + Quoted(CurrentName()) + QLatin1Char('?')
                                    : QStringLiteral("Удалить юридическое лицо?");
        return AskDeleteRecord(this, text, QStringLiteral("Удаление"),
                               win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion)
            == int(win::DialogAnswer::Yes);
    };
    steps.Refusal = [this](bool Marked) {
        const QVariant used = db::StoredProc::call(*FormSession(),
                                                   FormShema() + QStringLiteral(".PCK_LEGALENTITY.EXISTS_POS_FOR_LEGALENTITY"),
                                                   QVariantMap{{QStringLiteral("P_LEGALENTITYID"), CurrentId()}});
        // Only the answer 1 blocks the deletion. A null result converts to 0 and therefore reports
        // no objection.
        if (used.toInt() != 1)
            return QString();
        return Marked ? PosText(u"Удаление невозможно!\r\nCуществуют ТО, ссылающиеся на юридическое лицо ") + Quoted(CurrentName())
                      : PosText(u"Удаление невозможно!\r\nCуществуют ТО, ссылающиеся на это юридическое лицо.");
    };
    // The id is read when the step runs, not when the steps are built, so it is that of the record
    // current at that time.
    steps.Remove = [this] {
        db::StoredProc::call(*FormSession(), FormShema() + QStringLiteral(".PCK_LEGALENTITY.DELETE_LEGALENTITY"),
                             QVariantMap{{QStringLiteral("P_LEGALENTITYID"), CurrentId()}});
    };
    return steps;
}

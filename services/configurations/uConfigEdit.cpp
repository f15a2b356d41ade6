/*
 * Shows one terminal configuration for creating, copying, viewing or changing, and writes it
 * through stored routines. The mode flags and Input must be set before showing, because FormShow
 * fills the fields from them and hides what the mode does not need. The template and release
 * pickers then change the template, version and release held by the dialog, and every release
 * change goes through SetBuild. A load mode is accepted only after checks against the database and
 * the chosen release, and the last accepted one is remembered to fall back on. OK writes
 * everything inside a savepoint, then commits the shared session and closes.
 */
#include "uConfigEdit.h"

#include "uSelectBuild.h"
#include "uSelectTemplate.h"

#include "uServiceFormTexts.h"
#include "uTranslationModule.h"

#include "datetime.h"
#include "dialogs.h"
#include "param.h"
#include "session.h"
#include "storedproc.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QString tr_(const char16_t *text)
{
    return TranslatedOrSame(QString::fromUtf16(text));
}

QString en(const char *text)
{
    return TranslateEnText(QLatin1String(text));
}

// Stands between the schema and the routine name: with schema S, f_InsConfig is called as
// "S.pck_TerminalConfig.f_InsConfig".
const QString s_package = QStringLiteral("pck_TerminalConfig.");

// A field the dialog fills: some thirty letters show whole, and a longer text from its
// beginning.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    // Setting a text leaves the cursor at its end, which would scroll a long value to its tail;
    // moving it to 0 brings the beginning back.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
    return edit;
}

// The button takes its text, hint and enabled state from the action, so the handlers switch the
// action and never need the button.
QToolButton *actionButton(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    return button;
}

// Null and 0 both mean that no release is chosen: null can come from the input record, 0 from
// acClearBuildExecute.
bool isSet(const QVariant &build)
{
    return !build.isNull() && build.toLongLong() != 0;
}

// The load-mode indexes that put software on the terminal.
bool loadsSoftware(int index)
{
    // These follow the item order in buildLoad: 0 is no load, 1 parameters, 2 software, 3 both.
    // Reordering the items there would break this test and the meaning of the stored mode.
    return index == 2 || index == 3;
}

} // namespace

TfmConfigEdit::TfmConfigEdit(QWidget *AOwner, const QString &Schema, db::Session *Session)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session)
{
    setObjectName(QStringLiteral("fmConfigEdit"));
    // Must come before the parts are built, because buildTemplate puts these actions on its
    // buttons.
    createActions();
    // The parts stand inside the window's margins: the groups' frames keep off its edges.
    auto *client = new QWidget(this);
    auto *parts = new QVBoxLayout(client);
    // The casts give the list a single element type, which the loop needs to deduce it. The list
    // is evaluated from left to right, so the parts are created in the order in which they are
    // stacked.
    for (QWidget *part : {buildGeneral(), static_cast<QWidget *>(buildLastLoad()), static_cast<QWidget *>(buildLoad()),
                          static_cast<QWidget *>(buildApplication()), static_cast<QWidget *>(buildTemplate())})
        parts->addWidget(part);
    // Index 0 places the parts above what the base class has already laid out. The cast is
    // unchecked and relies on the base form's layout being a vertical box.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, client);
    OkBtn->setText(en("Primenit'"));
    CancelBtn->setText(en("Otmenit'"));
    ExcludeFromTranslation(OkBtn);
    ExcludeFromTranslation(CancelBtn);
    // Drops every connection from the button to this dialog, including any made by the base class,
    // so that a click runs OkBtnClick alone and the dialog cannot close before the save has
    // succeeded.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
    // The activated signal comes only from the operator's choice, not from setCurrentIndex. That
    // is why cbLoadModeChange can put the old mode back without calling itself again.
    connect(cbLoadMode, &QComboBox::activated, this, [this] { guarded([this] { cbLoadModeChange(); }); });
}

TfmConfigEdit::~TfmConfigEdit() = default;

void TfmConfigEdit::createActions()
{
    // Each handler is passed as a member pointer and run inside guarded, so the actions share the
    // same error path as the OK button and the mode list.
    const auto make = [this](const char *name, const char *hint, void (TfmConfigEdit::*run)()) {
        auto *action = new QAction(en(hint), this);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(en(hint));
        action->setProperty("category", QStringLiteral("ConfigEdit"));
        connect(action, &QAction::triggered, this, [this, run] { guarded([this, run] { (this->*run)(); }); });
        return action;
    };
    acSelectTemplate = make("acSelectTemplate", "Vybrat' shablon konfiguratsii", &TfmConfigEdit::acSelectTemplateExecute);
    acSelectBuild = make("acSelectBuild", "Vybrat' reliz PO", &TfmConfigEdit::acSelectBuildExecute);
    acClearBuild = make("acClearBuild", "Sbrosit'", &TfmConfigEdit::acClearBuildExecute);
}

QWidget *TfmConfigEdit::buildGeneral()
{
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    // Its labels line up with the groups' frames below.
    form->setContentsMargins(0, 0, 0, 0);
    edConfigID = readOnlyEdit(panel, "edConfigID");
    edDateCreate = readOnlyEdit(panel, "edDateCreate");
    reDesc = new QLineEdit(panel);
    reDesc->setObjectName(QStringLiteral("reDesc"));
    // The limit applies to text set by the program as well as to typing, so the field never holds
    // more than 255 characters.
    reDesc->setMaxLength(255);
    form->addRow(QStringLiteral("#"), edConfigID);
    form->addRow(en("Data sozdanija"), edDateCreate);
    form->addRow(en("Opisanie"), reDesc);
    return panel;
}

// The group is kept in a member because applyModeVisibility hides it when creating or copying.
QGroupBox *TfmConfigEdit::buildLastLoad()
{
    gbLastLoad = new QGroupBox(en("Poslednjaja zagruzka"), this);
    auto *form = new QFormLayout(gbLastLoad);
    edLastParamDate = readOnlyEdit(gbLastLoad, "edLastParamDate");
    edLastSoftDate = readOnlyEdit(gbLastLoad, "edLastSoftDate");
    edLastMode = readOnlyEdit(gbLastLoad, "edLastMode");
    form->addRow(en("Data zagruzki parametrov"), edLastParamDate);
    form->addRow(en("Data zagruzki PO"), edLastSoftDate);
    form->addRow(en("Rezhim"), edLastMode);
    return gbLastLoad;
}

QGroupBox *TfmConfigEdit::buildLoad()
{
    gbLoad = new QGroupBox(en("Zagruzka na terminal"), this);
    auto *form = new QFormLayout(gbLoad);
    cbLoadMode = new QComboBox(gbLoad);
    cbLoadMode->setObjectName(QStringLiteral("cbLoadMode"));
    // The position in this list is the value itself: Input.LoadMode selects the item and
    // writeConfig sends the current index back as ALOADMODE.
    cbLoadMode->addItems({QStringLiteral("-- -- --"), en("Parametry"), en("PO"), en("Parametry+PO")});
    pchFullParam = new QCheckBox(en("Gruzit' vse parametry"), gbLoad);
    pchFullParam->setObjectName(QStringLiteral("pchFullParam"));
    // Kept for the load rule's state; operators never see it.
    pchFullParam->setVisible(false);
    form->addRow(en("Rezhim zagruzki"), cbLoadMode);
    return gbLoad;
}

// These fields are filled from the input record and again from the template picker, since choosing
// a template also settles the application and its version.
QGroupBox *TfmConfigEdit::buildApplication()
{
    auto *group = new QGroupBox(en("Prilozhenie"), this);
    auto *form = new QFormLayout(group);
    edAppName = readOnlyEdit(group, "edAppName");
    edAppVer = readOnlyEdit(group, "edAppVer");
    edAppDesc = readOnlyEdit(group, "edAppDesc");
    form->addRow(en("Nazvanie"), edAppName);
    form->addRow(en("Versija"), edAppVer);
    form->addRow(en("Opisanie"), edAppDesc);
    return group;
}

QGroupBox *TfmConfigEdit::buildTemplate()
{
    auto *group = new QGroupBox(en("SHablon konfiguratsii"), this);
    auto *box = new QVBoxLayout(group);
    auto *templRow = new QHBoxLayout;
    auto *form = new QFormLayout;
    edTemplName = readOnlyEdit(group, "edTemplName");
    edTemplDesc = readOnlyEdit(group, "edTemplDesc");
    form->addRow(en("Nazvanie"), edTemplName);
    form->addRow(en("Opisanie"), edTemplDesc);
    templRow->addLayout(form, 1);
    templRow->addWidget(actionButton(group, acSelectTemplate), 0, Qt::AlignTop);
    box->addLayout(templRow);

    auto *build = new QGroupBox(en("Reliz PO"), group);
    auto *buildRow = new QHBoxLayout(build);
    auto *buildForm = new QFormLayout;
    edBuildName = readOnlyEdit(build, "edBuildName");
    edBuildDesc = readOnlyEdit(build, "edBuildDesc");
    edBuildDate = readOnlyEdit(build, "edBuildDate");
    // Starts ticked but hidden. SetBuild shows it only for a copy that keeps the source's release,
    // and writeConfig obeys it only while it is shown, so the hidden tick has no effect.
    pchUseCurrentBuild = new QCheckBox(en("Uchityvat' znachenija"), build);
    pchUseCurrentBuild->setObjectName(QStringLiteral("pchUseCurrentBuild"));
    pchUseCurrentBuild->setChecked(true);
    pchUseCurrentBuild->setVisible(false);
    buildForm->addRow(en("Nazvanie"), edBuildName);
    buildForm->addRow(en("Opisanie"), edBuildDesc);
    buildForm->addRow(en("Data zagruzki"), edBuildDate);
    buildForm->addRow(pchUseCurrentBuild);
    buildRow->addLayout(buildForm, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(actionButton(build, acSelectBuild));
    buttons->addWidget(actionButton(build, acClearBuild));
    buttons->addStretch();
    buildRow->addLayout(buttons);
    box->addWidget(build);
    return group;
}

void TfmConfigEdit::FormCreate()
{
    TKivDlgBaseForm::FormCreate();
    SetAplTranslation(true);
    // The starting state for creating, where fillFromInput is not called and no release is known
    // yet.
    BuildId = 0;
    HasSoftware = false;
}

// Creating is tested first and has no number. A copy shows the number of its source: copying
// configuration 42 ends the title with "№ 42", as the new number exists only after the save.
QString TfmConfigEdit::ModeCaption() const
{
    QString caption;
    if (IsCreate())
        return tr_(u"Создание конфигурации");
    if (IsCopy)
        caption = tr_(u"Копирование конфигурации");
    else if (IsView)
        caption = tr_(u"Просмотр конфигурации");
    else
        caption = tr_(u"Изменение конфигурации");
    return caption + QStringLiteral(" № ") + Input.TerminalConfigID.toString();
}

void TfmConfigEdit::FormShow()
{
    // Set before the base class runs its own FormShow, so that the mode is already known there.
    ViewOnly = IsView;
    TKivDlgBaseForm::FormShow();
    setWindowTitle(ModeCaption());
    if (IsView) {
        reDesc->setReadOnly(true);
        cbLoadMode->setEnabled(false);
    }
    if (!IsCreate())
        fillFromInput();
    // Follows the filling, because whether the release can be cleared depends on the BuildId just
    // read.
    applyModeVisibility();
    // Creating and copying hide the groups of an existing configuration: the dialog
    // closes up instead of keeping their room blank.
    if (IsCreate() || IsCopy) {
        // Makes the layout take account of the rows hidden above at once; otherwise the size hint
        // could still include them. Only the height is changed.
        layout()->activate();
        resize(width(), sizeHint().height());
    }
    CancelBtn->setFocus();
    // cbLoadModeChange may overwrite the tick through applyFullLoadRule. Saving it here and
    // restoring it afterwards keeps the stored value, while the enabled state set by the rule
    // stays, except that viewing always disables the box.
    const bool fullLoad = pchFullParam->isChecked();
    cbLoadModeChange();
    pchFullParam->setChecked(fullLoad);
    pchFullParam->setEnabled(pchFullParam->isEnabled() && !IsView);
}

namespace {

// A value as the dialog shows it: dates and times as the lists show them.
QString shownText(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A plain date is converted to a date and time first, which gives it the start of that day.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return rtl::dateTimeText(v.toDateTime());
    return v.toString();
}

} // namespace

void TfmConfigEdit::fillFromInput()
{
    const auto text = shownText;
    ConfigId = Input.TerminalConfigID.toInt();
    edConfigID->setText(text(Input.TerminalConfigID));
    AppId = Input.AppID.toInt();
    edAppName->setText(text(Input.AppName));
    edAppVer->setText(text(Input.AppVer));
    edAppDesc->setText(text(Input.AppDesc));
    edLastParamDate->setText(text(Input.LastParamLoad));
    edLastSoftDate->setText(text(Input.LastSoftLoad));
    edLastMode->setText(text(Input.LastLoadMode));
    edDateCreate->setText(text(Input.DateCreate));
    TemplateId = Input.TemplateConfigID.toInt();
    edTemplName->setText(text(Input.TemplateConfigName));
    edTemplDesc->setText(text(Input.TemplateConfigDesc));
    reDesc->setText(text(Input.TerminalConfigDesc));
    // Keeps an unexpected stored mode inside the list: 7 becomes 3, -1 becomes 0, and null reads
    // as 0. It also becomes the mode to return to when the operator's next choice is refused.
    LastLoadModeIndex = qBound(0, Input.LoadMode.toInt(), 3);
    cbLoadMode->setCurrentIndex(LastLoadModeIndex);
    pchFullParam->setChecked(Input.IsFullLoadParam.toInt() != 0);
    VersionId = Input.ApplicationVersionID.toInt();
    // VersionId moves with each template chosen later, while this keeps the version the
    // configuration came with, which limits the template picker for a copy.
    SourceVersionId = VersionId;
    // Must be set before SetBuild, which compares the new release with it to decide whether a copy
    // may take over the source's values.
    SourceBuildId = Input.AppBuildID;
    SetBuild(Input.AppBuildID);
    edBuildName->setText(text(Input.AppBuildName));
    edBuildDesc->setText(text(Input.AppBuildDesc));
    edBuildDate->setText(text(Input.ABDateLoad));
}

void TfmConfigEdit::applyModeVisibility()
{
    // Creating and copying share one layout: both make a new configuration that has no number,
    // creation date, loads or load mode yet. They are also the only modes in which the template
    // can be chosen.
    const bool createOrCopy = IsCreate() || IsCopy;
    acSelectTemplate->setEnabled(createOrCopy);
    acSelectTemplate->setVisible(createOrCopy);
    for (QWidget *w : {static_cast<QWidget *>(edConfigID), static_cast<QWidget *>(edDateCreate),
                       static_cast<QWidget *>(gbLastLoad), static_cast<QWidget *>(gbLoad)})
        w->setVisible(!createOrCopy);
    // Hiding the field alone would leave its label standing; hiding the form row takes the label
    // and the row's spacing away too.
    if (auto *form = qobject_cast<QFormLayout *>(edConfigID->parentWidget()->layout())) {
        form->setRowVisible(edConfigID, !createOrCopy);
        form->setRowVisible(edDateCreate, !createOrCopy);
    }
    acSelectBuild->setVisible(!IsView);
    // A release is picked for a version, and a new configuration has none until a template is
    // chosen; acSelectTemplateExecute then enables this action.
    acSelectBuild->setEnabled(!IsCreate());
    acClearBuild->setVisible(!IsView);
    acClearBuild->setEnabled(!IsCreate() && isSet(BuildId));
}

// The single place where the release changes, so HasSoftware, which cbLoadModeChange relies on,
// always agrees with BuildId.
void TfmConfigEdit::SetBuild(const QVariant &Value)
{
    BuildId = Value;
    HasSoftware = isSet(Value);
    // With source release 15, a copy offers the box while 15 is chosen and hides it for 16 or for
    // none. Both sides are compared as numbers, since the variants may hold different types.
    if (IsCopy)
        pchUseCurrentBuild->setVisible(isSet(SourceBuildId) && BuildId.toLongLong() == SourceBuildId.toLongLong());
}

void TfmConfigEdit::acSelectTemplateExecute()
{
    std::unique_ptr<TfmSelectTemplate> picker(CreateForm<TfmSelectTemplate>(nullptr, FormShema(), FormSession()));
    // A copy may only take templates of the source's version; a null filter leaves the choice open
    // when creating.
    picker->AppVersionFilter = IsCopy ? QVariant(SourceVersionId) : QVariant();
    picker->TemplateToShow = TemplateId;
    picker->TerminalTypeId = TerminalId;
    // Cancelling returns before anything is assigned, so the earlier template and release stay.
    if (win::Dialogs::instance().exec(picker.get()) != QDialog::Accepted)
        return;
    // A reference into the picker, valid only because the picker lives until the end of this
    // method.
    const QVariantList &r = picker->Result;
    const auto text = [&r](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
    TemplateId = r.value(TfmSelectTemplate::rTemplateId).toInt();
    edTemplName->setText(text(TfmSelectTemplate::rTemplateName));
    edTemplDesc->setText(text(TfmSelectTemplate::rTemplateDesc));
    edAppName->setText(text(TfmSelectTemplate::rAppName));
    edAppVer->setText(text(TfmSelectTemplate::rAppVersion));
    edAppDesc->setText(text(TfmSelectTemplate::rAppDesc));
    acSelectBuild->setEnabled(true);
    const int version = r.value(TfmSelectTemplate::rAppVerId).toInt();
    // A release belongs to one version: another version's template drops it.
    if (version != VersionId)
        acClearBuildExecute();
    // Assigned after the comparison above, which needs the old value: moving from version 12 to 13
    // clears the release, while another template of version 12 keeps it.
    VersionId = version;
}

void TfmConfigEdit::acSelectBuildExecute()
{
    // The record carries the current release, version, terminal and configuration into the picker
    // and brings the chosen release back in the same list. The fields below are read only after it
    // was accepted.
    QVariantList record{BuildId, VersionId, QVariant(), QVariant(), TerminalId, ConfigId};
    if (!SelectBuildDialog(record, FormSession(), FormShema()))
        return;
    const auto text = [&record](int i) { return shownText(record.value(i)); };
    SetBuild(record.value(TfmSelectBuild::rBuildId));
    edBuildName->setText(text(TfmSelectBuild::rBuildName));
    edBuildDesc->setText(text(TfmSelectBuild::rBuildDesc));
    edBuildDate->setText(text(TfmSelectBuild::rDateLoad));
    acClearBuild->setEnabled(true);
}

void TfmConfigEdit::acClearBuildExecute()
{
    // Comes first so that HasSoftware is already false when the load mode is looked at below.
    SetBuild(0);
    edBuildName->clear();
    edBuildDesc->clear();
    edBuildDate->clear();
    acClearBuild->setEnabled(false);
    // Modes 2 and 3 need a release, so they fall back to 0, and cbLoadModeChange then applies the
    // rule for 0. Mode 1 loads parameters only and stays.
    if (cbLoadMode->currentIndex() > 1) {
        setLoadModeIndex(0);
        cbLoadModeChange();
    }
}

// Moves the remembered mode along with the list, so that a later refusal cannot bring back a mode
// that was just given up.
void TfmConfigEdit::setLoadModeIndex(int Index)
{
    cbLoadMode->setCurrentIndex(Index);
    LastLoadModeIndex = Index;
}

// Calls a function of the package and returns its result. The keys of Outs name the output
// parameters wanted, and their values are overwritten after the call; a null Outs skips this.
QVariant TfmConfigEdit::callFunction(const QString &Routine, const QVariantMap &Args, QVariantMap *Outs)
{
    db::StoredProc proc(FormSession());
    proc.setStoredProcName(FormShema() + QLatin1Char('.') + s_package + Routine);
    proc.prepare();
    for (auto it = Args.cbegin(); it != Args.cend(); ++it)
        proc.setParamValue(it.key(), it.value());
    proc.execProc();
    if (Outs) {
        for (auto it = Outs->begin(); it != Outs->end(); ++it)
            it.value() = proc.paramByName(it.key()).value();
    }
    return proc.result();
}

void TfmConfigEdit::callProcedure(const QString &Routine, const QVariantMap &Args)
{
    db::StoredProc::call(*FormSession(), FormShema() + QLatin1Char('.') + s_package + Routine, Args);
}

// True (after the message) when terminals of the configuration are loaded by another
// configuration, which refuses every mode but 0.
bool TfmConfigEdit::refuseModeForLoadedTerminals(int Index)
{
    QVariantMap outs{{QStringLiteral("ATermList"), QVariant()}};
    const bool present =
        callFunction(QStringLiteral("f_CheckTerminalsPresent"), {{QStringLiteral("ATerminalConfigId"), ConfigId}}, &outs)
            .toInt()
        != 0;
    // Mode 0 passes even when such terminals exist, so a load can always be switched off.
    if (!present || Index <= 0)
        return false;
    const QString list = outs.value(QStringLiteral("ATermList")).toString();
    // The list's own comma chooses the wording: "101,102" gets the plural message and "101" the
    // singular one.
    QString text = list.contains(QLatin1Char(',')) ? tr_(u"Для терминалов №%s уже установлен статус загрузки")
                                                   : tr_(u"Для терминала №%s уже установлен статус загрузки");
    ShowText(text.replace(QStringLiteral("%s"), list), 1);
    return true;
}

// Sets the full-load box for a mode. Mode 0 unticks and locks it, and mode 2, which loads no
// parameters, leaves it alone. For 1 and 3 the database decides: a nonzero answer ticks and locks
// the box, and 0 unticks it and leaves it free.
void TfmConfigEdit::applyFullLoadRule(int Index)
{
    if (Index == 0) {
        pchFullParam->setChecked(false);
        pchFullParam->setEnabled(false);
        return;
    }
    if (Index == 2)
        return;
    const int r = callFunction(QStringLiteral("f_ChangeConfig"),
                               {{QStringLiteral("ATERM"), QVariant()}, {QStringLiteral("AAPP"), AppId},
                                {QStringLiteral("ACONFIG"), ConfigId}})
                      .toInt();
    pchFullParam->setChecked(r != 0);
    pchFullParam->setEnabled(r == 0);
    // Asked as the load rule always did; its answer changes nothing here.
    if (r != 0 && Index == 1)
        callFunction(QStringLiteral("f_ChangeVersion"), {{QStringLiteral("ATERM"), QVariant()},
                                                         {QStringLiteral("AAPP"), AppId},
                                                         {QStringLiteral("AVER"), SourceVersionId}});
}

// Checks the mode now in the list and either accepts it or puts the last accepted one back.
// Besides the operator's choice, it is called when the dialog is shown, when a release is cleared
// and before an update is written.
void TfmConfigEdit::cbLoadModeChange()
{
    const int index = cbLoadMode->currentIndex();
    if (refuseModeForLoadedTerminals(index)) {
        cbLoadMode->setCurrentIndex(LastLoadModeIndex);
        return;
    }
    if (loadsSoftware(index) && !HasSoftware) {
        ShowText(tr_(u"Невозможно установить данный режим загрузки, т.к. для конфигурации не указан релиз ПО!"), 1);
        cbLoadMode->setCurrentIndex(LastLoadModeIndex);
        return;
    }
    applyFullLoadRule(index);
    // Reached only when both checks passed, so this always holds a mode that can be returned to.
    LastLoadModeIndex = index;
}

void TfmConfigEdit::OkBtnClick()
{
    // Checked before any write; the dialog stays open so that a template can still be chosen.
    if (TemplateId == 0) {
        ShowText(tr_(u"Укажите шаблон - конфигурация должна быть создана на основе шаблона конфигурации"),
                 tr_(u"Ошибка"), 1);
        return;
    }
    if (!IsView)
        saveAll();
    // Commits everything pending on the shared session, not only this dialog's writes, and does so
    // after viewing too. If saveAll throws, neither this nor accept is reached.
    FormSession()->commit();
    accept();
}

// The writes of one OK go in whole or not at all: a failure takes back what this OK
// wrote (and nothing else the shared transaction holds), shows the error and keeps the
// dialog open, so that no half-made configuration is committed later.
void TfmConfigEdit::saveAll()
{
    const QString savepoint = QStringLiteral("CONFIG_EDIT_OK");
    FormSession()->savepoint(savepoint);
    // writeConfig replaces ConfigId with the new number when creating or copying. After a rollback
    // that number no longer exists, so the old one is restored for the next attempt.
    const int configBefore = ConfigId;
    try {
        writeConfig();
    } catch (...) {
        // Restored before the rollback, so ConfigId is right even if the rollback itself throws.
        ConfigId = configBefore;
        FormSession()->rollbackToSavepoint(savepoint);
        throw;
    }
    FormSession()->releaseSavepoint(savepoint);
}

void TfmConfigEdit::writeConfig()
{
    if (IsCreate() || IsCopy) {
        // The function returns the new configuration's number and reports through AVER the version
        // that the new body is built for.
        QVariantMap outs{{QStringLiteral("AVER"), QVariant()}};
        ConfigId = callFunction(QStringLiteral("f_InsConfig"),
                                {{QStringLiteral("ATEMPL"), TemplateId}, {QStringLiteral("ADESC"), reDesc->text()}}, &outs)
                       .toInt();
        // A copy takes its contents from the source configuration; a new one gets a body for the
        // version just reported.
        if (IsCopy)
            callProcedure(QStringLiteral("p_CopyConfig"),
                          {{QStringLiteral("P_SRC"), Input.TerminalConfigID}, {QStringLiteral("P_DEST"), ConfigId}});
        else
            callProcedure(QStringLiteral("p_InsConfigBody"),
                          {{QStringLiteral("AVERSION"), outs.value(QStringLiteral("AVER"))}, {QStringLiteral("ACONFIG"), ConfigId}});
    } else {
        // The mode is checked again just before the write, as terminals may have been taken by
        // another configuration since the dialog was shown. A refused mode falls back in the list,
        // so the index sent below is an accepted one. The tick is kept across the check, and its
        // saved value is what AFULLLOAD receives.
        const bool fullLoad = pchFullParam->isChecked();
        cbLoadModeChange();
        pchFullParam->setChecked(fullLoad);
        callProcedure(QStringLiteral("p_UpdConfig"),
                      {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("ATERM"), QVariant()},
                       {QStringLiteral("ADESC"), reDesc->text()}, {QStringLiteral("ALOADMODE"), cbLoadMode->currentIndex()},
                       {QStringLiteral("AFULLLOAD"), fullLoad ? 1 : 0}});
    }
    // Runs in every saving mode. A release of 0 is sent as null, so clearing the release is
    // written as well.
    callProcedure(QStringLiteral("p_InsConfigBuildLink"),
                  {{QStringLiteral("ACONFIG"), ConfigId}, {QStringLiteral("ABUILD"), isSet(BuildId) ? BuildId : QVariant()},
                   {QStringLiteral("AVER"), VersionId}});
    // isVisibleTo asks whether the box was hidden within this dialog, whether or not the dialog
    // itself is on screen. It is true only for a copy that still has the source's release, so
    // creating and changing skip this step.
    if (pchUseCurrentBuild->isVisibleTo(this) && pchUseCurrentBuild->isChecked())
        callProcedure(QStringLiteral("p_CopyConfigBuildFile"),
                      {{QStringLiteral("P_SRC"), Input.TerminalConfigID}, {QStringLiteral("P_DEST"), ConfigId}});
}

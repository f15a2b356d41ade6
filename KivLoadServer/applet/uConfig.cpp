/*
 * Builds the options dialog at fixed coordinates and moves values between its controls, the
 * registry options and the server's settings file. The constructor creates the controls without
 * texts; LoadOptions and ShowServerSettings fill them, and LoadOptions ends by applying the
 * interface language and the enabled states. Options and ServerSettings read the controls back,
 * and WriteAll stores both results. OK only closes the dialog as accepted and leaves the writing
 * to the caller, while the export button calls WriteAll itself. ApplyLanguage keeps the current
 * language in m_langId, which later picks the texts of the export.
 */
#include "uConfig.h"

#include "PlusCheckBox.h"
#include "PlusGroupBox.h"
#include "dialogs.h"
#include "registry.h"
#include "uAppletTexts.h"
#include "winexception.h"

#include <QtGui/QAction>
#include <QtGui/QIntValidator>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

constexpr int DialogWidth = 420;
constexpr int RowHeight = 22;
constexpr int ServerGroupTop = 100;
// The server group is 4 * 28 + 22 = 134 high and ends at 234, so the log group starts at 100 + 112
// + 30 = 242, 8 pixels below it. A further server row needs the 4 changed here and in the group's
// height.
constexpr int LogGroupTop = ServerGroupTop + 4 * 28 + 30;
constexpr int LanguageListWidth = 170;
constexpr int ButtonWidth = 120;
// In dialog coordinates, this is the right edge of the edit fields: the group's 8, plus the
// field's 190, plus its width of 200.
constexpr int LanguageListsRight = 398;

// The path carries no root: the existence check gets the root from its Registry object, while the
// export puts the root's name in front.
QString productKey() { return QStringLiteral("SOFTWARE\\KIV"); }

// Replaces the items but keeps the selected position. This works only because the lists of all
// languages hold the same entries in the same order. An index of -1, or one past the new list,
// leaves nothing selected.
void refill(QComboBox *box, const QStringList &items)
{
    // Must be read before clear(), which resets the current index to -1.
    const int index = box->currentIndex();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index);
}

// Selects the item of a language id. An id without an item gives -1 from indexOf and falls back to
// item 0, English, so that idAt always gets a valid index back.
void selectLanguage(QComboBox *box, int langId)
{
    const int index = AppletLanguages::indexOf(langId);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

TfmConfig::TfmConfig(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmConfig"));
    createControls();
}

// Creates each group before its rows, because addServerField and addSwitch use pgboxServer and
// pgboxLog as parents. Captions stay empty until ApplyLanguage runs. The controls belong to their
// parent widgets, which delete them.
void TfmConfig::createControls()
{
    pgboxConfig = new TPlusGroupBox(this);
    pgboxConfig->setGeometry(8, 8, DialogWidth - 16, 84);
    laServerName = new QLabel(pgboxConfig);
    laServerName->setGeometry(12, 22, 170, RowHeight);
    edServerName = new QLineEdit(pgboxConfig);
    edServerName->setGeometry(190, 22, 200, RowHeight);
    laShema = new QLabel(pgboxConfig);
    laShema->setGeometry(12, 50, 170, RowHeight);
    edShema = new QLineEdit(pgboxConfig);
    edShema->setGeometry(190, 50, 200, RowHeight);

    pgboxServer = new TPlusGroupBox(this);
    pgboxServer->setGeometry(8, ServerGroupTop, DialogWidth - 16, 4 * 28 + 22);
    edAddress = addServerField(laAddress, 0);
    edPort = addServerField(laPort, 1);
    edPort->setValidator(new QIntValidator(0, 65535, edPort));
    edTlsCertificate = addServerField(laTlsCertificate, 2);
    edTlsKey = addServerField(laTlsKey, 3);

    pgboxLog = new TPlusGroupBox(this);
    pgboxLog->setGeometry(8, LogGroupTop, DialogWidth - 16, 8 * RowHeight + 28);
    pchCallMethod = addSwitch(laCallMethod, 0);
    pchEntryParams = addSwitch(laEntryParams, 1);
    pchInternalParams = addSwitch(laInternalParams, 2);
    pchOptionParams = addSwitch(laOptionParams, 3);
    pchExitParams = addSwitch(laExitParams, 4);
    pchArc = addSwitch(laArc, 5);
    Label1 = new QLabel(pgboxLog);
    Label1->setGeometry(12, 20 + 6 * RowHeight, 200, RowHeight);
    cbArcPeriod = new QComboBox(pgboxLog);
    cbArcPeriod->setGeometry(220, 20 + 6 * RowHeight, 170, RowHeight);
    // The Log switch sits on the group's caption line, outside the group, so that
    // switching the group's controls off never switches it off too.
    pchLog = new TPlusCheckBox(this);
    // Being created after pgboxLog under the same parent, the switch is stacked above the group
    // and stays visible and clickable where the two overlap.
    pchLog->setGeometry(20, LogGroupTop - 2, TPlusCheckBox::BoxSize + 4, TPlusCheckBox::BoxSize + 4);

    // The language rows in a grid: each label takes the width its text needs in the
    // interface language, the lists what is left of the row.
    const int languagesTop = LogGroupTop + pgboxLog->height() + 8;
    auto *languages = new QWidget(this);
    languages->setGeometry(20, languagesTop, LanguageListsRight - 20, 2 * RowHeight + 6);
    auto *grid = new QGridLayout(languages);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Only the label column stretches, so spare width goes to the labels and the lists stay at the
    // right edge, at most LanguageListWidth wide.
    grid->setColumnStretch(0, 1);
    Label2 = new QLabel(languages);
    cbLogLang = new QComboBox(languages);
    Label3 = new QLabel(languages);
    cbifaceLang = new QComboBox(languages);
    for (QComboBox *list : {cbLogLang, cbifaceLang}) {
        list->setMaximumWidth(LanguageListWidth);
        list->setFixedHeight(RowHeight);
    }
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(cbLogLang, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(cbifaceLang, 1, 1);

    const int buttonsTop = languagesTop + 2 * RowHeight + 20;
    // The buttons in a row that gives each the width its text needs.
    auto *buttons = new QWidget(this);
    buttons->setGeometry(8, buttonsTop, DialogWidth - 16, 26);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    btnOK = new QPushButton(buttons);
    btnOK->setDefault(true);
    btnExportRegKey = new QPushButton(buttons);
    btnCancel = new QPushButton(buttons);
    for (QPushButton *button : {btnOK, btnExportRegKey, btnCancel}) {
        button->setMinimumWidth(ButtonWidth);
        button->setFixedHeight(26);
    }
    row->addWidget(btnOK);
    row->addWidget(btnExportRegKey);
    // The stretch takes the spare width and pushes Cancel to the right edge.
    row->addStretch(1);
    row->addWidget(btnCancel);
    // With the constants as they are, languagesTop is 242 + 204 + 8 = 454 and buttonsTop 454 + 44
    // + 20 = 518, which makes the dialog 554 high.
    setFixedSize(DialogWidth, buttonsTop + 36);

    acExit = new QAction(this);
    acExit->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(acExit);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExportRegKey, &QPushButton::clicked, this, &TfmConfig::btnExportRegKeyClick);
    connect(acExit, &QAction::triggered, this, &TfmConfig::acExitExecute);
    // The activated signal comes only from the user's choice, not from setCurrentIndex. With
    // currentIndexChanged, the refill in ApplyLanguage would call ApplyLanguage again.
    connect(cbifaceLang, &QComboBox::activated, this, &TfmConfig::cbifaceLangChange);
    pchLog->OnClick = [this](QObject *) { pchLogClick(); };
    pchArc->OnClick = [this](QObject *) { pchArcClick(); };
}

// Adds one label and check box row to the log group. The label comes back through the reference,
// so the caller's member pointer is set here. Row 5 lies at 20 + 5 * 22 = 130; row 6 belongs to
// the period list, so a new switch means moving that list.
TPlusCheckBox *TfmConfig::addSwitch(QLabel *&label, int row)
{
    const int top = 20 + row * RowHeight;
    label = new QLabel(pgboxLog);
    label->setGeometry(12, top, 330, RowHeight);
    auto *box = new TPlusCheckBox(pgboxLog);
    box->setGeometry(360, top + 3, TPlusCheckBox::BoxSize + 4, TPlusCheckBox::BoxSize + 4);
    return box;
}

// Adds one label and edit row to the server group and sets the caller's label pointer through the
// reference. Row 3 lies at 22 + 3 * 28 = 106 and ends at 128, just inside the group's height of
// 134.
QLineEdit *TfmConfig::addServerField(QLabel *&label, int row)
{
    const int top = 22 + row * 28;
    label = new QLabel(pgboxServer);
    label->setGeometry(12, top, 170, RowHeight);
    auto *edit = new QLineEdit(pgboxServer);
    edit->setGeometry(190, top, 200, RowHeight);
    return edit;
}

// The order matters: the lists need items before an index can be selected, and ApplyLanguage then
// swaps the items for the language's own while keeping the indexes. The period names given here
// thus only make room for ArcPeriod to be selected.
void TfmConfig::LoadOptions(const TDCOMOptions &options, const QStringList &periodNames)
{
    cbArcPeriod->clear();
    cbArcPeriod->addItems(periodNames);
    edServerName->setText(options.ServerName);
    edShema->setText(options.Shema);
    pchLog->SetChecked(options.Log);
    pchCallMethod->SetChecked(options.CallMethod);
    pchEntryParams->SetChecked(options.EntryParams);
    pchInternalParams->SetChecked(options.InternalParams);
    pchOptionParams->SetChecked(options.OptionParams);
    pchExitParams->SetChecked(options.ExitParams);
    pchArc->SetChecked(options.Archive);
    cbArcPeriod->setCurrentIndex(options.ArcPeriod);
    cbLogLang->addItems(TAppletTexts::ofLanguage(options.ILang).Languages);
    cbifaceLang->addItems(TAppletTexts::ofLanguage(options.ILang).Languages);
    selectLanguage(cbLogLang, options.Lang);
    selectLanguage(cbifaceLang, options.ILang);
    ApplyLanguage(options.ILang);
    // Runs last, when the Log and Archive switches hold their loaded values, to set the enabled
    // states from both.
    pchLogClick();
}

// Reads disabled controls too, so switching Log off does not lose the other log settings. The two
// languages are turned from list positions back into ids.
TDCOMOptions TfmConfig::Options() const
{
    TDCOMOptions o;
    o.ServerName = edServerName->text();
    o.Shema = edShema->text();
    o.Log = pchLog->Checked();
    o.CallMethod = pchCallMethod->Checked();
    o.EntryParams = pchEntryParams->Checked();
    o.InternalParams = pchInternalParams->Checked();
    o.OptionParams = pchOptionParams->Checked();
    o.ExitParams = pchExitParams->Checked();
    o.Archive = pchArc->Checked();
    o.ArcPeriod = cbArcPeriod->currentIndex();
    o.Lang = AppletLanguages::idAt(cbLogLang->currentIndex());
    o.ILang = AppletLanguages::idAt(cbifaceLang->currentIndex());
    return o;
}

void TfmConfig::ShowServerSettings(const ::LoadServerSettings &settings)
{
    edAddress->setText(settings.listenAddress);
    edPort->setText(QString::number(settings.port));
    edTlsCertificate->setText(settings.tlsCertificate);
    edTlsKey->setText(settings.tlsKey);
}

::LoadServerSettings TfmConfig::ServerSettings(::LoadServerSettings settings) const
{
    // A default-constructed object supplies the fallback values for an empty address and an
    // unreadable port.
    const ::LoadServerSettings defaults;
    const QString address = edAddress->text().trimmed();
    settings.listenAddress = address.isEmpty() ? defaults.listenAddress : address;
    bool ok = false;
    const int port = edPort->text().trimmed().toInt(&ok);
    // An empty field fails to parse and gives the default port, but a typed 0 parses and is kept
    // as 0.
    settings.port = ok ? port : defaults.port;
    settings.tlsCertificate = edTlsCertificate->text().trimmed();
    settings.tlsKey = edTlsKey->text().trimmed();
    return settings;
}

// The registry comes first: when WriteOptions throws, the settings file is not touched. The file
// is read again just before writing, so values the dialog does not show are carried over from its
// present content.
void TfmConfig::WriteAll() const
{
    Options().WriteOptions();
    const QString file = ::LoadServerSettings::defaultFileName();
    ServerSettings(::LoadServerSettings::read(file)).write(file);
}

void TfmConfig::ApplyLanguage(int langId)
{
    // Remembered for the export, whose texts are looked up only when the button is pressed.
    m_langId = langId;
    const TAppletTexts &t = TAppletTexts::ofLanguage(langId);
    setWindowTitle(t.Caption);
    pgboxConfig->SetCaption(t.pgboxConfig);
    laServerName->setText(t.laServerName);
    laShema->setText(t.laShema);
    pgboxLog->SetCaption(t.pgboxLog);
    laCallMethod->setText(t.laCallMethod);
    laEntryParams->setText(t.laEntryParams);
    laInternalParams->setText(t.laInternalParams);
    laOptionParams->setText(t.laOptionParams);
    laExitParams->setText(t.laExitParams);
    laArc->setText(t.laArc);
    Label1->setText(t.Label1);
    Label2->setText(t.Label2);
    Label3->setText(t.Label3);
    btnOK->setText(t.btnOK);
    btnExportRegKey->setText(t.btnExportRegKey);
    btnCancel->setText(t.btnCancel);
    pgboxServer->SetCaption(t.pgboxServer);
    laAddress->setText(t.laAddress);
    laPort->setText(t.laPort);
    laTlsCertificate->setText(t.laTlsCertificate);
    laTlsKey->setText(t.laTlsKey);
    refill(cbLogLang, t.Languages);
    refill(cbifaceLang, t.Languages);
    refill(cbArcPeriod, t.Periods);
}

// Sets every direct child of the log group to the state of Log, then corrects the one control that
// also depends on Archive. With Log on and Archive off, all are enabled except the period list.
void TfmConfig::pchLogClick()
{
    const bool on = pchLog->Checked();
    for (QWidget *child : pgboxLog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setEnabled(on);
    if (on && !pchArc->Checked())
        cbArcPeriod->setEnabled(false);
    // This list sits in the separate language row, not in the group, so the loop does not reach
    // it. The interface language list stays enabled in either state.
    cbLogLang->setEnabled(on);
}

void TfmConfig::pchArcClick()
{
    cbArcPeriod->setEnabled(pchArc->Checked());
}

void TfmConfig::cbifaceLangChange()
{
    ApplyLanguage(AppletLanguages::idAt(cbifaceLang->currentIndex()));
}

// Goes through the Cancel button, so Escape and the button end the dialog in the same way, by
// reject().
void TfmConfig::acExitExecute()
{
    btnCancel->click();
}

void TfmConfig::setStaysOnTop(bool onTop)
{
    // Must be taken before the flag changes, since isVisible() is false afterwards. A dialog that
    // was not shown yet stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the flags hides a shown window; it comes back centred.
    if (visible) {
        // On a free area of 1920 by 1040 starting at 0,0 the centre is 959,519 and the dialog's
        // own is 209,276, so it moves to 750,243.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    }
}

// Turns an EAppletError from writing or exporting into a message box, so that it does not leave
// the slot and the dialog stays open for another try.
void TfmConfig::btnExportRegKeyClick()
{
    try {
        exportRegKey();
    } catch (const EAppletError &e) {
        win::Dialogs::instance().messageDlg(e.message(), win::MessageDlgType::Error, {win::DialogAnswer::Ok}, this);
    }
}

void TfmConfig::exportRegKey()
{
    win::FileDialogRequest request;
    request.parent = this;
    const TAppletTexts &texts = TAppletTexts::ofLanguage(m_langId);
    request.title = texts.ExportTitle;
    request.defaultSuffix = QStringLiteral("reg");
    request.filter = texts.ExportFilter;
    // The file dialog must be usable: the options dialog leaves the top while it is open.
    setStaysOnTop(false);
    const QString fileName = win::Dialogs::instance().saveFileName(request);
    // Comes before the check of the name, so a cancelled file dialog also puts the options dialog
    // back on top.
    setStaysOnTop(true);
    if (fileName.isEmpty())
        return;
    // The export copies what the registry holds, so the values shown must be stored first. They
    // stay stored even if the export then fails; cancelling the file dialog returns before
    // anything is written.
    WriteAll();
    if (!win::Registry(win::RegistryRoot::LocalMachine).keyExists(productKey()))
        throw EAppletError(TAppletTexts::ofLanguage(m_langId).ExportRefused);
    ExportRegKey(fileName, QStringLiteral("HKEY_LOCAL_MACHINE\\") + productKey());
}

// Takes the full key name, root included. A platform exception becomes an EAppletError with the
// same message, the type that btnExportRegKeyClick catches.
void ExportRegKey(const QString &fileName, const QString &key)
{
    // The platform writes the registry editor's format itself, so no outside program
    // is started and a failure is reported at once.
    try {
        win::Registry::exportKey(key, fileName);
    } catch (const win::Exception &e) {
        throw EAppletError(e.message());
    }
}

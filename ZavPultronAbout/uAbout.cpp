/*
 * Builds the about box and connects its list of installed products with the update settings kept
 * for each of them. The constructor creates the widgets without translated texts, then FormCreate
 * reads the version files, fills the list, drops the update panel if there is no updater, and
 * loads and applies the texts. Selecting a row makes it CurrentProduct and sets the check box,
 * whose toggled signal enables the folder controls and stores the tick. LangId and OwnMessages are
 * shared by all boxes and must be set before one is constructed; LoadAboutSettings is a separate
 * step that needs DataFolder.
 */
#include "uAbout.h"

#include "dialogs.h"
#include "inifile.h"
#include "shell.h"
#include "systemfolders.h"
#include "uAboutTexts.h"
#include "uComFunctions.h"
#include "uUpdate_CFG.h"
#include "uVerList.h"
#include "uZavResLib.h"

#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtGui/QMovie>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

// Read during construction, for the version list and for the texts; a change after that takes
// effect at the next LoadTexts or the next box.
int TAbout::LangId = 0;
bool TAbout::OwnMessages = false;

namespace {

// The contact panel's texts of this installation.
const QString ContactPhone1 = QStringLiteral("+7 (000) 000-00-01");
const QString ContactPhone2 = QStringLiteral("+7 (000) 000-00-02");
const QString ContactSupportPhone = QStringLiteral("+7 (000) 000-00-03");
// The label's text is also the address that is opened on a click, so it has to stay a complete
// address and not a friendly caption.
const QString ContactSite = QStringLiteral("http://www.kiv.example");
const QString ContactMail = QStringLiteral("support@kiv.example");

const QColor PanelColour(230, 227, 221);
constexpr int CloseGlyph = 53;

QString text(const char *key)
{
    return AboutTexts::Text(QString::fromLatin1(key));
}

// Changes the text colour in a copy of the widget's palette and sets it back, which leaves the
// other colours alone. The colour applies to the active, inactive and disabled states alike.
void setFontColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// Base is the background of input fields and lists, so this suits the tree and the line edit, not
// the labels.
void setBaseColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// Makes a sunken title bar without text or position; the caller supplies both, and the parent owns
// the label. Background filling has to be switched on, since a label otherwise lets its parent
// show through and the panel colour would not be seen.
QLabel *bevelTitle(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, PanelColour);
    label->setPalette(p);
    return label;
}

} // namespace

// The order matters: FormCreate fills widgets that createControls has made, and shrinkBy subtracts
// from the full size set in between.
TAbout::TAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("About"));
    createControls();
    setFixedSize(ClientWidth, ClientHeight);
    FormCreate();
}

// Defined here, where uVerList.h is included, because deleting the list held by Versions needs the
// complete type.
TAbout::~TAbout() = default;

// Pan_1 is created first because the products and update panels take it as their parent. It holds
// the animation and the list side by side, with the update panel across both columns below.
void TAbout::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Pan_1 = new QFrame(this);
    auto *pan1Layout = new QGridLayout(Pan_1);
    pan1Layout->setContentsMargins(0, 0, 0, 0);
    pan1Layout->setSpacing(0);
    Pan_3 = new QFrame(Pan_1);
    Pan_3->setFixedWidth(184);
    Pan_3->setFrameStyle(QFrame::Box | QFrame::Plain);
    Pan_3->setAutoFillBackground(true);
    QPalette p = Pan_3->palette();
    p.setColor(QPalette::Window, PanelColour);
    Pan_3->setPalette(p);
    Animate1 = new QLabel(Pan_3);
    (new QVBoxLayout(Pan_3))->addWidget(Animate1);
    pan1Layout->addWidget(Pan_3, 0, 0);
    pan1Layout->addWidget(createProducts(), 0, 1);
    pan1Layout->addWidget(createUpdatePanel(), 1, 0, 1, 2);
    // Pan_1 alone may stretch. The panels below have fixed heights, so when one is hidden and the
    // window shrinks by the same amount, the product list keeps its size.
    layout->addWidget(Pan_1, 1);
    layout->addWidget(createContactPanel());
    layout->addWidget(createButtonPanel());
}

// Builds the title and the three-column product list. The header captions stay empty until
// applyTexts sets them in the chosen language.
QFrame *TAbout::createProducts()
{
    pProducts = new QFrame(Pan_1);
    auto *l = new QVBoxLayout(pProducts);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    stInstallProducts = bevelTitle(pProducts);
    stInstallProducts->setObjectName(QStringLiteral("stInstallProducts"));
    ListView1 = new QTreeWidget(pProducts);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(3);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setColumnWidth(0, 240);
    ListView1->setColumnWidth(1, 170);
    ListView1->setColumnWidth(2, 80);
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListView1->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    l->addWidget(stInstallProducts);
    l->addWidget(ListView1, 1);
    // Reacts to the selection and not to the current row, because filling the list makes the first
    // row current without selecting it. Clearing the selection is ignored, so the last chosen
    // product stays in force.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> rows = ListView1->selectedItems();
        if (!rows.isEmpty())
            ListView1SelectItem(rows.first());
    });
    return pProducts;
}

// Builds the online and the local update groups. The folder field is read-only and starts disabled
// like its button; a path gets in through the folder dialog, and both wake when the check box is
// ticked.
QFrame *TAbout::createUpdatePanel()
{
    Pan_2 = new QFrame(Pan_1);
    Pan_2->setFixedHeight(UpdatePanelHeight);
    auto *l = new QGridLayout(Pan_2);
    StaticText2 = bevelTitle(Pan_2);
    l->addWidget(StaticText2, 0, 0, 1, 2);
    gbIternetUpdate = new QGroupBox(Pan_2);
    lbUpdate = createLink(gbIternetUpdate);
    (new QVBoxLayout(gbIternetUpdate))->addWidget(lbUpdate);
    l->addWidget(gbIternetUpdate, 1, 0);
    gbLocalUpdate = new QGroupBox(Pan_2);
    auto *local = new QGridLayout(gbLocalUpdate);
    ChBox_LocAutoUpdate = new QCheckBox(gbLocalUpdate);
    LabEd_DirLocAutoUpdateLabel = new QLabel(gbLocalUpdate);
    LabEd_DirLocAutoUpdate = new QLineEdit(gbLocalUpdate);
    LabEd_DirLocAutoUpdate->setReadOnly(true);
    LabEd_DirLocAutoUpdate->setEnabled(false);
    LabEd_DirLocAutoUpdateLabel->setBuddy(LabEd_DirLocAutoUpdate);
    btnLocUpdateDir = new QToolButton(gbLocalUpdate);
    btnLocUpdateDir->setText(QStringLiteral("..."));
    btnLocUpdateDir->setEnabled(false);
    local->addWidget(ChBox_LocAutoUpdate, 0, 0, 1, 2);
    local->addWidget(LabEd_DirLocAutoUpdateLabel, 1, 0, 1, 2);
    local->addWidget(LabEd_DirLocAutoUpdate, 2, 0);
    local->addWidget(btnLocUpdateDir, 2, 1);
    l->addWidget(gbLocalUpdate, 1, 1);
    l->setColumnStretch(1, 2);
    // toggled also fires when the program sets the tick, so choosing a product adjusts the folder
    // controls through the same slot as a click. It stays silent when the state does not change.
    connect(ChBox_LocAutoUpdate, &QCheckBox::toggled, this, &TAbout::ChBox_LocAutoUpdateClick);
    connect(btnLocUpdateDir, &QToolButton::clicked, this, &TAbout::btnLocUpdateDirClick);
    connect(LabEd_DirLocAutoUpdate, &QLineEdit::textChanged, this, &TAbout::LabEd_DirLocAutoUpdateChange);
    return Pan_2;
}

// Phone numbers, site and mail address are fixed here, while the captions beside them depend on
// the language and come later from applyTexts.
QFrame *TAbout::createContactPanel()
{
    Pan_4 = new QFrame(this);
    Pan_4->setFixedHeight(ContactPanelHeight);
    auto *l = new QGridLayout(Pan_4);
    lblAddress = new QLabel(Pan_4);
    lblPhoneStr = new QLabel(Pan_4);
    lblPhone1 = new QLabel(ContactPhone1, Pan_4);
    lblPhone2 = new QLabel(ContactPhone2, Pan_4);
    lblSite = createLink(Pan_4);
    lblSite->setText(ContactSite);
    lblSupport = new QLabel(Pan_4);
    lblPhoneStr1 = new QLabel(Pan_4);
    lblSupportPhone = new QLabel(ContactSupportPhone, Pan_4);
    lblMailCaption = new QLabel(QStringLiteral("e-mail:"), Pan_4);
    lblMail = createLink(Pan_4);
    lblMail->setText(ContactMail);
    l->addWidget(lblAddress, 0, 0, 1, 4);
    l->addWidget(lblPhoneStr, 1, 0);
    l->addWidget(lblPhone1, 1, 1);
    l->addWidget(lblPhone2, 1, 2);
    l->addWidget(lblSite, 1, 3);
    l->addWidget(lblSupport, 2, 0);
    l->addWidget(lblPhoneStr1, 2, 1);
    l->addWidget(lblSupportPhone, 2, 2);
    l->addWidget(lblMailCaption, 3, 1);
    l->addWidget(lblMail, 3, 2);
    return Pan_4;
}

QFrame *TAbout::createButtonPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setFixedHeight(38);
    Panel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto *l = new QHBoxLayout(Panel1);
    l->setContentsMargins(4, 4, 4, 4);
    btClose = new QPushButton(Panel1);
    btClose->setFixedSize(100, 30);
    // As the default button it also answers the Enter key, which closes the box the same way as a
    // click.
    btClose->setDefault(true);
    l->addStretch();
    l->addWidget(btClose);
    l->addStretch();
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    return Panel1;
}

// A plain label has no click signal, so the dialog watches its events instead. A new link also has
// to be added to the comparison in eventFilter and to the colour loop in FormCreate, or it will
// look like a link and do nothing.
QLabel *TAbout::createLink(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font(QStringLiteral("Tahoma"));
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(this);
    return label;
}

void TAbout::FormCreate()
{
    try {
        // The error text is fetched before LoadTexts runs, so it is in the language an earlier box
        // left loaded. OwnMessages decides whether that text or the Russian one is used.
        Versions = std::make_unique<TVerList>(OwnMessages, LangId, AboutTexts::Text(QStringLiteral("rstrNotFileOfVersion")));
        Versions->FillListView(ListView1, lbUpdate, LabEd_DirLocAutoUpdate);
    } catch (const EVerListError &e) {
        // A bad record stops the window's preparation; the window still opens.
        Versions.reset();
        ShowText(e.message(), mtError);
        // Leaving here skips everything below: the captions stay empty, and the update panel is
        // neither hidden nor disabled.
        return;
    }
    for (QLabel *link : {lbUpdate, lblSite, lblMail})
        setFontColour(link, palette().color(QPalette::Highlight));
    // The picture comes from the resource library; without a handle to it the button simply has no
    // icon.
    if (HZavResInst() != 0)
        btClose->setIcon(MaskedGlyph(ZavResBitmap(CloseGlyph), 2));
    // With no products there is nothing to keep settings for, so the list is greyed and the update
    // controls are locked.
    if (ListView1->topLevelItemCount() == 0) {
        setBaseColour(ListView1, palette().color(QPalette::Button));
        ChBox_LocAutoUpdate->setEnabled(false);
        Pan_2->setEnabled(false);
    }
    // The updater is the host's own business: the box only offers its settings when it is there.
    if (!QFileInfo::exists(QDir(win::programFolder()).filePath(QStringLiteral("AutoUpdate")))) {
        Pan_2->hide();
        shrinkBy(UpdatePanelHeight);
    }
    // The texts must be loaded before they are applied, since applyTexts reads whatever the table
    // holds at that moment.
    LoadTexts();
    applyTexts();
}

// Copies the loaded texts into the widgets once. The widgets do not follow a later change of the
// table, so after loading another language this has to run again.
void TAbout::applyTexts()
{
    setWindowTitle(text("rstrAbout"));
    stInstallProducts->setText(text("rstrInstallProducts"));
    gbIternetUpdate->setTitle(text("rstrIternetUpdate"));
    gbLocalUpdate->setTitle(text("rstrLocalUpdate"));
    ChBox_LocAutoUpdate->setText(text("rstrLocAutoUpdate"));
    LabEd_DirLocAutoUpdateLabel->setText(text("rstrCatalogWithFilesForLocalUpdate"));
    lblAddress->setText(text("rstrAddress"));
    lblPhoneStr->setText(text("rstrPhone"));
    lblPhoneStr1->setText(text("rstrPhone"));
    lblSupport->setText(text("rstrSupport"));
    btClose->setText(text("rstrClose"));
    lblSite->setToolTip(text("rstrVisitCompanySite"));
    lblMail->setToolTip(text("strSendLetter"));
    btnLocUpdateDir->setToolTip(text("rstrtoChoice"));
    ListView1->setHeaderLabels({text("rstrProduct"), text("rstrVersion"), text("rstrBuild")});
}

// The window has a fixed size, so both limits have to be set anew. Calls add up: hiding the update
// and then the contact panel takes off both heights, and hiding the same panel twice would take
// its height off twice.
void TAbout::shrinkBy(int height)
{
    setFixedSize(width(), this->height() - height);
}

// Language files are looked for in the current directory at the time of the call. A selected
// product has its heading rebuilt, as that contains a translated text; a row that is merely
// current is passed over, because the user has not chosen it.
void TAbout::LoadTexts()
{
    AboutTexts::Load(LangId, QDir::currentPath());
    if (QTreeWidgetItem *row = ListView1->currentItem(); row && row->isSelected())
        ShowProductUpdates(row->text(0));
}

// Applies the About section of PultronCfg.ini in DataFolder, which must be set beforehand. Without
// that file there is no animation, while the contact panel stays. Since it can shrink the window,
// it is meant to run once per box.
void TAbout::LoadAboutSettings()
{
    const QString settings = QDir(DataFolder).filePath(QStringLiteral("PultronCfg.ini"));
    if (!QFileInfo::exists(settings)) {
        Pan_3->hide();
        return;
    }
    const rtl::IniFile ini(settings);
    const QString aviFile = ini.readString(QStringLiteral("About"), QStringLiteral("AviFile"), QString());
    const QString showPan = ini.readString(QStringLiteral("About"), QStringLiteral("ShowPan"), QString());
    const QString animation = QDir(DataFolder).filePath(aviFile);
    // A movie from an earlier call is removed first, so it cannot go on playing or be taken for
    // the new one below.
    delete m_movie;
    m_movie = nullptr;
    // An empty name would resolve to the data folder itself, so the name is tested as well as the
    // file.
    if (!aviFile.isEmpty() && QFileInfo(animation).isFile()) {
        m_movie = new QMovie(animation, QByteArray(), this);
        Animate1->setMovie(m_movie);
        m_movie->start();
    }
    // A file the player cannot decode shows nothing: the panel goes as for a missing one.
    if (!m_movie || !m_movie->isValid()) {
        Pan_3->hide();
    }
    // Just the exact text "0" hides the panel; a missing key reads as empty and leaves it shown.
    if (showPan == QLatin1String("0")) {
        Pan_4->hide();
        shrinkBy(ContactPanelHeight);
    }
}

// Accepts top-level rows of this list alone; a null item is ignored. The text of the first column,
// the displayed title, is the key for the product's settings.
void TAbout::ListView1SelectItem(QTreeWidgetItem *item)
{
    if (item && ListView1->indexOfTopLevelItem(item) >= 0)
        ShowProductUpdates(item->text(0));
}

void TAbout::ShowProductUpdates(const QString &ProductName)
{
    // Must come before the check box is set, because that can fire the slot that stores the tick
    // under CurrentProduct. Going from ticked Beta to unticked Alpha writes "0" for Alpha; in the
    // reverse order it would overwrite Beta's setting.
    CurrentProduct = ProductName;
    StaticText2->setText(u'"' + ProductName + QStringLiteral("\" - ") + text("rstrLastUpdatesNotExists"));
    ChBox_LocAutoUpdate->setChecked(IsAutoUpdateEnabled(ProductName));
}

// Runs for clicks and for changes made by ShowProductUpdates. In the second case it writes back
// the value that was just read, under the product it belongs to.
void TAbout::ChBox_LocAutoUpdateClick()
{
    const bool ticked = ChBox_LocAutoUpdate->isChecked();
    LabEd_DirLocAutoUpdate->setEnabled(ticked);
    // The colours come from the dialog's own palette, which setBaseColour never changes, so the
    // normal background can be restored after greying.
    setBaseColour(LabEd_DirLocAutoUpdate, palette().color(ticked ? QPalette::Base : QPalette::Button));
    btnLocUpdateDir->setEnabled(ListView1->topLevelItemCount() > 0 && ticked);
    // Settings belong to a product: before one is chosen there is nowhere to keep them.
    if (!CurrentProduct.isEmpty())
        SetAutoUpdateEnabled(CurrentProduct, ticked);
}

void TAbout::btnLocUpdateDirClick()
{
    const QString folder = win::Dialogs::instance().existingFolder(this, LabEd_DirLocAutoUpdateLabel->text(),
                                                                   LabEd_DirLocAutoUpdate->text());
    // An empty answer means no folder was chosen, and both the field and the stored path stay as
    // they were.
    if (folder.isEmpty())
        return;
    LabEd_DirLocAutoUpdate->setText(folder);
    // The field shows the new folder even when no product is chosen, but the path is then not
    // stored.
    if (!CurrentProduct.isEmpty())
        SetPathLocalUpdate(CurrentProduct, folder);
}

// The path may be longer than the field, so the tool tip repeats it in full. It follows every
// change of the text, whether set by the dialog or by the program.
void TAbout::LabEd_DirLocAutoUpdateChange()
{
    LabEd_DirLocAutoUpdate->setToolTip(LabEd_DirLocAutoUpdate->text());
}

// Takes the label as an argument because the site link and the update link share it; each opens
// its own text.
void TAbout::lblSiteClick(QLabel *label)
{
    win::shellOpen(label->text());
}

void TAbout::lblMailClick()
{
    win::shellOpen(QStringLiteral("mailto:") + lblMail->text());
}

void TAbout::lblSiteMouseEnter(QLabel *label)
{
    setFontColour(label, Qt::blue);
}

// Returns to the highlight colour that FormCreate gave the links, so the two places have to agree.
void TAbout::lblSiteMouseLeave(QLabel *label)
{
    setFontColour(label, palette().color(QPalette::Highlight));
}

// Turns mouse events of the three links into clicks and hover colours. Events of other objects go
// straight to the base class.
bool TAbout::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || (label != lbUpdate && label != lblSite && label != lblMail))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // Acts on release of the left button; other buttons do nothing. The mail link is told
        // apart because its text needs the "mailto:" prefix.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (label == lblMail)
                lblMailClick();
            else
                lblSiteClick(label);
        }
        break;
    case QEvent::Enter:
        lblSiteMouseEnter(label);
        break;
    case QEvent::Leave:
        lblSiteMouseLeave(label);
        break;
    default:
        break;
    }
    // The event is passed on and not swallowed, so the label still handles it in its usual way.
    return QDialog::eventFilter(watched, event);
}

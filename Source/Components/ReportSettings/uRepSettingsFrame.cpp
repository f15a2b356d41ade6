#include "uRepSettingsFrame.h"

#include "uPairSpeedBtns.h"
#include "uZavComFunctions.h"
#include "zavdialogs_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

namespace {

constexpr int pnl1Height = 24;
constexpr int pnl2Height = 56;
constexpr int maxAddresses = 10;
const TRepMode allModes[3] = {rmdPreview, rmdSave, rmdByEmail};

template<class W>
W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = named<QFrame>(parent, name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

QString withoutDelimiter(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool holdsAnyOf(const QString &text, const QString &chars)
{
    for (const QChar c : text) {
        if (chars.contains(c))
            return true;
    }
    return false;
}

} // namespace

TFlatCheckBox::TFlatCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { RefreshColor(); });
}

void TFlatCheckBox::SetCheckedColor(TColor value)
{
    m_checkedColor = value;
    if (isChecked())
        RefreshColor();
}

void TFlatCheckBox::RefreshColor()
{
    setTextColor(this, isChecked() ? ColorToQColor(m_checkedColor)
                                   : QPalette().color(QPalette::WindowText));
}

void TFlatCheckBox::enterEvent(QEnterEvent *event)
{
    QCheckBox::enterEvent(event);
    if (m_hotTrack) {
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }
}

void TFlatCheckBox::leaveEvent(QEvent *event)
{
    QCheckBox::leaveEvent(event);
    if (m_hotTrack) {
        RefreshColor();
        QFont f = font();
        f.setBold(false);
        setFont(f);
    }
}

TSettingsFrame::TSettingsFrame(QWidget *owner, QObject *eventSender)
    : QWidget(owner)
    , m_link(this)
    , m_eventSender(eventSender ? eventSender : this)
{
    for (int id : {127, 128, 129})
        m_modeNames.append(GetTextOfID(nullptr, id));
    build();
    initPrinters();
    AssignSourcesReference(nullptr);
    reSize();
    m_modeList = {rmdPreview, rmdSave, rmdByEmail};
    refreshModeButtons();
    SetRepMode(m_mode);
    m_savedPnl1Height = m_pnl1->height();
    m_savedPnl2Height = m_pnl2->height();
    SetTopPanelsVisible(true);
}

TSettingsFrame::~TSettingsFrame()
{
    m_link.release();
}

void TSettingsFrame::build()
{
    m_pnlLongStyle = panel(this, "pnlLongStyle");
    buildTopPanels();
    buildModeArea();
    buildShortStyle();
    buildMenus();
    PairSpeedButtons(m_btnFldrSavingRep, m_sbFldrSavingRep);
    PairSpeedButtons(m_btnFldrSendRep, m_sbFldrSendRep);
    PairSpeedButtons(m_btnFldrEmail, m_sbFldrEmail);
}

void TSettingsFrame::buildTopPanels()
{
    m_pnl1 = panel(m_pnlLongStyle, "pnl1");
    m_pnl1->setFixedHeight(pnl1Height);
    m_pnl1->installEventFilter(this);
    m_collapse = named<QToolButton>(m_pnl1, "spdbtnShortStyleOn");
    m_collapse->resize(20, 20);
    GliphButton(m_collapse, cgMinimize);
    connect(m_collapse, &QToolButton::clicked, this, [this] { SetShortStyle(true); });
    m_chkUseCurrentRecord = named<QCheckBox>(m_pnl1, "chkUseCurrentRecord");
    m_chkUseCurrentRecord->move(8, 3);
    connect(m_chkUseCurrentRecord, &QCheckBox::clicked, this,
            [this] { currentRecordClicked(m_chkUseCurrentRecord); });

    m_pnl2 = panel(m_pnlLongStyle, "pnl2");
    m_pnl2->setFixedHeight(pnl2Height);
    m_grBxAutoPrint = named<QGroupBox>(m_pnl2, "GrBxAutoPrint");
    m_grBxAutoPrint->setGeometry(4, 2, 290, pnl2Height - 4);
    m_chkAutoPrint = named<QCheckBox>(m_pnl2, "chkAutoPrint");
    m_chkAutoPrint->move(12, 0);
    connect(m_chkAutoPrint, &QCheckBox::clicked, this, [this] { autoPrintClicked(m_chkAutoPrint); });
    m_label1 = named<QLabel>(m_grBxAutoPrint, "Label1");
    m_label1->move(8, 22);
    m_copies = named<QSpinBox>(m_grBxAutoPrint, "SE_CopiesCount");
    m_copies->setRange(1, 1000);
    m_copies->setValue(1);
    m_copies->setEnabled(false);
    m_copies->setGeometry(80, 18, 50, 22);
    m_copies->installEventFilter(this);
    connect(m_copies, &QSpinBox::valueChanged, this, [this] { settingsChanged(); });
    m_label2 = named<QLabel>(m_grBxAutoPrint, "Label2");
    m_label2->move(140, 22);
    m_printers = named<QComboBox>(m_grBxAutoPrint, "CmBxPrinters");
    m_printers->setEnabled(false);
    m_printers->setGeometry(190, 18, 95, 22);
    connect(m_printers, &QComboBox::activated, this, [this](int index) {
        m_printerIndex = index;
        settingsChanged();
    });
}

void TSettingsFrame::buildModeArea()
{
    m_pnl3 = panel(m_pnlLongStyle, "pnl3");
    m_rgMode = named<QGroupBox>(m_pnl3, "RG_Mode");
    m_rgMode->setGeometry(0, 0, 153, m_designedModeHeight);
    m_modeButtons = new QButtonGroup(this);
    for (TRepMode mode : allModes) {
        auto *button = new QRadioButton(m_rgMode);
        button->move(8, 10 + 24 * int(mode));
        m_modeButtons->addButton(button, int(mode));
    }
    connect(m_modeButtons, &QButtonGroup::idClicked, this, [this](int id) { SetRepMode(TRepMode(id)); });
    m_bevel = named<QFrame>(m_pnl3, "Bevel1");
    m_bevel->setFrameShape(QFrame::StyledPanel);
    m_pages = named<QStackedWidget>(m_pnl3, "PageCtrlActionParam");
    QWidget *ts1 = named<QWidget>(m_pages, "TS1");
    QWidget *ts2 = named<QWidget>(m_pages, "TS2");
    QWidget *ts3 = named<QWidget>(m_pages, "TS3");
    m_pages->addWidget(ts1);
    m_pages->addWidget(ts2);
    m_pages->addWidget(ts3);

    auto folderRow = [this](QWidget *page, QLineEdit *&edit, QToolButton *&browse, QToolButton *&arrow,
                            const char *editName, const char *btnName, const char *arrowName) {
        edit = named<QLineEdit>(page, editName);
        edit->setGeometry(4, 4, 180, 22);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { settingsChanged(); });
        browse = named<QToolButton>(page, btnName);
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        browse->setGeometry(186, 4, 22, 22);
        arrow = named<QToolButton>(page, arrowName);
        arrow->setArrowType(Qt::DownArrow);
        arrow->setGeometry(208, 4, 13, 22);
    };
    folderRow(ts2, m_eFldrSavingRep, m_btnFldrSavingRep, m_sbFldrSavingRep, "eFldrSavingRep",
              "BtnFldrSavingRep", "SB_FldrSavingRep");
    folderRow(ts3, m_eFldrSendRep, m_btnFldrSendRep, m_sbFldrSendRep, "eFldrSendRep", "BtnFldrSendRep",
              "SB_FldrSendRep");
    connect(m_btnFldrSavingRep, &QToolButton::clicked, this, [this] { BrowseSavingFolder(); });
    connect(m_btnFldrSendRep, &QToolButton::clicked, this, [this] { BrowseSendFolder(); });

    m_chkSaveNewFile1 = named<QCheckBox>(ts2, "chkSaveNewFile1");
    m_chkSaveNewFile1->move(4, 30);
    m_chkSaveNewFile2 = named<QCheckBox>(ts3, "chkSaveNewFile2");
    m_chkSaveNewFile2->move(4, 30);
    for (QCheckBox *box : {m_chkSaveNewFile1, m_chkSaveNewFile2})
        connect(box, &QCheckBox::clicked, this, [this, box] { SetIsNewFileName(box->isChecked()); });

    m_chkAddress = named<QCheckBox>(ts3, "chkAddress");
    m_chkAddress->move(4, 52);
    connect(m_chkAddress, &QCheckBox::clicked, this, [this] { addressClicked(); });
    m_label3 = named<QLabel>(ts3, "Label3");
    m_emailList = named<QComboBox>(ts3, "CmBxEmailList");
    m_emailList->setEditable(true);
    m_emailList->setMaxVisibleItems(10);
    m_emailList->setInsertPolicy(QComboBox::NoInsert);
    m_emailList->setEnabled(false);
    m_emailList->setGeometry(4, 74, 180, 22);
    m_emailList->lineEdit()->installEventFilter(this);
    connect(m_emailList, &QComboBox::activated, this, [this](int index) { emailPicked(index); });
    connect(m_emailList, &QComboBox::editTextChanged, this, [this] {
        settingsChanged();
        if (m_chkAddress->isChecked()) {
            m_btnFldrEmail->setEnabled(true);
            m_sbFldrEmail->setEnabled(true);
        }
    });
    m_btnFldrEmail = named<QToolButton>(ts3, "BtnFldrEmail");
    m_btnFldrEmail->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_btnFldrEmail->setGeometry(186, 74, 22, 22);
    m_sbFldrEmail = named<QToolButton>(ts3, "SB_FldrEmail");
    m_sbFldrEmail->setArrowType(Qt::DownArrow);
    m_sbFldrEmail->setGeometry(208, 74, 13, 22);
    m_btnFldrEmail->setEnabled(false);
    m_sbFldrEmail->setEnabled(false);
    connect(m_btnFldrEmail, &QToolButton::clicked, this, [this] { BrowseEmailFolder(); });
}

void TSettingsFrame::buildShortStyle()
{
    m_pnlShortStyle = panel(this, "pnlShortStyle");
    m_pnlShortStyle->setFixedHeight(m_shortStyleHeight);
    m_pnlShortStyle->hide();
    m_pnlSS1 = named<QLabel>(m_pnlShortStyle, "pnlSS1");
    m_pnlSS1->installEventFilter(this);
    m_pnlSS2 = panel(m_pnlShortStyle, "pnlSS2");
    m_pnlSS3 = panel(m_pnlShortStyle, "pnlSS3");
    m_pnlSS4 = panel(m_pnlShortStyle, "pnlSS4");
    m_pnlSS4->setMinimumWidth(24);
    m_flatAutoPrint = new TFlatCheckBox(m_pnlSS2);
    m_flatCurrentRecord = new TFlatCheckBox(m_pnlSS3);
    for (TFlatCheckBox *box : {m_flatAutoPrint, m_flatCurrentRecord}) {
        box->setFocusPolicy(Qt::NoFocus);
        box->move(10, (m_shortStyleHeight - box->sizeHint().height()) / 2);
    }
    connect(m_flatAutoPrint, &QCheckBox::clicked, this, [this] { autoPrintClicked(m_flatAutoPrint); });
    connect(m_flatCurrentRecord, &QCheckBox::clicked, this,
            [this] { currentRecordClicked(m_flatCurrentRecord); });
    m_expand = named<QToolButton>(m_pnlSS4, "spdbtnShortStyleOff");
    m_expand->resize(20, 20);
    GliphButton(m_expand, cgRestore);
    connect(m_expand, &QToolButton::clicked, this, [this] { SetShortStyle(false); });
}

void TSettingsFrame::buildMenus()
{
    auto menuFor = [this](QToolButton *arrow, const char *menuName, const char *itemName,
                          std::function<QString()> folder, std::function<void()> prepare) {
        auto *menu = named<QMenu>(this, menuName);
        QAction *item = menu->addAction(QString());
        item->setObjectName(QLatin1String(itemName));
        connect(arrow, &QToolButton::clicked, this, [arrow, menu, prepare] {
            prepare();
            MenuOpen(arrow, menu);
        });
        connect(item, &QAction::triggered, this, [this, folder] { OpenFolder(GetSources(), folder(), true, true); });
        return menu;
    };
    m_menuSave = menuFor(m_sbFldrSavingRep, "menuRepSaveFldr", "RepSaveFldr_Open",
                         [this] { return GetFldrSavingRep(); },
                         [this] { m_menuSave->actions().value(0)->setEnabled(!GetFldrSavingRep().isEmpty()); });
    m_menuSend = menuFor(m_sbFldrSendRep, "menuSendRepFldr", "SendRepFldr_Open",
                         [this] { return GetFldrSendRep(); },
                         [this] { m_menuSend->actions().value(0)->setEnabled(!GetFldrSendRep().isEmpty()); });
    m_menuEmail = menuFor(m_sbFldrEmail, "menuEmailFldr", "EmailFldr_Open",
                          [this] { return GetFldrEmailAddr(); }, [this] { prepareEmailMenu(); });
}

void TSettingsFrame::initPrinters()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    m_hasPrinter = !printers.isEmpty();
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : printers) {
        m_printers->addItem(info.printerName());
        if (info.printerName() == defaultName)
            m_printerIndex = m_printers->count() - 1;
    }
    if (m_hasPrinter && m_printerIndex < 0)
        m_printerIndex = 0;
    m_printers->setCurrentIndex(m_printerIndex);
    m_chkAutoPrint->setEnabled(m_hasPrinter);
    m_flatAutoPrint->setEnabled(m_hasPrinter);
    if (!m_hasPrinter) {
        m_printers->setEnabled(false);
        m_copies->setEnabled(false);
    }
}

QString TSettingsFrame::GetSourceString(int id) const
{
    return GetTextOfID(GetSources(), id);
}

void TSettingsFrame::fire(const TNotifyEvent &event)
{
    if (!m_loading && event)
        event(m_eventSender.data());
}

QString TSettingsFrame::ModeName(TRepMode mode) const
{
    return m_modeNames.value(int(mode));
}

void TSettingsFrame::refreshModeButtons()
{
    for (TRepMode mode : allModes) {
        QAbstractButton *button = m_modeButtons->button(int(mode));
        button->setText(ModeName(mode));
        button->setVisible(m_modeList.contains(mode));
    }
}

void TSettingsFrame::ModeListAddItem(TRepMode mode)
{
    if (m_modeList.contains(mode))
        return;
    m_modeList.append(mode);
    std::sort(m_modeList.begin(), m_modeList.end());
    refreshModeButtons();
}

void TSettingsFrame::ModeListDelItem(TRepMode mode)
{
    if (m_modeList.removeAll(mode) > 0)
        refreshModeButtons();
}

void TSettingsFrame::SetModeList(const TModeList &value)
{
    for (TRepMode mode : allModes) {
        if (value.contains(mode))
            ModeListAddItem(mode);
        else
            ModeListDelItem(mode);
    }
    if (m_modeList.isEmpty())
        ModeListAddItem(rmdPreview);
    TRepMode mode = m_mode;
    if (!m_modeList.contains(mode))
        mode = m_modeList.first();
    SetRepMode(mode);
}

void TSettingsFrame::SetRepMode(TRepMode mode)
{
    if (!m_modeList.contains(mode))
        ModeListAddItem(mode);
    const bool changed = mode != m_mode;
    m_mode = mode;
    QAbstractButton *button = m_modeButtons->button(int(mode));
    Q_ASSERT_X(button && !button->isHidden(), "TSettingsFrame.SetRepMode",
               qPrintable(QStringLiteral("TSettingsFrame.SetRepMode: \"%1\" mode is not found in RG_Mode\n"
                                         "Check up source code \"TSettingsFrame\" component")
                              .arg(ModeName(mode))));
    button->setChecked(true);
    const bool pageChanged = m_pages->currentIndex() != int(mode);
    m_pages->setCurrentIndex(int(mode));
    if (pageChanged && mode == rmdByEmail) {
        m_btnFldrEmail->setEnabled(m_chkAddress->isChecked());
        m_sbFldrEmail->setEnabled(m_chkAddress->isChecked());
        m_emailList->setEnabled(m_chkAddress->isChecked());
    }
    const QColor accent = ColorToQColor(GetColorOfID(GetSources(), 98));
    for (QAbstractButton *b : m_modeButtons->buttons())
        setTextColor(b, b->isChecked() ? accent : QPalette().color(QPalette::WindowText));
    m_pnlSS1->setText(ModeName(mode));
    m_pnlSS1->setFixedWidth(m_pnlSS1->fontMetrics().horizontalAdvance(ModeName(mode)) + 17);
    m_pnlSS4->setFixedWidth(24);
    widenToShortStyle();
    if (changed) {
        fire(OnChangeMode);
        settingsChanged();
    }
}

void TSettingsFrame::widenToShortStyle()
{
    const int needed = m_pnlSS1->width() + m_pnlSS2->width() + m_pnlSS3->width() + 24;
    int x = 0;
    for (QWidget *part : {static_cast<QWidget *>(m_pnlSS1), static_cast<QWidget *>(m_pnlSS2),
                          static_cast<QWidget *>(m_pnlSS3), static_cast<QWidget *>(m_pnlSS4)}) {
        part->setGeometry(x, 0, part->width(), m_shortStyleHeight);
        x += part->width();
    }
    if (width() < needed)
        resize(needed, height());
    if (parentWidget() && parentWidget()->width() < width())
        parentWidget()->resize(width(), parentWidget()->height());
}

bool TSettingsFrame::GetAutoPrint() const
{
    return m_chkAutoPrint->isChecked();
}

void TSettingsFrame::SetAutoPrint(bool value)
{
    // Auto print needs a printer to print on.
    value = value && m_hasPrinter && m_printers->count() > 0;
    m_copies->setEnabled(value);
    m_printers->setEnabled(value);
    m_chkAutoPrint->setChecked(value);
    m_flatAutoPrint->setChecked(value);
    colourBoxes();
}

int TSettingsFrame::Copies() const
{
    return m_copies->value();
}

void TSettingsFrame::SetCopies(int value)
{
    m_copies->setValue(value);
}

void TSettingsFrame::SetPrinterIndex(int value)
{
    if (value < 0 || value >= m_printers->count())
        return;
    m_printerIndex = value;
    m_printers->setCurrentIndex(value);
}

bool TSettingsFrame::GetPrintersExists() const
{
    return m_hasPrinter && m_printers->count() > 0;
}

bool TSettingsFrame::GetUseCurrentRecord() const
{
    return m_chkUseCurrentRecord->isChecked();
}

void TSettingsFrame::SetUseCurrentRecord(bool value)
{
    m_chkUseCurrentRecord->setChecked(value);
    m_flatCurrentRecord->setChecked(value);
    colourBoxes();
}

void TSettingsFrame::SetUseCurrentRecordEnabled(bool value)
{
    m_chkUseCurrentRecord->setEnabled(value);
    m_flatCurrentRecord->setEnabled(value);
}

bool TSettingsFrame::UseCurrentRecordEnabled() const
{
    return m_chkUseCurrentRecord->isEnabled();
}

void TSettingsFrame::SetUseCurrentRecordVisible(bool value)
{
    m_chkUseCurrentRecord->setVisible(value);
    m_flatCurrentRecord->setVisible(value);
}

bool TSettingsFrame::UseCurrentRecordVisible() const
{
    return !m_chkUseCurrentRecord->isHidden();
}

void TSettingsFrame::colourBoxes()
{
    const QColor accent = ColorToQColor(GetColorOfID(GetSources(), 99));
    const QColor text = QPalette().color(QPalette::WindowText);
    for (QCheckBox *box : {m_chkAutoPrint, m_chkUseCurrentRecord})
        setTextColor(box, box->isChecked() ? accent : text);
    m_flatAutoPrint->RefreshColor();
    m_flatCurrentRecord->RefreshColor();
}

void TSettingsFrame::currentRecordClicked(QCheckBox *clicked)
{
    SetUseCurrentRecord(clicked->isChecked());
    fire(OnCurrentRecChange);
    settingsChanged();
}

void TSettingsFrame::autoPrintClicked(QCheckBox *clicked)
{
    SetAutoPrint(clicked->isChecked());
    fire(OnAutoPrintChange);
    settingsChanged();
}

void TSettingsFrame::SetIsNewFileName(bool value)
{
    const bool changed = value != m_newFileName;
    m_newFileName = value;
    m_chkSaveNewFile1->setChecked(value);
    m_chkSaveNewFile2->setChecked(value);
    if (changed)
        settingsChanged();
}

bool TSettingsFrame::GetUseCurrentAddress() const
{
    return m_chkAddress->isChecked();
}

void TSettingsFrame::SetUseCurrentAddress(bool value)
{
    m_chkAddress->setChecked(value);
    addressClicked();
}

void TSettingsFrame::showBadChars(int nameId, const QString &value) const
{
    ZavDialogs::message(GetSourceString(121),
                        GetSourceString(nameId) + QStringLiteral(":\n") + GetSourceString(122)
                            + QLatin1Char('\n') + value,
                        ZavDialogs::Icon::Error);
}

bool TSettingsFrame::acceptFolder(const QString &value, int nameId) const
{
    if (CheckCharOfPathName(value))
        return true;
    showBadChars(nameId, value);
    return false;
}

QString TSettingsFrame::GetFldrSavingRep() const
{
    return GetFullPath(m_eFldrSavingRep->text());
}

void TSettingsFrame::SetFldrSavingRep(const QString &value)
{
    if (acceptFolder(value, 114))
        m_eFldrSavingRep->setText(GetFullPath(value));
}

QString TSettingsFrame::GetFldrSendRep() const
{
    return GetFullPath(m_eFldrSendRep->text());
}

void TSettingsFrame::SetFldrSendRep(const QString &value)
{
    if (acceptFolder(value, 115))
        m_eFldrSendRep->setText(GetFullPath(value));
}

QString TSettingsFrame::GetFldrEmailAddr() const
{
    const QString folder = GetFldrSendRep();
    const QString address = GetCurrentEmail();
    if (folder.isEmpty() || address.isEmpty() || !acceptEmail(address))
        return QString();
    return folder + address;
}

void TSettingsFrame::SetFldrEmailAddr(const QString &path)
{
    const QFileInfo info(withoutDelimiter(path));
    SetFldrSendRep(info.path() == QLatin1String(".") ? QString() : info.path());
    if (!GetFldrSendRep().isEmpty())
        SetCurrentEmail(info.fileName());
}

// An addressee names a folder inside the send folder: "." and ".." would name the send
// folder itself or the one above it.
bool TSettingsFrame::acceptEmail(const QString &text) const
{
    const QString name = text.trimmed();
    return !holdsAnyOf(text, InvalidCharsOfEMailName) && name != QLatin1String(".") && name != QLatin1String("..");
}

QString TSettingsFrame::GetCurrentEmail() const
{
    return m_emailList->currentText().trimmed();
}

void TSettingsFrame::SetCurrentEmail(const QString &text)
{
    if (!acceptEmail(text)) {
        showBadChars(119, text);
        return;
    }
    m_emailList->setEditText(text);
}

QStringList TSettingsFrame::GetEmailList() const
{
    QStringList list;
    for (int i = 0; i < m_emailList->count(); ++i)
        list.append(m_emailList->itemText(i));
    return list;
}

void TSettingsFrame::SetEmailList(const QStringList &list)
{
    const QString current = m_emailList->currentText();
    m_emailList->clear();
    for (const QString &line : list) {
        if (acceptEmail(line))
            m_emailList->addItem(line);
    }
    m_emailList->setEditText(current);
}

int TSettingsFrame::GetEmailIndex() const
{
    return m_emailList->currentIndex();
}

void TSettingsFrame::SetEmailIndex(int value)
{
    m_emailList->setCurrentIndex(value);
}

void TSettingsFrame::AddEmail(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || m_emailList->findText(address, Qt::MatchExactly) >= 0)
        return;
    const QString current = m_emailList->currentText();
    m_emailList->insertItem(0, address);
    while (m_emailList->count() > maxAddresses)
        m_emailList->removeItem(m_emailList->count() - 1);
    m_emailList->setEditText(current);
}

void TSettingsFrame::DelEmail(const QString &text)
{
    const int index = m_emailList->findText(text.trimmed(), Qt::MatchExactly);
    if (index >= 0)
        m_emailList->removeItem(index);
}

void TSettingsFrame::emailPicked(int index)
{
    const QString entry = m_emailList->itemText(index);
    if (acceptEmail(entry))
        return;
    showBadChars(119, entry);
    m_emailList->removeItem(index);
    m_emailList->setEditText(QString());
}

void TSettingsFrame::addressClicked()
{
    const bool on = m_chkAddress->isChecked();
    if (on && m_emailList->currentIndex() < 0 && m_emailList->count() > 0)
        m_emailList->setCurrentIndex(0);
    m_btnFldrEmail->setEnabled(on);
    m_sbFldrEmail->setEnabled(on);
    m_emailList->setEnabled(on);
    m_emailList->lineEdit()->deselect();
    settingsChanged();
}

void TSettingsFrame::BrowseSavingFolder()
{
    QString folder = m_eFldrSavingRep->text();
    if (BrowseDirectory(GetSourceString(114), QStringLiteral("/"), folder))
        SetFldrSavingRep(folder);
}

void TSettingsFrame::BrowseSendFolder()
{
    QString folder = GetFldrSendRep();
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    if (BrowseDirectory(GetSourceString(115), QStringLiteral("/"), folder))
        SetFldrSendRep(folder);
}

void TSettingsFrame::BrowseEmailFolder()
{
    const QString sendFolder = GetFldrSendRep();
    QString chosen = GetFldrEmailAddr();
    if (!BrowseDirectory(GetSourceString(119), sendFolder.isEmpty() ? QStringLiteral("/") : sendFolder, chosen))
        return;
    const QFileInfo info(withoutDelimiter(chosen));
    const QString parent = info.path();
    const QString name = info.fileName();
    if (withoutDelimiter(parent).toUpper() != withoutDelimiter(sendFolder).toUpper()) {
        const QString question = GetSourceString(116) + QStringLiteral("\na)  ") + sendFolder
            + QStringLiteral("\nb)  ") + parent + QStringLiteral(" ?");
        if (!ZavDialogs::askYesNo(GetSourceString(117), question))
            return;
    }
    SetFldrEmailAddr(parent + QLatin1Char('/') + name);
    AddEmail(name);
}

void TSettingsFrame::prepareEmailMenu()
{
    QAction *item = m_menuEmail->actions().value(0);
    const QString sendFolder = GetFldrSendRep();
    const QString address = GetCurrentEmail();
    const bool enabled = !sendFolder.isEmpty() && QFileInfo(sendFolder).isDir() && !address.isEmpty();
    item->setEnabled(enabled);
    if (enabled) {
        const QString folder = GetFldrEmailAddr();
        item->setText(GetSourceString(QFileInfo(folder).isDir() ? 123 : 124) + QLatin1Char(' ') + folder);
    } else {
        const QString unknown(3, QLatin1Char('?'));
        item->setText((sendFolder.isEmpty() ? unknown + QLatin1Char('/') : sendFolder)
                      + (address.isEmpty() ? unknown : address));
    }
}

bool TSettingsFrame::GetShortStyle() const
{
    return !m_pnlShortStyle->isHidden();
}

void TSettingsFrame::SetShortStyle(bool value)
{
    m_pnlShortStyle->setVisible(value);
    m_pnlLongStyle->setVisible(!value);
    const int h = value ? m_shortStyleHeight : m_longStyleHeight;
    setFixedHeight(h);
    m_pnlShortStyle->setGeometry(0, 0, width(), m_shortStyleHeight);
    if (parentWidget())
        parentWidget()->updateGeometry();
}

void TSettingsFrame::SetHotTrack(bool value)
{
    m_hotTrack = value;
    m_flatAutoPrint->SetHotTrack(value);
    m_flatCurrentRecord->SetHotTrack(value);
}

void TSettingsFrame::SetDeltaHeight(int value)
{
    bool resize = true;
    if (!m_loading && OnCanReDeltaHeight)
        OnCanReDeltaHeight(m_eventSender.data(), value, resize);
    if (!resize || value == m_deltaHeight)
        return;
    m_deltaHeight = value;
    reSize();
}

int TSettingsFrame::GetTopPanelHeight() const
{
    return m_pnl1->height();
}

void TSettingsFrame::SetTopPanelHeight(int value)
{
    value = qMax(20, value);
    if (value == m_pnl1->height())
        return;
    m_pnl1->setFixedHeight(value);
    reSize();
}

void TSettingsFrame::SetTopPanelsVisible(bool value)
{
    if (!value) {
        if (m_pnl1->height() > 0)
            m_savedPnl1Height = m_pnl1->height();
        if (m_pnl2->height() > 0)
            m_savedPnl2Height = m_pnl2->height();
        m_pnl1->setFixedHeight(0);
        m_pnl2->setFixedHeight(0);
    } else {
        m_pnl1->setFixedHeight(m_savedPnl1Height);
        m_pnl2->setFixedHeight(m_savedPnl2Height);
    }
    m_topPanelsVisible = value;
    m_pnl1->setVisible(value);
    m_pnl2->setVisible(value);
    reSize();
}

void TSettingsFrame::SetChangeStyleButtonsVisible(bool value)
{
    m_collapse->setVisible(value);
    m_expand->setVisible(value);
}

bool TSettingsFrame::ChangeStyleButtonsVisible() const
{
    return !m_collapse->isHidden();
}

void TSettingsFrame::reSize()
{
    const bool wasShort = GetShortStyle();
    const int modeArea = m_designedModeHeight + m_deltaHeight;
    const int w = qMax(width(), 300);
    m_rgMode->setGeometry(0, 0, 153, modeArea);
    m_bevel->setGeometry(157, 5, w - 161, modeArea - 5);
    m_pages->setGeometry(m_bevel->x() + 2, 7, m_bevel->contentsRect().width() - 4,
                         m_bevel->contentsRect().height() - 5);
    m_pnl3->setFixedHeight(modeArea);
    m_pnl1->setGeometry(0, 0, w, m_pnl1->height());
    m_collapse->setGeometry(w - 22, 2, 20, 20);
    m_pnl2->setGeometry(0, m_pnl1->height(), w, m_pnl2->height());
    m_pnl3->setGeometry(0, m_pnl1->height() + m_pnl2->height(), w, modeArea);
    m_longStyleHeight = m_pnl1->height() + m_pnl2->height() + m_pnl3->height();
    m_pnlLongStyle->setGeometry(0, 0, w, m_longStyleHeight);
    SetShortStyle(wasShort);
}

void TSettingsFrame::AddControlInTopPanel(QWidget *control)
{
    if (!control || control->parentWidget() == m_pnl1)
        return;
    const QPoint global = control->mapToGlobal(QPoint(0, 0));
    control->setParent(m_pnl1);
    control->move(m_pnl1->mapFromGlobal(global));
    control->show();
}

void TSettingsFrame::AddControl(TRepMode mode, QWidget *control)
{
    QWidget *page = m_pages->widget(int(mode));
    if (!control || !page)
        return;
    const int shown = m_pages->currentIndex();
    if (control->parentWidget() != page) {
        const QPoint global = control->mapToGlobal(QPoint(0, 0));
        control->setParent(page);
        control->move(page->mapFromGlobal(global));
        control->show();
    }
    m_pages->setCurrentIndex(shown);
    const int missing = control->geometry().bottom() + 1 - page->height();
    if (missing > 0)
        SetDeltaHeight(m_deltaHeight + missing);
}

bool TSettingsFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_pnl1)
            SetShortStyle(true);
        else if (watched == m_pnlSS1)
            SetShortStyle(false);
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QChar typed = KeyPressChar(key);
        if ((watched == m_eFldrSavingRep || watched == m_eFldrSendRep) && !typed.isNull()
            && InvalidCharsOfPathName.contains(typed))
            return true;
        if (watched == m_emailList->lineEdit()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_emailList->lineEdit()->selectAll();
                AddEmail(GetCurrentEmail());
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                DelEmail(GetCurrentEmail());
                m_emailList->setEditText(QString());
                return true;
            }
            if (!typed.isNull() && InvalidCharsOfEMailName.contains(typed))
                return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_copies && m_copies->text().trimmed().isEmpty())
            m_copies->setValue(1);
        if (watched == m_copies)
            m_copies->interpretText();
        if (auto *edit = qobject_cast<QLineEdit *>(watched);
            edit && (edit == m_eFldrSavingRep || edit == m_eFldrSendRep)) {
            QString t = edit->text();
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            edit->setText(t);
        }
        if (watched == m_emailList->lineEdit()) {
            m_emailList->setEditText(GetCurrentEmail());
            AddEmail(GetCurrentEmail());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TSettingsFrame::UpdateSource(TZavSources *sources)
{
    const TColor accent = GetColorOfID(sources, 99);
    m_flatAutoPrint->SetCheckedColor(accent);
    m_flatCurrentRecord->SetCheckedColor(accent);
    setTextColor(m_pnlSS1, ColorToQColor(accent));
    m_expand->setToolTip(GetTextOfID(sources, 126));
    m_collapse->setToolTip(GetTextOfID(sources, 125));
    m_chkAutoPrint->setText(GetTextOfID(sources, 108));
    m_chkAutoPrint->adjustSize();
    m_flatAutoPrint->setText(GetTextOfID(sources, 108));
    m_flatAutoPrint->adjustSize();
    m_pnlSS2->setFixedWidth(m_flatAutoPrint->width() + 10 + 40);
    m_label1->setText(GetTextOfID(sources, 109));
    m_label1->adjustSize();
    m_label2->setText(GetTextOfID(sources, 110));
    m_label2->adjustSize();
    m_chkUseCurrentRecord->setText(GetTextOfID(sources, 111));
    m_chkUseCurrentRecord->adjustSize();
    m_flatCurrentRecord->setText(GetTextOfID(sources, 111));
    m_flatCurrentRecord->adjustSize();
    m_pnlSS3->setFixedWidth(m_flatCurrentRecord->width() + 10 + 40);
    m_pnlSS4->setFixedWidth(24);
    m_chkSaveNewFile2->setText(GetTextOfID(sources, 112));
    m_chkSaveNewFile1->setText(GetTextOfID(sources, 113));
    m_chkAddress->setText(GetTextOfID(sources, 118));
    m_chkAddress->adjustSize();
    m_label3->setText(QStringLiteral("  (") + GetTextOfID(sources, 119) + QStringLiteral(")  "));
    m_label3->adjustSize();
    m_label3->move(m_chkAddress->geometry().right() + 1, m_chkAddress->y() + 2);
    for (QMenu *menu : {m_menuSave, m_menuSend, m_menuEmail})
        menu->actions().value(0)->setText(GetTextOfID(sources, 130));
    m_modeNames = {GetTextOfID(sources, 127), GetTextOfID(sources, 128), GetTextOfID(sources, 129)};
    m_btnFldrSendRep->setToolTip(GetTextOfID(sources, 142));
    m_btnFldrEmail->setToolTip(GetTextOfID(sources, 143));
    m_btnFldrSavingRep->setToolTip(GetTextOfID(sources, 144));
    colourBoxes();
    refreshModeButtons();
    if (!m_modeList.isEmpty())
        SetRepMode(m_mode);
}

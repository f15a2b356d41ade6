/*
 * Sets up the host window, fills it from the database and empties it again around every change of
 * user or menu. The constructor makes the fixed part: images, actions, bars, message handle,
 * window menu and tray icon, each step using what the earlier ones made. Build then adds the part
 * that depends on the login: service buttons, menus, panels and plug-ins. ClearConfiguration takes
 * that part away and must run before it is built anew, as Rebuild, ChgUserExecute and closeEvent
 * show. Texts stay in their source language until the first showEvent, and a language choice waits
 * as a pending pair until closeEvent stores it.
 */
#include "MainPultronIMPL.h"

#include "DMIMPL.h"
#include "dialogs.h"
#include "systemfolders.h"
#include "uHomeTuning.h"
#include "uHostHandshake.h"
#include "uHostSchema.h"
#include "uHostWindows.h"
#include "uLanguagesDM.h"
#include "uComLanguages.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"
#include "uPultronPlugins.h"
#include "uSplash.h"
#include "uStatusPanel.h"
#include "uTrayIcon.h"
#include "uHostPlacement.h"
#include "uZavResLib.h"
#include "versioninfo.h"
#include "windowhandle.h"
#include "windowregistry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QActionGroup>
#include <QtGui/QMoveEvent>
#include <QtGui/QStatusTipEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QWindow>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>

namespace {

constexpr quint32 ErrorFlags = win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal | win::MessageBoxFlag::IconError;

// Indexed by panel number. Entry 0 is empty because that panel carries the hints and
// SetStatusPanel refuses it. The other labels also serve as keys for TranslateHostText, so
// changing one here loses its translation.
const char *const PanelLabels[] = {"", "Сервер", "Oracle Home", "Схема БД", "Пользователь", "Допуск"};

// The status bar's panels are made as TStatusPanel (CreateStatusBar).
TStatusPanel *panelOf(QLabel *label)
{
    return static_cast<TStatusPanel *>(label);
}

bool isConfiguration(const QAction *action)
{
    // An action without the property gives an invalid variant, which reads as 0, so the window's
    // own menus and buttons do not match and survive ClearConfiguration.
    return action->property("tag").toInt() == 1;
}

QString trimmedWhat(const std::exception &e)
{
    return QString::fromUtf8(e.what()).trimmed();
}

// The window's fixed images 0..10, in the order of the resource module's bitmaps that
// replace them: settings, change of connection, find, sort, report, filter, refresh,
// three spares, exit; service images follow them.
void fillFixedImages(TImageList &list)
{
    QStyle *style = QApplication::style();
    // The position in this array is the image index passed to FixedIcon. There must be eleven
    // entries: LoadZavResImages writes to indexes 0 to 10, and ClearConfiguration cuts the lists
    // back to 11.
    const QStyle::StandardPixmap pixmaps[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_BrowserReload, QStyle::SP_FileDialogContentsView,
        QStyle::SP_ArrowDown, QStyle::SP_FileDialogInfoView, QStyle::SP_FileDialogListView,
        QStyle::SP_DialogResetButton, QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
        QStyle::SP_DialogCloseButton};
    for (QStyle::StandardPixmap p : pixmaps)
        list.Add(style->standardIcon(p));
}

// The resource module's tool-bar bitmaps for images 0 to 10: small buttons, then large.
constexpr int ZavResSmall[] = {60, 350, 1, 2, 3, 4, 351, 13, 14, 15, 61};
// Both tables are read with the same index, so they must stay in step: image 6, refresh, is bitmap
// 351 when small and 353 when large.
constexpr int ZavResLarge[] = {62, 352, 16, 17, 18, 19, 353, 20, 21, 22, 63};

// A glyph made transparent by the colour of its bottom-left pixel, optionally cut to
// a square of its smaller side, then sized to the list.
QIcon glyphIcon(const QPixmap &bitmap, int size, bool square)
{
    // The conversion gives every pixel 32 bits with an alpha channel. The loop below depends on
    // it, as it treats a scan line as an array of QRgb.
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // Read before the loop, since the loop clears this very pixel when it reaches the last row.
    // The bitmap must not be null; LoadZavResImages checks that before calling.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    if (square) {
        const int side = qMin(image.width(), image.height());
        // The square is taken from the top left corner: a bitmap of 32 by 16 keeps its left 16 by
        // 16 pixels, and whatever lies to the right is dropped.
        image = image.copy(0, 0, side, side);
    }
    // The fast transformation picks existing pixels and does not blend them, so the edge between
    // glyph and transparent ground stays hard. Without the square cut, a bitmap with unequal sides
    // is stretched to fit.
    return QIcon(QPixmap::fromImage(image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

} // namespace

void ReadHostVersion(TFileVerInfo &Info)
{
    const win::VersionInfo version = win::fileVersionInfo(QCoreApplication::applicationFilePath());
    const QStringList tables = version.stringTables();
    // Without string tables just the file version is filled in, and the other fields keep what the
    // caller had in them.
    if (tables.isEmpty()) {
        Info.FileVersion = version.fileVersion();
        return;
    }
    // The preferred table is used when the program has it, otherwise the first one listed. A key
    // missing from the chosen table becomes an empty string; the other tables are not searched for
    // it.
    const QString table = tables.contains(QStringLiteral("041904E3")) ? QStringLiteral("041904E3") : tables.first();
    auto read = [&](const char *key) { return version.value(table, QString::fromLatin1(key)).value_or(QString()); };
    Info.InternalName = read("InternalName");
    Info.FileDescription = read("FileDescription");
    Info.FileVersion = read("FileVersion");
    Info.LegalCopyright = read("LegalCopyright");
    Info.ProductVersion = read("ProductVersion");
    Info.Comments = read("Comments");
}

TfmMain::TfmMain(QWidget *parent)
    : QMainWindow(parent)
    , m_versionInfo(std::make_unique<TFileVerInfo>())
{
    setObjectName(QStringLiteral("fmMain"));
    ReadHostVersion(*m_versionInfo);
    MiniTB = IsMiniTB();
    Title = GetAppTitle();
    setWindowTitle(Title);
    // In the mini layout both lists have size 16. FixedIcon then adds one pixmap per icon, and
    // LoadZavResImages takes the small bitmaps for both lists.
    m_ilLarge.Size = MiniTB ? 16 : 32;
    m_ilSmall.Size = 16;
    fillFixedImages(m_ilLarge);
    fillFixedImages(m_ilSmall);
    // Must come between filling the lists and CreateActions: it replaces list entries by index,
    // and FixedIcon copies the pixmaps into the actions, which would not notice a later
    // replacement.
    LoadZavResImages();
    CreateActions();
    CreateMenu();
    CreateToolBar();
    CreateStatusBar();
    m_manager.OnServiceCaption = [this](const QString &name) { SetServiceCaption(name); };
    m_handle = new win::WindowHandle(QStringLiteral("TfmMain"), this);
    // Messages other than WM_HOSTREQUEST are answered with 0. The handler captures this window,
    // which is also given to the handle as its parent.
    m_handle->setHandler([this](quint32 msg, quintptr w, qintptr l) -> qintptr {
        return msg == WM_HOSTREQUEST ? HandleHostRequest(w, l) : 0;
    });
    SetApplicationMainWindow(m_handle->handle());
    SetHostMainForm(this);
    // Needs the menu bar, tool bar and status bar to exist, because ApplySystemMenu at its end may
    // dock the window, and FitToScreen then adds up the heights of all three.
    CreateSystemMenu();
    CreateTray();
    for (int digit = 0; digit <= 9; ++digit) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + digit)), this);
        // The digit is captured by value, so each shortcut keeps its own number after the loop has
        // moved on. The shortcuts exist before any service button does; ClickServiceButton returns
        // false when it finds no match.
        connect(shortcut, &QShortcut::activated, this, [this, digit] { ClickServiceButton(digit); });
    }
}

TfmMain::~TfmMain()
{
    // Covers a window that is destroyed without having been closed; closeEvent makes the same
    // call.
    ClearConfiguration();
    // Both registrations are taken back only if they still point to this window, so that a
    // successor that has registered itself meanwhile is not wiped out.
    if (ApplicationMainWindow() == Handle())
        SetApplicationMainWindow(0);
    if (HostMainForm() == this)
        SetHostMainForm(nullptr);
}

quintptr TfmMain::Handle() const
{
    return m_handle ? m_handle->handle() : 0;
}

void TfmMain::CreateActions()
{
    // Takes the member pointer by reference and assigns it, so the bars made later can use it. An
    // image index of -1 leaves the action without an icon, and an empty key sequence leaves it
    // without a shortcut.
    auto make = [this](QAction *&action, const char *name, const QString &caption, int image, QKeySequence key = {}) {
        action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(caption);
        if (image >= 0)
            action->setIcon(FixedIcon(image));
        if (!key.isEmpty())
            action->setShortcut(key);
    };
    make(acConfig, "acConfig", QStringLiteral("Настройки"), 0);
    make(acShowCnfg, "acShowCnfg", QStringLiteral("Настройка меню"), -1);
    make(acShemaCfg, "acShemaCfg", QStringLiteral("Настройка схем"), -1);
    make(acRefreshCfg, "acRefreshCfg", QStringLiteral("Обновить меню"), 6);
    make(acChgUser, "acChgUser", QStringLiteral("Изменение соединения"), 1);
    make(acExit, "acExit", QStringLiteral("Выход"), 10);
    make(acFind, "acFind", QStringLiteral("Поиск"), 2, QKeySequence(Qt::CTRL | Qt::Key_F));
    make(acSort, "acSort", QStringLiteral("Сортировка"), 3, QKeySequence(Qt::CTRL | Qt::Key_S));
    make(acReport, "acReport", QStringLiteral("Отчет"), 4, QKeySequence(Qt::CTRL | Qt::Key_R));
    make(acFilter, "acFilter", QStringLiteral("Фильтрация"), 5, QKeySequence(Qt::CTRL | Qt::Key_A));
    make(acAbout, "acAbout", QStringLiteral("О программе"), -1, QKeySequence(Qt::CTRL | Qt::Key_I));
    make(acSrvInfo, "acSrvInfo", QStringLiteral("Список сервисов"), -1);
    make(acPingDll, "acPingDll", QStringLiteral("Список всех библиотек"), -1);
    make(acHomeTuning, "acHomeTuning", QStringLiteral("Настройка \"Oracle Home\""), -1);
    connect(acFind, &QAction::triggered, this, [this] { Forward(&TServiceItem::ShowFind); });
    connect(acSort, &QAction::triggered, this, [this] { Forward(&TServiceItem::ShowSort); });
    connect(acReport, &QAction::triggered, this, [this] { Forward(&TServiceItem::ShowReport); });
    connect(acFilter, &QAction::triggered, this, [this] { Forward(&TServiceItem::ShowFilter); });
    connect(acChgUser, &QAction::triggered, this, &TfmMain::ChgUserExecute);
    connect(acShemaCfg, &QAction::triggered, this, &TfmMain::ShowSchemeCfg);
    connect(acRefreshCfg, &QAction::triggered, this, &TfmMain::RefreshCfgExecute);
    connect(acShowCnfg, &QAction::triggered, this, &TfmMain::ShowMenuConfig);
    connect(acConfig, &QAction::triggered, this, [this] {
        // The settings dialog may have changed the two options shown in the window menu, so their
        // check marks and the docking are read again when it returns true.
        if (HostWindows().ShowHostSettings(this))
            ApplySystemMenu();
    });
    connect(acHomeTuning, &QAction::triggered, this, [] { HostWindows().ShowHomeDialog(); });
    connect(acSrvInfo, &QAction::triggered, this, [this] { ShowVersionList(false); });
    connect(acPingDll, &QAction::triggered, this, [this] { ShowVersionList(true); });
    connect(acAbout, &QAction::triggered, this, [this] { HostWindows().ShowAboutBoxLangSupport(LangId, false); });
    connect(acExit, &QAction::triggered, this, &QWidget::close);
}

void TfmMain::LoadZavResImages()
{
    // Without the resource module the standard style icons from fillFixedImages stay. The same
    // holds for a single bitmap that is null, so the two sources can mix within one list.
    if (!HZavResInst())
        return;
    const int *large = MiniTB ? ZavResSmall : ZavResLarge;
    for (int i = 0; i <= 10; ++i) {
        const QPixmap big = ZavResBitmap(large[i]);
        if (!big.isNull())
            m_ilLarge.Images[i] = glyphIcon(big, m_ilLarge.Size, false);
        const QPixmap small = ZavResBitmap(ZavResSmall[i]);
        if (!small.isNull())
            m_ilSmall.Images[i] = glyphIcon(small, m_ilSmall.Size, true);
    }
}

// One icon with the small image for menus and the large one for the tool bar.
QIcon TfmMain::FixedIcon(int Index) const
{
    QIcon icon;
    icon.addPixmap(m_ilSmall.Images.at(Index).pixmap(m_ilSmall.Size));
    if (m_ilLarge.Size != m_ilSmall.Size)
        icon.addPixmap(m_ilLarge.Images.at(Index).pixmap(m_ilLarge.Size));
    return icon;
}

void TfmMain::CreateTray()
{
    acRestore = new QAction(QStringLiteral("Восстановить"), this);
    acRestore->setObjectName(QStringLiteral("acRestore"));
    connect(acRestore, &QAction::triggered, this, &TfmMain::RestoreExecute);
    auto *pmPopup = new QMenu(this);
    pmPopup->setObjectName(QStringLiteral("pmPopup"));
    pmPopup->addAction(acRestore);
    pmPopup->addSeparator();
    pmPopup->addAction(acExit);
    tiTray = new TTrayIcon(this);
    tiTray->SetActive(false);
    tiTray->SetPopupMenu(pmPopup);
    // An application without a window icon falls back to image 0, so the tray never gets a null
    // icon from here as long as that image is present.
    tiTray->SetIcon(QApplication::windowIcon().isNull() ? m_ilSmall.Images.at(0) : QApplication::windowIcon());
    tiTray->SetHint(windowTitle());
    tiTray->OnDblClick = [this](QObject *) { RestoreExecute(); };
}

void TfmMain::RestoreExecute()
{
    tiTray->SetActive(false);
    showNormal();
    raise();
    activateWindow();
}

void TfmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Other state changes, such as maximizing or restoring, and a minimize with the option
    // switched off leave the window to its default handling.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !IsHideMinimized())
        return;
    tiTray->SetActive(true);
    // Without a notification area the window stays on the task bar, or it could not
    // be brought back.
    if (tiTray->IsRegistered())
        hide();
}

bool TfmMain::event(QEvent *event)
{
    // Every hint of the window shows in the first status panel.
    if (event->type() == QEvent::StatusTip) {
        // A tip is set off by one leading space, and an empty tip clears the panel. Returning true
        // keeps the event from QMainWindow, which would show the same text as a temporary message
        // of the status bar.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        panelOf(m_panels[0])->setFullText(tip.isEmpty() ? QString() : u' ' + tip);
        return true;
    }
    return QMainWindow::event(event);
}

void TfmMain::CreateSystemMenu()
{
    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName(QStringLiteral("SystemMenu"));
    auto add = [this](int id, const QString &text, bool checkable) {
        QAction *action = m_systemMenu->addAction(text);
        // The id is kept in the action's data, where SystemAction looks it up. The order of the
        // entries matters too: SetDocked relies on the place that the move command has after the
        // separator.
        action->setData(id);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, id] { SysCommand(id); });
        return action;
    };
    add(SC_HIDEMINIMIZED, HostTexts::HideMinimized, true);
    add(SC_FORMTOP, HostTexts::ToTop, true);
    m_systemMenu->addSeparator()->setData(SC_SEPARATOR);
    add(SC_MOVE, QStringLiteral("&Move"), false);
    add(SC_MINIMIZE, QStringLiteral("Mi&nimize"), false);
    add(SC_CLOSE, QStringLiteral("&Close"), false);
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(shortcut, &QShortcut::activated, this, [this] { m_systemMenu->popup(mapToGlobal(QPoint(0, 0))); });
    // Comes last because it looks up the two checkable entries without testing for null.
    ApplySystemMenu();
}

QAction *TfmMain::SystemAction(int Id) const
{
    for (QAction *action : m_systemMenu->actions()) {
        if (action->data().toInt() == Id)
            return action;
    }
    // Null is an expected answer for SC_MOVE: that is how SetDocked learns that the command has
    // already been removed.
    return nullptr;
}

void TfmMain::ApplySystemMenu()
{
    // The stored settings decide the marks, not the click that toggled an entry. setChecked does
    // not emit triggered, so SysCommand is not started again from here.
    SystemAction(SC_HIDEMINIMIZED)->setChecked(IsHideMinimized());
    SystemAction(SC_FORMTOP)->setChecked(IsFormTop());
    SetDocked(IsFormTop());
}

// Docked, the window keeps to the top of the screen and offers no move command.
void TfmMain::SetDocked(bool Docked)
{
    m_docked = Docked;
    QAction *move = SystemAction(SC_MOVE);
    // Each branch also tests whether the move command is there, so repeated calls with the same
    // state neither remove it twice nor insert a second one. FitToScreen runs just at the change
    // to docked.
    if (Docked && move) {
        m_systemMenu->removeAction(move);
        delete move;
        move = nullptr;
        FitToScreen();
    } else if (!Docked && !move) {
        // With the move command gone, the entries are hide 0, top 1, separator 2, minimize 3 and
        // close 4. Inserting before index 3 therefore puts move back between the separator and
        // minimize. A new entry above them would need another index here.
        QAction *before = m_systemMenu->actions().value(3);
        move = new QAction(QStringLiteral("&Move"), m_systemMenu);
        move->setData(SC_MOVE);
        connect(move, &QAction::triggered, this, [this] { SysCommand(SC_MOVE); });
        m_systemMenu->insertAction(before, move);
    }
}

void TfmMain::SysCommand(int Id)
{
    switch (Id) {
    case SC_HIDEMINIMIZED:
        // The setting is inverted and then read back through ApplySystemMenu, so the mark follows
        // what was really stored. The top option below works the same way and may also dock or
        // release the window.
        SetHideMinimized(!IsHideMinimized());
        ApplySystemMenu();
        break;
    case SC_FORMTOP:
        SetFormTop(!IsFormTop());
        ApplySystemMenu();
        break;
    case SC_MOVE:
        // The native window handle is null until Qt has created the window, and the command then
        // does nothing.
        if (windowHandle())
            windowHandle()->startSystemMove();
        break;
    case SC_MINIMIZE:
        showMinimized();
        break;
    case SC_CLOSE:
        close();
        break;
    default:
        break;
    }
}

void TfmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Window managers that honour positions (X11) keep a docked window at the top.
    if (m_docked && pos() != QPoint(0, 0))
        move(0, 0);
}

void TfmMain::CreateMenu()
{
    QMenuBar *mmMenu = menuBar();
    mmMenu->setObjectName(QStringLiteral("mmMenu"));
    miFile = mmMenu->addMenu(QStringLiteral("&Файл"));
    miFile->setObjectName(QStringLiteral("miFile"));
    miFile->addAction(acConfig);
    miFile->addAction(acShowCnfg);
    miFile->addAction(acHomeTuning);
    miFile->addAction(acShemaCfg);
    miLang = miFile->addMenu(QStringLiteral("Язык"));
    miLang->setObjectName(QStringLiteral("miLang"));
    // A submenu is hidden through its menu action. This one stays hidden until BuildLanguageMenu
    // finds a language for the user, and the plug-in menu below until LoadPlugins finds a plug-in.
    miLang->menuAction()->setVisible(false);
    miPlugins = miFile->addMenu(QStringLiteral("Модули расширения"));
    miPlugins->setObjectName(QStringLiteral("miPlugins"));
    miPlugins->menuAction()->setVisible(false);
    miFile->addSeparator();
    miFile->addAction(acRefreshCfg);
    miFile->addAction(acChgUser);
    miFile->addSeparator();
    miFile->addAction(acExit);
    miHelp = mmMenu->addMenu(QStringLiteral("&Справка"));
    miHelp->setObjectName(QStringLiteral("miHelp"));
    miHelp->addAction(acAbout);
    miHelp->addSeparator();
    miHelp->addAction(acSrvInfo);
    miHelp->addAction(acPingDll);
}

void TfmMain::CreateToolBar()
{
    tbMain = addToolBar(QStringLiteral("tbMain"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    // The large list's size decides the button size, 16 in the mini layout and 32 otherwise. The
    // buttons share their actions with the menus, so hiding an action such as acChgUser removes it
    // from both.
    tbMain->setIconSize(QSize(m_ilLarge.Size, m_ilLarge.Size));
    if (!MiniTB)
        tbMain->setMinimumHeight(40);
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbMain->addSeparator();
    tbMain->addAction(acConfig);
    tbMain->addAction(acChgUser);
    tbMain->addSeparator();
    tbMain->addAction(acRefreshCfg);
    tbMain->addSeparator();
    for (QAction *a : {acFind, acSort, acReport, acFilter})
        tbMain->addAction(a);
    tbMain->addSeparator();
    tbMain->addAction(acExit);
}

void TfmMain::CreateStatusBar()
{
    QStatusBar *sbStatus = statusBar();
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    // The hints take what the others leave; the server's address gives way before the
    // schema, the user and the access configuration are cut.
    for (int i = 0; i < 6; ++i) {
        auto *panel = new TStatusPanel(i == 0 ? Qt::ElideRight : i == 1 ? Qt::ElideMiddle : Qt::ElideNone, sbStatus);
        // The Ignored policy stops a long hint from asking for more width, while the stretch of 1
        // given below lets this panel take the free space.
        if (i == 0)
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_panels[size_t(i)] = panel;
        sbStatus->addPermanentWidget(panel, i == 0 ? 1 : 0);
    }
}


void TfmMain::SetStatusPanel(int Index, const QString &Value)
{
    // Panel 0 belongs to the hints written by event(), so callers cannot set it here; an index
    // outside 1 to 5 is ignored.
    if (Index < 1 || Index > 5)
        return;
    // Panel 2 bears a product name and is not translated. With the value ABC, panel 3 shows its
    // translated label followed by : 'ABC'. The value is put into the literal before the label is
    // joined on, so a percent sign in a label does no harm.
    const QString label = Index == 2 ? QString::fromUtf8(PanelLabels[Index]) : TranslateHostText(QString::fromUtf8(PanelLabels[Index]));
    panelOf(m_panels[size_t(Index)])->setFullText(label + QStringLiteral(": '%1'").arg(Value));
}

QString TfmMain::StatusPanelText(int Index) const
{
    // Index 0 returns the current hint. An index outside 0 to 5 throws std::out_of_range, unlike
    // SetStatusPanel, which ignores it.
    return panelOf(m_panels.at(size_t(Index)))->fullText();
}

void TfmMain::SetServiceCaption(const QString &Name)
{
    setWindowTitle(Name.isEmpty() ? Title : Title + QStringLiteral(" - ") + Name);
}

qintptr TfmMain::HandleHostRequest(quintptr WParam, qintptr LParam)
{
    // WParam is the handle of the window that asks and LParam names the answer it wants. A request
    // that bears the host's own handle is refused with -1, so the host does not send the answers
    // to itself.
    if (WParam == Handle())
        return -1;
    win::WindowRegistry &registry = win::WindowRegistry::instance();
    // Both records live on this stack frame and are sent by address, so a receiver must take what
    // it needs before its message handler returns.
    TPultronInfo info;
    info.Answered = true;
    info.FileVerInfo = *m_versionInfo;
    THostConnect hostConnect;
    hostConnect.SchemaName = HostSchemaText(Scheme);
    // Without a data module the session is null, and the connect message still goes out with it; a
    // receiver has to allow for that.
    hostConnect.Session = DM ? &DM->CommonSession() : nullptr;
    auto sendInfo = [&] { return registry.sendMessage(WParam, WM_PULTRONINFO, Handle(), qintptr(&info)); };
    auto sendConnect = [&] { return registry.sendMessage(WParam, WM_HOSTCONNECT, Handle(), qintptr(&hostConnect)); };
    switch (LParam) {
    case WM_HOSTREQUEST: {
        // The full handshake has two steps: the session is offered only after the version record
        // was accepted with HOST_ANSWER_OK. Any other answer goes back to the asker, and no
        // connect message is sent.
        const qintptr first = sendInfo();
        return first == HOST_ANSWER_OK ? sendConnect() : first;
    }
    case WM_PULTRONINFO:
        return sendInfo();
    case WM_HOSTCONNECT:
        return sendConnect();
    default:
        return -1;
    }
}

bool TfmMain::Build()
{
    try {
        // Thrown into the handler below, so that a missing data module ends the application by the
        // same path as a failed query.
        if (!DM)
            throw std::runtime_error("TDM - DataModule is not created");
        // Read before BuildConfiguration, which uses it to show or hide the administrator's
        // commands and plug-in entries. Rebuild does not read it again.
        IsSysDba = DM->IsSysDba;
        BuildConfiguration();
        return true;
    } catch (const std::exception &e) {
        MsgBox(trimmedWhat(e), TranslateHostText(QStringLiteral("Извещение")), ErrorFlags);
        // This call acts on a running event loop. Before the loop has started it has no effect, so
        // a caller at start-up must go by the returned false.
        QCoreApplication::exit(1);
        return false;
    }
}

void TfmMain::BuildConfiguration()
{
    acChgUser->setVisible(!DisableReconnect);
    // The client home is a choice only where the data-access layer knows client homes, or
    // where the settings chose one; elsewhere its menu item and status panel would name a
    // product that is not there. The /home switch opens its dialog in any case.
    const bool clientHomes = DM->Home != 0
        || (TfmHomeTuning::DetectHomes && !TfmHomeTuning::DetectHomes().Homes.isEmpty());
    for (QAction *a : {acShowCnfg, acShemaCfg})
        a->setVisible(IsSysDba);
    acHomeTuning->setVisible(IsSysDba && clientHomes);
    m_panels[2]->setVisible(clientHomes);
    DM->OpenConfig(AccessID);
    // The order counts from here on: the queries opened above feed the menu tree, the tree
    // registers its services with the manager, and the manager's icons must be in both lists
    // before buttons and menus are made from them.
    m_menuCfg.Build(DM->V_MENUCFG, DM->V_SRVITEMS);
    m_menuCfg.RegisterServices(m_manager);
    m_manager.LoadIcons(m_ilLarge);
    m_manager.LoadIcons(m_ilSmall);
    const auto open = [this](TServiceItem *item) { OpenService(item); };
    m_manager.CreateToolButtons(tbMain, IsCreateSeps(), &m_ilLarge, open);
    // Runs after the service buttons are on the bar, since it numbers the ones it finds there.
    AddAltHints();
    m_menuCfg.BuildMainMenu(menuBar(), &m_ilSmall, open);
    m_manager.SetSession(&DM->CommonSession());
    m_manager.SetShema(Scheme);
    m_manager.SetCallback(&m_callback);
    SetStatusPanel(5, DM->AccessName);
    acFind->setVisible(true);
    acSort->setVisible(true);
    SetStatusPanel(1, ServerShown(DM->GetSessionServer()));
    SetStatusPanel(2, QStringLiteral("Home%1").arg(DM->Home));
    SetStatusPanel(4, DM->GetUserName());
    SetStatusPanel(3, Scheme);
    LoadPlugins();
    // Comes last because the window's height is taken from the size hints of the bars, which the
    // new buttons, menus and panel texts can change.
    FitToScreen();
}

void TfmMain::LoadPlugins()
{
    const TPlgList &plugins = CreatePluginList(QDir(win::programFolder()).filePath(QStringLiteral("Plugins")));
    miPlugins->menuAction()->setVisible(!plugins.empty());
    for (size_t i = 0; i < plugins.size(); ++i) {
        TPlgItem *plugin = plugins[i].get();
        if (plugin->Active())
            plugin->Start(Scheme, &DM->CommonSession());
        if (!plugin->HasMenu())
            continue;
        QAction *entry = miPlugins->addAction(plugin->Caption());
        entry->setProperty("tag", PluginTagBase - qint64(i));
        // An entry meant for administrators is still created for other users, but hidden.
        entry->setVisible(!plugin->AdminOnly() || IsSysDba);
        connect(entry, &QAction::triggered, this, [entry] {
            // Turns the tag back into the list index: plug-in 2 has the tag base - 2, and -(base -
            // 2) + base gives 2. The list is looked up anew at each click and the range checked,
            // so the entry holds no pointer into a list that FreePluginList may have emptied.
            const qint64 index = -entry->property("tag").toLongLong() + PluginTagBase;
            if (index >= 0 && index < qint64(PluginList().size()))
                PluginList()[size_t(index)]->Configure();
        });
    }
}

void TfmMain::AddAltHints()
{
    int n = 0;
    for (QAction *a : tbMain->actions()) {
        if (n >= 10)
            break;
        // Separators and the window's own buttons use up no digit, so the first service button
        // gets Alt+0. After the tenth one, Alt+9, the remaining buttons keep their plain hints.
        if (a->isSeparator() || !a->property("service").toBool())
            continue;
        a->setToolTip(a->toolTip() + QStringLiteral(" (Alt+%1)").arg(n++));
    }
}

bool TfmMain::ClickServiceButton(int Digit)
{
    const QChar d = QChar(u'0' + Digit);
    for (QAction *a : tbMain->actions()) {
        const QString hint = a->toolTip();
        // Finds the digit in the hint that AddAltHints wrote: in a hint ending with (Alt+3) the
        // second character from the end is 3. The two methods must change together if that ending
        // changes.
        if (a->property("service").toBool() && hint.size() >= 2 && hint.at(hint.size() - 2) == d) {
            a->trigger();
            return true;
        }
    }
    return false;
}

void TfmMain::FitToScreen()
{
    // The limit left by an earlier call has to go first, or the resize below could not make the
    // window taller.
    setMaximumHeight(QWIDGETSIZE_MAX);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? screen->availableGeometry().width() : 1024;
    // With bars of 22, 40 and 20 pixels on a screen 1920 wide, the window becomes 1920 by 82, and
    // 82 is then set as its maximum height so that it stays a bar.
    const int height = menuBar()->sizeHint().height() + tbMain->sizeHint().height() + statusBar()->sizeHint().height();
    move(0, 0);
    resize(width, height);
    // X11 honours the position; Wayland places windows itself.
    setMaximumHeight(height);
}

void TfmMain::ClearConfiguration()
{
    setMaximumHeight(QWIDGETSIZE_MAX);
    // The loop runs over a copy of the action list, so removing entries from the bar does not
    // disturb it.
    for (QAction *a : menuBar()->actions()) {
        if (isConfiguration(a)) {
            menuBar()->removeAction(a);
            // A menu owns its menu action, so deleting the menu deletes the action as well. The
            // tool-bar actions below have no menu and are deleted themselves.
            delete a->menu();
        }
    }
    for (QAction *a : tbMain->actions()) {
        if (isConfiguration(a)) {
            tbMain->removeAction(a);
            delete a;
        }
    }
    // Keeps the fixed images 0 to 10 and drops the service images, so that the next LoadIcons
    // starts from the same length and the indexes do not drift with each rebuild.
    m_ilLarge.Images = m_ilLarge.Images.mid(0, 11);
    m_ilSmall.Images = m_ilSmall.Images.mid(0, 11);
    // The open services close while the host still knows them: a service window that
    // closes after that tells the operator its service is not found.
    m_manager.CloseOthers(nullptr);
    m_manager.Clear();
    SetServiceCaption(QString());
    m_menuCfg.Clear();
    FreePluginList();
    miPlugins->clear();
    miPlugins->menuAction()->setVisible(false);
}

void TfmMain::Rebuild()
{
    // An exception from the build passes to the caller, with the old configuration already gone.
    ClearConfiguration();
    BuildConfiguration();
}

void TfmMain::OpenService(TServiceItem *Item)
{
    // An exception must not leave a slot, as Qt does not support throwing through its signal
    // delivery. Forward catches for the same reason.
    try {
        Item->SrvAction();
    } catch (const std::exception &e) {
        MsgBox(trimmedWhat(e), QStringLiteral("Error"), ErrorFlags);
    }
}

void TfmMain::Forward(void (TServiceItem::*Command)())
{
    TServiceItem *item = m_manager.ActiveItem();
    // With no active service the find, sort, report and filter commands do nothing and show no
    // message.
    if (!item)
        return;
    try {
        (item->*Command)();
    } catch (const std::exception &e) {
        MsgBox(trimmedWhat(e), QStringLiteral("Error"), ErrorFlags);
    }
}

void TfmMain::ChgUserExecute()
{
    // A cancelled or refused change leaves the current connection, the configuration
    // and the open services as they were.
    if (!DM->ChangeLogin(Scheme, QString::number(LangId))) {
        // ShowSchemeCfg has already put the wanted schema into Scheme, so a refusal has to put the
        // former one back.
        Scheme = PrevScheme;
        return;
    }
    ClearConfiguration();
    // Build is used here and not Rebuild: the new user may have other rights, so IsSysDba must be
    // read again, and a failure has to be shown and end the application.
    Build();
}

void TfmMain::ShowSchemeCfg()
{
    // Kept for a refusal: going from A to B sets PrevScheme to A and Scheme to B, and
    // ChgUserExecute returns to A if the login fails.
    PrevScheme = Scheme;
    const QString active = HostWindows().ShowSchemeDialog();
    if (!active.isEmpty() && active != Scheme) {
        Scheme = active;
        ChgUserExecute();
        // After a successful change to B this becomes B too, so a later refused login does not
        // fall back to A. After a refusal both are A already.
        PrevScheme = Scheme;
    }
}

void TfmMain::RefreshCfgExecute()
{
    try {
        DM->CommonSession().commit();
    } catch (const std::exception &e) {
        // A failed commit is just logged, and the refresh goes on.
        qWarning("TfmMain::RefreshCfgExecute: commit failed: %s", e.what());
    }
    try {
        // The query is run again while the old configuration still stands. If it fails here, the
        // handler shows the error and the menus and open services remain; an error inside Rebuild
        // comes after they were cleared.
        DM->V_MENUCFG.close();
        DM->V_MENUCFG.open();
        Rebuild();
    } catch (const std::exception &e) {
        MsgBox(trimmedWhat(e), QStringLiteral("Error"), ErrorFlags);
    }
}

void TfmMain::ShowMenuConfig()
{
    if (!HostWindows().ShowMenuConfig(Scheme, AccessID))
        return;
    const int answer = MsgBox(HostTexts::MenuConfigChanged + u'\n' + TranslateHostText(QStringLiteral("Обновить?")),
                              TranslateHostText(QStringLiteral("Подтверждение")),
                              win::MessageBoxFlag::YesNo | win::MessageBoxFlag::IconQuestion);
    if (answer == int(win::DialogAnswer::Yes))
        RefreshCfgExecute();
}

void TfmMain::ShowVersionList(bool AllLibraries)
{
    const QString folder = win::programFolder();
    QStringList files;
    if (AllLibraries) {
        // The programs first: here they are the executable files without a suffix.
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Executable, QDir::Name))
            if (f.suffix().isEmpty())
                files.append(QDir(folder).filePath(f.fileName()));
        for (const char *pattern : {"*.dll", "*.so"}) {
            for (const QString &f : QDir(folder).entryList({QString::fromLatin1(pattern)}, QDir::Files))
                files.append(QDir(folder).filePath(f));
        }
    } else {
        // The short list takes the registered services and turns each library name into the
        // platform's file name. It does not test whether the file exists in the program folder.
        for (int i = 0; i < m_manager.Count(); ++i)
            files.append(QDir(folder).filePath(win::ModuleLoader::mapFileName(m_manager.Items(i)->DLLName)));
    }
    const QString title = AllLibraries ? HostTexts::AllLibraries : HostTexts::CurrentServices;
    // The folder is put in after the translation, so the text looked up stays the same wherever
    // the program is installed.
    const QString caption = title + QStringLiteral(": ") + TranslateHostText(QStringLiteral("Каталог \"%s\"")).replace(QStringLiteral("%s"), folder);
    HostWindows().ShowVersionList(files, title, caption, AllLibraries);
}

void TfmMain::BuildLanguageMenu()
{
    TLanguagesDM *dm = GetComLanguages();
    // One stored language, for the application or for reports, is enough to show the menu.
    const bool visible = dm && (dm->GET_USER_APL_LANG_ID() > 0 || dm->GET_USER_REP_LANG_ID() > 0);
    miLang->menuAction()->setVisible(visible);
    if (!visible || !DM)
        return;
    miLang->clear();
    db::Query languages;
    if (!DM->GetCursor(QStringLiteral("SELECT L.LANG_ID, L.LANG_SUB_ID, L.LANG_NAME, L.APL_LANG_CHECKED, L.REP_LANG_CHECKED "
                                      "FROM  &Shema.V_LANGUAGES L"),
                       languages))
        return;
    // Only languages the host has its texts in: another would greet every later start
    // with a missing file.
    for (languages.first(); !languages.isEof(); languages.next()) {
        const int langId = languages.value(QStringLiteral("LANG_ID")).toInt();
        if (HasLanguageTexts(langId))
            AddLanguageItem(languages.value(QStringLiteral("LANG_NAME")).toString(), langId,
                            languages.value(QStringLiteral("LANG_SUB_ID")).toInt(),
                            languages.value(QStringLiteral("APL_LANG_CHECKED")).toInt() == 1);
    }
}

QAction *TfmMain::AddLanguageItem(const QString &Name, int LangId, int SubId, bool Checked)
{
    // Made once and kept for later calls. A QActionGroup is exclusive by default, so at most one
    // language carries the check mark.
    if (!m_languages)
        m_languages = new QActionGroup(this);
    QAction *item = miLang->addAction(Name);
    item->setCheckable(true);
    item->setChecked(Checked);
    item->setProperty("langId", LangId);
    item->setProperty("subId", SubId);
    // The check mark shows the language stored for the user, not the one picked now.
    item->setProperty("stored", Checked);
    m_languages->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { LanguageChosen(item); });
    return item;
}

void TfmMain::LanguageChosen(QAction *Item)
{
    if (Item->property("langId").toInt() == 0)
        return;
    // Qt has moved the mark to the clicked entry by the time triggered arrives, so the marks are
    // set back to the stored language here.
    for (QAction *a : miLang->actions())
        a->setChecked(a->property("stored").toBool());
    // The stored language again takes back a choice still pending.
    if (Item->property("stored").toBool()) {
        m_pendingApl = m_pendingRep = {0, 0};
        return;
    }
    // One click chooses the language for the application and for reports alike. The pair holds the
    // language id and its sub id, and a first value of 0 means that nothing is pending.
    m_pendingApl = m_pendingRep = {Item->property("langId").toInt(), Item->property("subId").toInt()};
    QString caption = Item->text();
    // Removes the mnemonic mark, so an entry &English appears as English in the message.
    caption.remove(u'&');
    MsgBox(TranslateHostText(QStringLiteral("Настройки вступят в силу после перезагрузки приложения")),
           TranslateHostText(QStringLiteral("Параметр \"%s\"")).replace(QStringLiteral("%s"), caption),
           win::MessageBoxFlag::IconInformation);
}

void TfmMain::ApplyPendingLanguages()
{
    TLanguagesDM *dm = GetComLanguages();
    if (!dm)
        return;
    if (m_pendingApl.first > 0)
        dm->SET_USER_APL_LANG(m_pendingApl.first, m_pendingApl.second);
    if (m_pendingRep.first > 0)
        dm->SET_USER_REP_LANG(m_pendingRep.first, m_pendingRep.second);
    // The choice belongs to the user, not to this workstation: every other one reads it
    // from the database at its next login.
    if (m_pendingApl.first > 0 || m_pendingRep.first > 0)
        dm->session()->commit();
    // Cleared after the commit, so a second call stores nothing. If storing or committing throws,
    // this line is not reached and the choice stays pending.
    m_pendingApl = m_pendingRep = {0, 0};
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window is shown again each time it returns from the tray. Without this test the texts,
    // translated by then, would be used as translation keys once more.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    for (QAction *a : {acConfig, acShowCnfg, acShemaCfg, acRefreshCfg, acChgUser, acExit, acFind, acSort, acReport,
                       acFilter, acAbout, acSrvInfo, acPingDll, acHomeTuning, acRestore}) {
        a->setText(TranslateHostText(a->text()));
        a->setToolTip(a->text());
    }
    for (QMenu *m : {miFile, miHelp, miLang, miPlugins}) {
        const QString caption = m->title();
        const bool amp = caption.startsWith(u'&');
        // The leading ampersand is not part of the key: &Файл is looked up as Файл and gets its
        // ampersand back in front of the translation. Titles without one are looked up as they
        // are.
        m->setTitle((amp ? QStringLiteral("&") : QString()) + TranslateHostText(amp ? caption.mid(1) : caption));
    }
    BuildLanguageMenu();
    FreeSplash();
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    // The services close first, so that the commit of the language choice takes nothing
    // of theirs along.
    ClearConfiguration();
    try {
        ApplyPendingLanguages();
    } catch (const std::exception &e) {
        // A failure to store the language is shown, but the window still closes.
        MsgBox(trimmedWhat(e), QStringLiteral("Error"), ErrorFlags);
    }
    SaveLangId();
    event->accept();
    // Ends the event loop explicitly, so the application does not live on through other windows or
    // the tray icon.
    QCoreApplication::quit();
}

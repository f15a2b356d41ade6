#include "MenuCfgIMPL.h"

#include "CallbackIMPL.h"
#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "systemfolders.h"
#include "uPE32Image.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include <stdexcept>

namespace {

constexpr quint32 ErrorFlags = win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal | win::MessageBoxFlag::IconError;
constexpr int ImageNoIcon = 10;

QString fromUtf16(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

void markConfiguration(QAction *action)
{
    action->setProperty("tag", 1);
}

QString serviceName(db::Query &items)
{
    const bool hasSource = items.findField(QStringLiteral("SOURCE_SRVNAME"));
    return TranslateHostText(items.value(hasSource ? QStringLiteral("SOURCE_SRVNAME") : QStringLiteral("SRVNAME")).toString());
}

bool isLang(db::Query &items)
{
    return items.findField(QStringLiteral("ISLANG")) && items.value(QStringLiteral("ISLANG")).toInt() == 1;
}

void defaultShowNotLoaded(const TBaseServiceList &services)
{
    QStringList lines;
    for (const auto &s : services)
        lines.append(QStringLiteral("%1 (%2): %3").arg(s->Caption(), s->DLLName, s->Description()));
    win::Dialogs::instance().messageBox(nullptr, lines.join(u'\n'), TranslateHostText(QStringLiteral("Сервисы не загружены")),
                                        win::MessageBoxFlag::IconWarning);
}

} // namespace

std::function<void(const TBaseServiceList &)> TMenuCfg::ShowNotLoaded = defaultShowNotLoaded;

TRuxMenu::TRuxMenu(int ID_CFG, const QString &MENUNAME)
    : ID_CFG(ID_CFG)
    , Caption(TranslateHostText(MENUNAME))
{
}

void TRuxMenu::AddSubGroup(std::unique_ptr<TRuxMenu> Group)
{
    m_children.emplace_back(Group.get());
    m_subGroups.push_back(std::move(Group));
}

void TRuxMenu::AddService(std::unique_ptr<TServiceItem> Item)
{
    m_children.emplace_back(Item.get());
    m_services.push_back(std::move(Item));
}

void TRuxMenu::RegisterServices(TServiceManager &Manager, int GroupNo)
{
    for (auto it = m_services.begin(); it != m_services.end();) {
        try {
            Manager.Add(it->get());
            (*it)->ButtonGroup = GroupNo;
            ++it;
        } catch (const std::exception &e) {
            MsgBox(QString::fromUtf8(e.what()).trimmed(), QStringLiteral("Error"), ErrorFlags);
            m_duplicates.push_back(std::move(*it));
            it = m_services.erase(it);
        }
    }
    for (const auto &group : m_subGroups)
        group->RegisterServices(Manager, GroupNo);
}

void TRuxMenu::FillMenu(QMenu *Menu, const TImageList *Images, const std::function<void(TServiceItem *)> &Open) const
{
    for (const auto &child : m_children) {
        if (auto *item = std::get_if<TServiceItem *>(&child)) {
            TServiceItem *service = *item;
            QAction *action = Menu->addAction(service->Caption());
            if (Images && service->ImageIndex >= 0 && service->ImageIndex < Images->Images.size())
                action->setIcon(Images->Images.at(service->ImageIndex));
            QObject::connect(action, &QAction::triggered, action, [service, Open] { Open(service); });
        } else {
            TRuxMenu *group = std::get<TRuxMenu *>(child);
            QMenu *sub = Menu->addMenu(group->Caption);
            markConfiguration(sub->menuAction());
            group->FillMenu(sub, Images, Open);
        }
    }
}

void TServiceManager::Add(TServiceItem *Item)
{
    if (FindByGUID(Item->GUID)) {
        const QString service = TranslateHostText(QStringLiteral("Сервис \"%s\"")).replace(QStringLiteral("%s"), Item->Caption());
        throw std::runtime_error(
            TranslateHostText(QStringLiteral("Объект <%s> уже существует")).replace(QStringLiteral("%s"), service).toStdString());
    }
    Item->SetManager(this);
    m_items.append(Item);
}

void TServiceManager::Clear()
{
    m_items.clear();
    m_active = nullptr;
}

void TServiceManager::CloseOthers(TServiceItem *Item)
{
    const QList<TServiceItem *> items = m_items;
    for (TServiceItem *other : items) {
        if (other != Item)
            other->FreeService();
    }
}

int TServiceManager::ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd)
{
    const QString first = fromUtf16(GUID1);
    TServiceItem *item = FindByGUID(first.isEmpty() ? fromUtf16(GUID2) : first);
    return item ? item->ExecCommand(Cmd) : 3;
}

TServiceItem *TServiceManager::FindByGUID(const QString &GUID) const
{
    for (TServiceItem *item : m_items) {
        if (item->GUID.compare(GUID, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TServiceManager::SetCallback(TCallback *Callback)
{
    m_callback = Callback;
    Callback->SetTarget([this](const char16_t *g1, const char16_t *g2, quint8 cmd) { return ExecServiceCmd(g1, g2, cmd); });
    for (TServiceItem *item : m_items)
        item->Callback = Callback;
}

void TServiceManager::SetSession(db::Session *Session)
{
    for (TServiceItem *item : m_items)
        item->Session = Session;
}

void TServiceManager::SetShema(const QString &Schema)
{
    for (TServiceItem *item : m_items)
        item->Schema = Schema;
}

void TServiceManager::LoadIcons(TImageList &ImageList)
{
    static const QString noName = QString::fromLatin1("\x6C\x4D\x0B\x40");
    for (TServiceItem *item : m_items) {
        if (item->IconName != noName) {
            const QIcon icon = IconFromModule(QDir(win::programFolder()).filePath(win::ModuleLoader::mapFileName(item->DLLName)),
                                              item->IconName, ImageList.Size, ImageList.Size);
            if (!icon.isNull()) {
                item->ImageIndex = ImageList.Add(icon);
                continue;
            }
        }
        item->ImageIndex = item->Icon.isNull() ? ImageNoIcon : ImageList.Add(item->Icon);
    }
}

void TServiceManager::CreateToolButtons(QToolBar *ToolBar, bool Separators, const TImageList *Images,
                                        const std::function<void(TServiceItem *)> &Open)
{
    int low = INT_MAX;
    int high = INT_MIN;
    for (TServiceItem *item : m_items) {
        if (item->CreateBtn) {
            low = qMin(low, item->ButtonGroup);
            high = qMax(high, item->ButtonGroup);
        }
    }
    for (int g = low; g <= high && low != INT_MAX; ++g) {
        bool first = true;
        for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
            TServiceItem *item = *it;
            if (!item->CreateBtn || item->ButtonGroup != g)
                continue;
            QAction *before = ToolBar->actions().isEmpty() ? nullptr : ToolBar->actions().first();
            if (first && g != low && Separators) {
                markConfiguration(ToolBar->insertSeparator(before));
                before = ToolBar->actions().first();
            }
            first = false;
            auto *action = new QAction(item->ShownCaption(), ToolBar);
            action->setToolTip(item->ShownDescription());
            action->setStatusTip(item->ShownDescription());
            if (Images && item->ImageIndex >= 0 && item->ImageIndex < Images->Images.size())
                action->setIcon(Images->Images.at(item->ImageIndex));
            markConfiguration(action);
            action->setProperty("service", true);
            QObject::connect(action, &QAction::triggered, action, [item, Open] { Open(item); });
            ToolBar->insertAction(before, action);
            if (QWidget *button = ToolBar->widgetForAction(action))
                button->setCursor(Qt::PointingHandCursor);
        }
    }
}

void TMenuCfg::Build(db::Query &MenuQuery, db::Query &ItemQuery)
{
    m_menuQuery = &MenuQuery;
    m_itemQuery = &ItemQuery;
    ExpandSubMenu(nullptr, 0);
    if (!m_notLoaded.empty() && ShowNotLoaded)
        ShowNotLoaded(m_notLoaded);
}

namespace {

struct MenuRow
{
    int idCfg = 0;
    bool isGroup = false;
    QString name;
    QVariant itemId;
    QString itemMode;
};

// The rows of one owner, in query order; the filter is off again afterwards.
std::vector<MenuRow> rowsOf(db::Query &menu, qint64 ownerId)
{
    std::vector<MenuRow> rows;
    menu.setFilter(QStringLiteral("OWNER=%1").arg(ownerId));
    menu.setFiltered(true);
    try {
        for (menu.first(); !menu.isEof(); menu.next())
            rows.push_back({menu.value(QStringLiteral("ID_CFG")).toInt(), menu.value(QStringLiteral("ISGROUP")).toInt() != 0,
                            menu.value(QStringLiteral("MENUNAME")).toString(), menu.value(QStringLiteral("ITEMID")),
                            menu.value(QStringLiteral("ITEMMODE")).toString()});
    } catch (...) {
        menu.setFiltered(false);
        throw;
    }
    menu.setFiltered(false);
    return rows;
}

} // namespace

void TMenuCfg::ExpandSubMenu(TRuxMenu *Parent, qint64 OwnerId)
{
    std::vector<MenuRow> rows = rowsOf(*m_menuQuery, OwnerId);
    // The top level is read from the last row: each group is put in front of the
    // previous one, so the menu ends in SORT_ORDER.
    if (OwnerId <= 0)
        std::reverse(rows.begin(), rows.end());
    std::vector<TRuxMenu *> queued;
    for (const MenuRow &row : rows) {
        if (row.isGroup) {
            auto group = std::make_unique<TRuxMenu>(row.idCfg, row.name);
            queued.push_back(group.get());
            if (Parent)
                Parent->AddSubGroup(std::move(group));
            else
                m_groups.push_back(std::move(group));
        } else if (!Parent) {
            throw std::runtime_error("TMenuCfg.ExpandSubMenu: The Services is not included in group (IsGroup = 0; node = nil)");
        } else {
            AddServiceRow(Parent, row.itemId, row.itemMode);
        }
    }
    for (TRuxMenu *group : queued)
        ExpandSubMenu(group, group->ID_CFG);
}

void TMenuCfg::AddServiceRow(TRuxMenu *Parent, const QVariant &ItemId, const QString &ItemMode)
{
    db::Query &items = *m_itemQuery;
    items.close();
    items.setParamValue(QStringLiteral("ITEMID"), ItemId);
    items.open();
    if (items.isEmpty())
        return;
    const QString dll = items.value(QStringLiteral("DLLNAME")).toString();
    const QString guid = items.value(QStringLiteral("GUID")).toString();
    const bool lang = isLang(items);
    try {
        auto item = std::make_unique<TServiceItem>(dll, guid);
        item->SetCaption(serviceName(items));
        item->CreateBtn = items.value(QStringLiteral("CREATEBTN")).toInt() == 1;
        item->SetMode(ItemMode);
        item->SetTranslator(lang ? TTranslator(TranslateInPlace) : TTranslator());
        item->SetTranslateCaption(lang);
        item->SetTranslateDescription(lang);
        Parent->AddService(std::move(item));
    } catch (const std::exception &e) {
        auto service = std::make_unique<TBaseService>();
        service->SetCaption(serviceName(items));
        service->SetDescription(TranslateHostText(QString::fromUtf8(e.what())).trimmed());
        service->DLLName = dll;
        service->GUID = guid;
        service->ButtonGroup = 0;
        if (lang) {
            service->SetTranslator(TranslateInPlace);
            service->SetTranslateCaption(true);
            service->SetTranslateDescription(true);
        }
        m_notLoaded.push_back(std::move(service));
    }
}

void TMenuCfg::RegisterServices(TServiceManager &Manager)
{
    int groupNo = 1;
    for (const auto &group : m_groups)
        group->RegisterServices(Manager, groupNo++);
}

void TMenuCfg::BuildMainMenu(QMenuBar *MainMenu, const TImageList *Images, const std::function<void(TServiceItem *)> &Open)
{
    for (const auto &group : m_groups) {
        const QList<QAction *> actions = MainMenu->actions();
        QAction *before = actions.size() > 1 ? actions.at(1) : nullptr;
        auto *menu = new QMenu(group->Caption, MainMenu);
        markConfiguration(menu->menuAction());
        MainMenu->insertMenu(before, menu);
        group->FillMenu(menu, Images, Open);
    }
}

void TMenuCfg::Clear()
{
    m_notLoaded.clear();
    m_groups.clear();
}

#pragma once

// The user's menu configuration as the host runs it: groups holding service items,
// built from the menu rows of V_MENUCFG and the service rows of V_SRVITEMS; services
// whose module cannot be loaded are collected apart. The service manager is the flat
// list of loaded services that the main window works with.

#include "ServiceListIMPL.h"
#include "uBaseService.h"

#include <QtCore/QList>
#include <QtGui/QIcon>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QMenu;
class QMenuBar;
class QToolBar;
class TCallback;
namespace db {
class Query;
class Session;
}

// A list of images of one size; the main window's first images are its own.
struct TImageList
{
    int Size = 16;
    QList<QIcon> Images;
    int Add(const QIcon &Icon)
    {
        Images.append(Icon);
        return int(Images.size()) - 1;
    }
};

class TRuxMenu
{
public:
    TRuxMenu(int ID_CFG, const QString &MENUNAME);

    void AddSubGroup(std::unique_ptr<TRuxMenu> Group);
    void AddService(std::unique_ptr<TServiceItem> Item);
    void RegisterServices(class TServiceManager &Manager, int GroupNo);
    void FillMenu(QMenu *Menu, const TImageList *Images, const std::function<void(TServiceItem *)> &Open) const;

    int ServiceCount() const { return int(m_services.size()); }
    TServiceItem *Service(int Index) const { return m_services.at(size_t(Index)).get(); }
    int SubGroupCount() const { return int(m_subGroups.size()); }
    TRuxMenu *SubGroup(int Index) const { return m_subGroups.at(size_t(Index)).get(); }

    int ID_CFG = 0;
    QString Caption;

private:
    std::vector<std::unique_ptr<TServiceItem>> m_services;
    std::vector<std::unique_ptr<TServiceItem>> m_duplicates; // kept for their menu entries
    std::vector<std::unique_ptr<TRuxMenu>> m_subGroups;
    std::vector<std::variant<TServiceItem *, TRuxMenu *>> m_children;
};

class TServiceManager
{
public:
    TServiceManager() = default;

    void Add(TServiceItem *Item);
    void Clear();
    void CloseOthers(TServiceItem *Item);
    int ExecServiceCmd(const char16_t *GUID1, const char16_t *GUID2, quint8 Cmd);
    TServiceItem *FindByGUID(const QString &GUID) const;
    TServiceItem *ActiveItem() const { return m_active; }
    void SetActiveItem(TServiceItem *Item) { m_active = Item; }
    int Count() const { return int(m_items.size()); }
    TServiceItem *Items(int Index) const { return m_items.at(Index); }
    void SetCallback(TCallback *Callback);
    void SetSession(db::Session *Session);
    void SetShema(const QString &Schema);
    void LoadIcons(TImageList &ImageList);
    // Puts the buttons of the services in front of the tool bar's own buttons; both
    // image lists get the same index per service, so the large list's image is used.
    void CreateToolButtons(QToolBar *ToolBar, bool Separators, const TImageList *Images,
                           const std::function<void(TServiceItem *)> &Open);

    // The main window shows the active service's name in its caption.
    std::function<void(const QString &)> OnServiceCaption;

private:
    QList<TServiceItem *> m_items;
    TCallback *m_callback = nullptr;
    TServiceItem *m_active = nullptr;
};

class TMenuCfg
{
public:
    // Reads the groups and services of the configuration open in MenuQuery.
    void Build(db::Query &MenuQuery, db::Query &ItemQuery);
    void RegisterServices(TServiceManager &Manager);
    void BuildMainMenu(QMenuBar *MainMenu, const TImageList *Images, const std::function<void(TServiceItem *)> &Open);
    void Clear();
    int GroupCount() const { return int(m_groups.size()); }
    TRuxMenu *Group(int Index) const { return m_groups.at(size_t(Index)).get(); }
    const TBaseServiceList &NotLoaded() const { return m_notLoaded; }

    // Shows the services that failed to load; replaceable (the registration windows
    // bring their own list).
    static std::function<void(const TBaseServiceList &)> ShowNotLoaded;

private:
    void ExpandSubMenu(TRuxMenu *Parent, qint64 OwnerId);
    void AddServiceRow(TRuxMenu *Parent, const QVariant &ItemId, const QString &ItemMode);

    db::Query *m_menuQuery = nullptr;
    db::Query *m_itemQuery = nullptr;
    TBaseServiceList m_notLoaded;
    std::vector<std::unique_ptr<TRuxMenu>> m_groups;
};

#pragma once

// What the host knows of a service before and after it loads the module: the
// descriptor, its rights (which also give the access-mode string handed to the
// module) and its reports.

#include "uPultronFunctions.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace db {
class Session;
}
struct TServiceAccess;
struct TServiceAccess2;
struct TServiceReport;
class TBaseService;

class TAccessItem
{
public:
    TAccessItem(const TServiceAccess2 &Access, TTranslator Translator);
    explicit TAccessItem(const TServiceAccess &Access);
    TAccessItem(const TAccessItem &Other) = default;

    bool IsLang = false;
    QString ShownCaption() const;
    QString Caption;
    int ID = 0;
    QString GUID;
    bool Granted = false;
    TTranslator Translator;
};

class TAccessList
{
public:
    static constexpr int MaxItems = 254;

    explicit TAccessList(TBaseService *Owner = nullptr);

    // -1 (and a message) when the list is full; the item is then not kept.
    int Add(std::unique_ptr<TAccessItem> Item);
    void Assign(const TAccessList &Source);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    TAccessItem *Items(int Index) const { return m_items.at(size_t(Index)).get(); }

    QString GetMode() const;
    void SetMode(const QString &Text);

    // Reads the rights of the menu entry ID_CFG when the list is empty.
    void FetchIsNeed(db::Session *Session);
    // Stores the access-mode string of the menu entry and commits.
    void UpdateData(db::Session *Session);

    int ID_CFG = 0;

private:
    std::vector<std::unique_ptr<TAccessItem>> m_items;
    TBaseService *m_owner = nullptr;
    QString m_mode;
};

struct TReportItem
{
    explicit TReportItem(const TServiceReport &Report);
    TReportItem(const QString &Guid, const QString &Name, const QString &Desc) : RGuid(Guid), RName(Name), RDesc(Desc) {}
    QString RGuid;
    QString RName;
    QString RDesc;
};

class TBaseService
{
public:
    TBaseService();
    virtual ~TBaseService();

    void Assign(const TBaseService &Source);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &Value);
    QString ShownCaption() const { return m_shownCaption; }
    QString Description() const { return m_description; }
    void SetDescription(const QString &Value);
    QString ShownDescription() const { return m_shownDescription; }
    void SetTranslator(TTranslator Value);
    TTranslator Translator() const { return m_translator; }
    bool TranslateCaption() const { return m_translateCaption; }
    void SetTranslateCaption(bool Value);
    bool TranslateDescription() const { return m_translateDescription; }
    void SetTranslateDescription(bool Value);

    QString GetMode() const { return AccessList.GetMode(); }
    void SetMode(const QString &Text) { AccessList.SetMode(Text); }
    void SetSortOrder(int Value) { SortOrder = Value; }

    QString SourceName;
    QString DLLName;
    QString GUID;
    bool CreateBtn = false;
    TAccessList AccessList;
    int SortOrder = 0;
    int ButtonGroup = -1;
    std::vector<TReportItem> ReportList;

private:
    void recompute();

    QString m_caption;
    QString m_shownCaption;
    QString m_description;
    QString m_shownDescription;
    bool m_translateCaption = false;
    bool m_translateDescription = false;
    TTranslator m_translator;
};

using TBaseServiceList = std::vector<std::unique_ptr<TBaseService>>;

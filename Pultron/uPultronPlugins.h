#pragma once

// Plug-ins: libraries "*.plg" in the folder "Plugins" beside the host. Each is started
// with the schema name and the host's session when the configuration is built, may
// ask for an entry in the plug-ins menu, and is stopped and unloaded with the
// configuration.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>
#include <vector>

class QLibrary;
namespace db {
class Session;
}

// What a plug-in fills in at its start.
struct TPlgInfo
{
    quint8 HasMenu = 0;
    quint8 AdminOnly = 0;
    quint8 Reserved[2] = {0, 0};
    const char16_t *Caption = nullptr; // the plug-in's; null means empty
};

extern "C" {
using TPlgStart = void (*)(TPlgInfo *Info, const char16_t *Schema, db::Session *Session);
using TPlgProc = void (*)();
}

class TPlgItem
{
public:
    explicit TPlgItem(const QString &FileName);
    ~TPlgItem();
    TPlgItem(const TPlgItem &) = delete;
    TPlgItem &operator=(const TPlgItem &) = delete;

    bool Active() const { return m_active; }
    bool HasMenu() const { return m_hasMenu; }
    bool AdminOnly() const { return m_adminOnly; }
    QString Caption() const { return m_caption; }
    bool HasConfig() const { return m_config != nullptr; }

    void Start(const QString &Schema, db::Session *Session);
    void Stop();
    void Configure();

    QString FileName;

private:
    std::unique_ptr<QLibrary> m_library;
    TPlgStart m_start = nullptr;
    TPlgProc m_stop = nullptr;
    TPlgProc m_pause = nullptr;
    TPlgProc m_resume = nullptr;
    TPlgProc m_config = nullptr;
    bool m_active = false;
    bool m_hasMenu = false;
    bool m_adminOnly = false;
    QString m_caption;
};

using TPlgList = std::vector<std::unique_ptr<TPlgItem>>;

// A new process-wide list with one item per "*.plg" file of Folder.
TPlgList &CreatePluginList(const QString &Folder);
// Stops every plug-in in list order, then frees the list.
void FreePluginList();
// The current list; empty when none was created.
TPlgList &PluginList();

// Menu entries carry tags counting down from this one per plug-in index.
constexpr qint64 PluginTagBase = -2000000001;

/*
 * Loads the "*.plg" libraries of a folder into one process-wide list and calls the functions they
 * export. Constructing an item loads its library and finds the exports, Start runs it and takes
 * over its answers, and FreePluginList stops the items before their destructors unload the code. A
 * file that cannot be used stays in the list as an inactive item, which Start and Stop pass over.
 */
#include "uPultronPlugins.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>

namespace {

TPlgList &list()
{
    static TPlgList plugins;
    return plugins;
}

} // namespace

TPlgItem::TPlgItem(const QString &FileName)
    : FileName(FileName)
    , m_library(std::make_unique<QLibrary>(FileName))
{
    // A file that is no library, or lacks a required export, stays inactive quietly.
    if (!m_library->load())
        return;
    m_start = reinterpret_cast<TPlgStart>(m_library->resolve("plgStart"));
    // Both start and stop are required; the exports looked up after them are optional and may stay
    // null.
    m_stop = m_start ? reinterpret_cast<TPlgProc>(m_library->resolve("plgStop")) : nullptr;
    if (!m_start || !m_stop)
        return;
    m_pause = reinterpret_cast<TPlgProc>(m_library->resolve("plgPause"));
    m_resume = reinterpret_cast<TPlgProc>(m_library->resolve("plgResume"));
    m_config = reinterpret_cast<TPlgProc>(m_library->resolve("plgConfig"));
    m_active = true;
}

TPlgItem::~TPlgItem()
{
    if (m_library->isLoaded())
        m_library->unload();
}

void TPlgItem::Start(const QString &Schema, db::Session *Session)
{
    if (!m_active)
        return;
    TPlgInfo info;
    // The present flags go in first, so a plug-in that leaves them alone keeps them.
    info.HasMenu = m_hasMenu;
    info.AdminOnly = m_adminOnly;
    // This buffer lives only until Start returns; a plug-in that needs the name later must copy
    // it.
    const std::u16string schema = Schema.toStdU16String();
    m_start(&info, schema.c_str(), Session);
    m_hasMenu = info.HasMenu != 0;
    m_adminOnly = info.AdminOnly != 0;
    // Copied, so the caption no longer depends on the plug-in's memory.
    m_caption = info.Caption ? QString::fromUtf16(info.Caption) : QString();
}

void TPlgItem::Stop()
{
    if (m_active)
        m_stop();
}

void TPlgItem::Configure()
{
    if (m_config)
        m_config();
}

TPlgList &CreatePluginList(const QString &Folder)
{
    list().clear();
    const QDir dir(Folder);
    // Sorting by name fixes the order of the list, and with it the order of stopping.
    for (const QString &file : dir.entryList({QStringLiteral("*.plg")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        list().push_back(std::make_unique<TPlgItem>(dir.filePath(file)));
    return list();
}

void FreePluginList()
{
    for (const auto &item : list())
        item->Stop();
    list().clear();
}

TPlgList &PluginList()
{
    return list();
}

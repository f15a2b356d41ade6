#include "uServiceTable.h"

#include "dialogs.h"
#include "moduleresources.h"
#include "resourcedirectory.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <dlfcn.h>

#include <map>

namespace {

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

// The file of the module this copy of the table is linked into.
QString ownModuleFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownModuleFile), &info) == 0 || !info.dli_fname)
        return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace

TServiceTable::TServiceTable(const char16_t *const *List, const TServiceEntry *Services, int Count)
    : m_list(List), m_services(Services), m_count(Count)
{
}

int TServiceTable::Find(const char16_t *GUID) const
{
    const QString wanted = text(GUID);
    for (int i = 0; i < m_count; ++i) {
        if (wanted.compare(text(m_services[i].GUID), Qt::CaseInsensitive) == 0)
            return i;
    }
    // Shown untranslated: the module may not know its language yet.
    win::Dialogs::instance().messageBox(nullptr, QStringLiteral("сервис \"%1\" не найден").arg(wanted), QString(),
                                        win::MessageBoxFlag::IconError | win::MessageBoxFlag::Ok);
    return -1;
}

void TServiceTable::GetServiceAttribute(TServiceAttribute &Attr, const char16_t *GUID) const
{
    int index = Find(GUID);
    if (index < 0)
        index = 0;
    const TServiceEntry &service = m_services[index];
    Attr.Name = service.Name;
    Attr.Hint = service.Hint;
    Attr.IconName = service.IconName;
    Attr.Icon = iconOf(index);
}

const TServiceAccess *TServiceTable::GetAccessList(const char16_t *GUID) const
{
    const int index = Find(GUID);
    return index < 0 ? nullptr : m_services[index].Access;
}

QWidget *TServiceTable::InitServiceForm(const char16_t *GUID, const QString &AccessMode, TICallback *Callback) const
{
    const int index = Find(GUID);
    if (index < 0)
        return nullptr;
    const TServiceEntry &service = m_services[index];
    QWidget *form = service.CreateForm(AccessMode, service.IconName, service.GUID, Callback);
    form->setWindowTitle(text(service.Name));
    return form;
}

// The icons are read once from the module file and live as long as the module: the
// host keeps the pointer it was given.
const QIcon *TServiceTable::iconOf(int index) const
{
    static std::map<const TServiceEntry *, QIcon> icons;
    const TServiceEntry *service = &m_services[index];
    auto found = icons.find(service);
    if (found != icons.end())
        return &found->second;
    QIcon icon;
    win::ModuleResources resources;
    if (resources.open(ownModuleFile())) {
        const QByteArray ico = resources.iconFile(win::ResourceId(text(service->IconName)));
        QPixmap pixmap;
        if (!ico.isEmpty() && pixmap.loadFromData(ico, "ICO"))
            icon = QIcon(pixmap);
    }
    return &icons.emplace(service, icon).first->second;
}

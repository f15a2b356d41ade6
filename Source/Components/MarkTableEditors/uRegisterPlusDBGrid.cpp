#include "uRegisterPlusDBGrid.h"

#include "pluscategory.h"
#include "uPlusDBGridEditor.h"

#include "uPlusDBGrid.h"

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QExtensionFactory>
#include <QtDesigner/QExtensionManager>
#include <QtGui/QIcon>

namespace {

// Hands the designer a TPlusDBGridEditor for every grid it shows.
class TPlusDBGridEditorFactory : public QExtensionFactory
{
public:
    explicit TPlusDBGridEditorFactory(QExtensionManager *manager) : QExtensionFactory(manager) {}

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override
    {
        auto *grid = qobject_cast<TPlusDBGridCustom *>(object);
        if (!grid || iid != QLatin1String(Q_TYPEID(QDesignerTaskMenuExtension)))
            return nullptr;
        return new TPlusDBGridEditor(grid, parent);
    }
};

} // namespace

TPlusDBGridPlugin::TPlusDBGridPlugin(QObject *parent) : QObject(parent) {}

QString TPlusDBGridPlugin::name() const
{
    return QStringLiteral("TPlusDBGrid");
}

QString TPlusDBGridPlugin::group() const
{
    return QStringLiteral("Standard");
}

QString TPlusDBGridPlugin::toolTip() const
{
    return QString::fromUtf8("DBGrid, дополненный встроенным механизмом отметки позиций & more...");
}

QString TPlusDBGridPlugin::whatsThis() const
{
    return QString::fromUtf8("Компонент TPlusDBGrid, дополненный механизмом меток");
}

QString TPlusDBGridPlugin::includeFile() const
{
    return QStringLiteral("uPlusDBGrid.h");
}

QIcon TPlusDBGridPlugin::icon() const
{
    return {};
}

bool TPlusDBGridPlugin::isContainer() const
{
    return false;
}

QWidget *TPlusDBGridPlugin::createWidget(QWidget *parent)
{
    return new TPlusDBGrid(parent);
}

bool TPlusDBGridPlugin::isInitialized() const
{
    return m_initialized;
}

void TPlusDBGridPlugin::initialize(QDesignerFormEditorInterface *core)
{
    if (m_initialized)
        return;
    QExtensionManager *manager = core->extensionManager();
    manager->registerExtensions(new TPlusDBGridEditorFactory(manager), Q_TYPEID(QDesignerTaskMenuExtension));
    // Each grid a form takes in, placed or loaded, gets the PLUS property group.
    connect(core->formWindowManager(), &QDesignerFormWindowManagerInterface::formWindowAdded, this,
            [core](QDesignerFormWindowInterface *form) {
                connect(form, &QDesignerFormWindowInterface::widgetManaged, form, [core](QWidget *widget) {
                    if (qobject_cast<TPlusDBGridCustom *>(widget))
                        putInPlusCategory(core, widget);
                });
            });
    m_initialized = true;
}

QString TPlusDBGridPlugin::domXml() const
{
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"TPlusDBGrid\" name=\"PlusDBGrid\"/>\n"
                          "</ui>\n");
}

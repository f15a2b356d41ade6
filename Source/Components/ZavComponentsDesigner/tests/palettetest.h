#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class QDesignerCustomWidgetInterface;
class QPluginLoader;

// What a package's widget-box page must offer, one row per class in palette order.
struct ExpectedClass
{
    QString name;
    QString includeFile;
    bool picture = false;
    bool container = false;
    QString component; // the class of the component a site carries; empty for a control
};
Q_DECLARE_METATYPE(ExpectedClass)

// Checks one package's Qt Designer plugin collection: the classes, their order, page and
// pictures, making each widget through the plugin, loading a form file holding each one
// with QUiLoader and with a real form designer.
class PaletteTest : public QObject
{
    Q_OBJECT
public:
    PaletteTest(QString pluginFile, QString page, QList<ExpectedClass> expected);
    ~PaletteTest() override;

private slots:
    void initTestCase();
    void classesInOrder();
    void entry_data();
    void entry();
    void formFile();
    void inTheDesigner();

private:
    QDesignerCustomWidgetInterface *plugin(const QString &name) const;
    QByteArray formWithEach() const;

    QString m_pluginFile;
    QString m_page;
    QList<ExpectedClass> m_expected;
    QPluginLoader *m_loader = nullptr;
    QList<QDesignerCustomWidgetInterface *> m_plugins;
};

#include "palettetest.h"

#include "componentsite.h"

#include <QtCore/QBuffer>
#include <QtCore/QDirIterator>
#include <QtCore/QPluginLoader>
#include <QtCore/QXmlStreamReader>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtTest/QtTest>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiTools/QUiLoader>

#include <memory>

namespace {

const QString designerFolder = QStringLiteral(KIV_BIN_DIR "/designer");

bool headerExists(const QString &name)
{
    QDirIterator it(QStringLiteral(KIV_SOURCE_DIR "/Source/Components"), {name}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext();
}

// The geometry a plugin's domXml gives its widget, and the class it names.
std::pair<QString, QSize> placedAs(const QString &domXml)
{
    QXmlStreamReader xml(domXml);
    QString className;
    QSize size;
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("widget") && className.isEmpty())
            className = xml.attributes().value(QLatin1String("class")).toString();
        else if (xml.name() == QLatin1String("width"))
            size.setWidth(xml.readElementText().toInt());
        else if (xml.name() == QLatin1String("height"))
            size.setHeight(xml.readElementText().toInt());
    }
    return {className, size};
}

QString objectNameOf(int index)
{
    return QStringLiteral("w%1").arg(index);
}

} // namespace

PaletteTest::PaletteTest(QString pluginFile, QString page, QList<ExpectedClass> expected)
    : m_pluginFile(std::move(pluginFile)), m_page(std::move(page)), m_expected(std::move(expected))
{
}

PaletteTest::~PaletteTest() = default;

void PaletteTest::initTestCase()
{
    m_loader = new QPluginLoader(designerFolder + QLatin1Char('/') + m_pluginFile, this);
    auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(m_loader->instance());
    QVERIFY2(collection, qPrintable(m_loader->errorString()));
    m_plugins = collection->customWidgets();
}

QDesignerCustomWidgetInterface *PaletteTest::plugin(const QString &name) const
{
    for (QDesignerCustomWidgetInterface *p : m_plugins) {
        if (p->name() == name)
            return p;
    }
    return nullptr;
}

void PaletteTest::classesInOrder()
{
    QStringList names;
    QStringList pages;
    for (QDesignerCustomWidgetInterface *p : m_plugins) {
        names << p->name();
        pages << p->group();
    }
    QStringList expected;
    for (const ExpectedClass &c : m_expected)
        expected << c.name;
    QCOMPARE(names, expected);
    QCOMPARE(pages, QStringList(expected.size(), m_page));
}

void PaletteTest::entry_data()
{
    QTest::addColumn<ExpectedClass>("expected");
    for (const ExpectedClass &c : m_expected)
        QTest::newRow(qPrintable(c.name)) << c;
}

void PaletteTest::entry()
{
    QFETCH(ExpectedClass, expected);
    QDesignerCustomWidgetInterface *p = plugin(expected.name);
    QVERIFY(p);
    QCOMPARE(p->includeFile(), expected.includeFile);
    QVERIFY2(headerExists(p->includeFile()), qPrintable(p->includeFile()));
    QCOMPARE(!p->icon().isNull(), expected.picture);
    QCOMPARE(p->isContainer(), expected.container);

    QWidget form;
    QWidget *widget = p->createWidget(&form);
    QVERIFY(widget);
    // Designer refuses a widget whose class is not the one its plugin names.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), expected.name);
    QCOMPARE(widget->parentWidget(), &form);

    const auto [placedClass, size] = placedAs(p->domXml());
    QCOMPARE(placedClass, expected.name);
    QVERIFY2(size.isValid() && size == size.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize()),
             qPrintable(QStringLiteral("%1x%2 outside %3x%4 - %5x%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(widget->minimumWidth())
                            .arg(widget->minimumHeight())
                            .arg(widget->maximumWidth())
                            .arg(widget->maximumHeight())));

    auto *site = qobject_cast<TComponentSite *>(widget);
    QCOMPARE(site != nullptr, !expected.component.isEmpty());
    if (!site)
        return;
    QCOMPARE(QString::fromLatin1(site->component()->metaObject()->className()), expected.component);
    QCOMPARE(site->component()->parent(), &form);
    QVERIFY(!site->designTime());
    const QPointer<QObject> component = site->component();
    delete site;
    QVERIFY2(component.isNull(), "the component outlived its site");
}

QByteArray PaletteTest::formWithEach() const
{
    QByteArray ui = "<ui version=\"4.0\"><class>Form</class><widget class=\"QWidget\" name=\"Form\">";
    for (int i = 0; i < m_expected.size(); ++i)
        ui += QStringLiteral("<widget class=\"%1\" name=\"%2\"/>").arg(m_expected.at(i).name, objectNameOf(i)).toUtf8();
    return ui + "</widget></ui>";
}

// A program without generated code loads a form through the plugins; component sites stay
// hidden when the form is shown.
void PaletteTest::formFile()
{
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(designerFolder);
    QBuffer buffer;
    buffer.setData(formWithEach());
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    QVERIFY2(form, qPrintable(loader.errorString()));
    form->show();
    for (int i = 0; i < m_expected.size(); ++i) {
        const ExpectedClass &c = m_expected.at(i);
        auto *widget = form->findChild<QWidget *>(objectNameOf(i));
        QVERIFY2(widget, qPrintable(c.name));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), c.name);
        QCOMPARE(widget->isVisible(), c.component.isEmpty());
    }
}

// In a real form designer every class is on its page and a loaded form gets each widget
// from the plugin; component sites show themselves there.
void PaletteTest::inTheDesigner()
{
    // Designer looks for plugins in the "designer" folder of each library path.
    QCoreApplication::addLibraryPath(QStringLiteral(KIV_BIN_DIR));
    std::unique_ptr<QDesignerFormEditorInterface> core(QDesignerComponents::createFormEditor(nullptr));
    QDesignerComponents::initializePlugins(core.get());
    QDesignerIntegration integration(core.get());
    QDesignerWidgetDataBaseInterface *classes = core->widgetDataBase();
    for (const ExpectedClass &c : m_expected) {
        const int index = classes->indexOfClassName(c.name);
        QVERIFY2(index >= 0, qPrintable(c.name));
        QCOMPARE(classes->item(index)->group(), m_page);
    }

    std::unique_ptr<QDesignerFormWindowInterface> form(core->formWindowManager()->createFormWindow(nullptr));
    form->setContents(QString::fromUtf8(formWithEach()));
    QVERIFY(form->mainContainer());
    for (int i = 0; i < m_expected.size(); ++i) {
        const ExpectedClass &c = m_expected.at(i);
        auto *widget = form->mainContainer()->findChild<QWidget *>(objectNameOf(i));
        QVERIFY2(widget, qPrintable(c.name));
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), c.name);
        if (auto *site = qobject_cast<TComponentSite *>(widget))
            QVERIFY(site->designTime());
    }
}

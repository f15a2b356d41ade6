#pragma once

#include "paletteentry.h"

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// Offers one PaletteEntry to Qt Designer and to form loaders. Widgets made while the
// plugin serves a form designer are told so when they are component sites.
class TComponentPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    TComponentPlugin(PaletteEntry entry, QString group, QObject *parent);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    PaletteEntry m_entry;
    QString m_group;
    QDesignerFormEditorInterface *m_core = nullptr;
    bool m_initialized = false;
};

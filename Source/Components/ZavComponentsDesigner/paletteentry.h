#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>

class QWidget;

// One class a component package offers on Qt Designer's widget box.
struct PaletteEntry
{
    QString name;        // the widget's class, as form files name it
    QString includeFile; // the header generated code includes
    QString toolTip;
    QSize size;          // the size a newly placed widget gets, or the least it takes when more
    bool container = false;
    bool picture = false; // whether the package has a picture for it; else Designer's own
    std::function<QWidget *(QWidget *parent)> create;
};

// The entry of widget class W: its name and its maker come from the class itself.
template <class W>
PaletteEntry paletteEntry(PaletteEntry entry)
{
    entry.name = QString::fromLatin1(W::staticMetaObject.className());
    entry.create = [](QWidget *parent) -> QWidget * { return new W(parent); };
    return entry;
}

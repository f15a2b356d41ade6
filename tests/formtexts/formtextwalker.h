#pragma once

// What an operator reads on a window: its caption and, for every visible control, its
// caption, hint, title, tab and column titles, list items and the actions of its bars
// and menus. Cells of grids and the text of edits are data, not form texts.

#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

struct FormText
{
    QString control; // the control's object name, or its class when it has none
    QString text;
};

QList<FormText> visibleTexts(QWidget *window);

#pragma once

// What every service window does with the texts of its tool bars and grids when it is
// created, so that each list and picker shows them in the operator's language alike.

#include <QtCore/QString>

class QAction;
class QWidget;
class TPlusDBGridCustom;

// The text in the operator's language when its source is English or a Latin
// transliteration; unchanged while the module has no translation module.
QString TranslateEnText(const QString &Text);

// Tool-bar captions and the descriptions (status tips) of their buttons, translated as
// English-source texts.
void TranslateServiceBars(QWidget *Form);

// The grid's seven texts: the column chooser's caption, OK and Cancel, the hints of its
// select-all, clear and invert buttons, and the question before a long sort.
void SetServiceGridTexts(TPlusDBGridCustom *Grid);

// A list grid of a service window: incremental search, title sorting and the column
// chooser on, its seven texts set, and the form's Esc action off while the grid's search
// editor is open, so that Esc closes the editor and not the window.
void SetupServiceGrid(TPlusDBGridCustom *Grid, QAction *EscAction);

#pragma once

// How wide the columns of a list open: as wide as their titles and texts with a letter's
// room to spare, up to forty digits of the list's font, where a longer text is cut and
// shows whole in its tool tip. The services' grids, the access window's menu tree, the
// SQL monitor's rows and the version lists open alike.

#include "win_global.h"

class QAbstractItemView;
class QWidget;

namespace win {

// What a column fits: its title and its rows' texts, or one of them.
enum class ColumnFit { TitleAndTexts, Title, Texts };

// The widest a column opens at in List's font.
WIN_EXPORT int columnWidthLimit(const QWidget *list);
// The width that shows Widest pixels of List's texts whole, within the limit.
WIN_EXPORT int fittedColumnWidth(const QWidget *list, int widest);
// Sets each shown column of View, from First on, to the width that shows what Fit names
// whole, within the limit (the texts of the rows in sight and a page around them), and
// shows a text that stays cut whole in its tool tip. The sum of the widths set.
WIN_EXPORT int fitColumns(QAbstractItemView *view, ColumnFit fit = ColumnFit::TitleAndTexts, int first = 0);

} // namespace win

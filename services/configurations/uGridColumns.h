#pragma once

// The columns of the configurations service's pickers and lists: each with its caption
// (the module's translation of the transliterated text) and width; the dialog opens wide
// enough to show them.

#include <initializer_list>

class QDialog;
class TPlusDBGrid;

struct GridColumnSpec
{
    const char *field;
    const char *caption; // transliterated, translated on adding
    int width;           // 0: the grid's default width
};

void AddGridColumns(TPlusDBGrid *Grid, std::initializer_list<GridColumnSpec> Columns);
// Widens the dialog to the grid's columns (and makes it no lower than a few rows).
void FitToColumns(QDialog *Dialog, const TPlusDBGrid *Grid);

#pragma once

class QWidget;
class TTitleGrid;

// Opens the "TitleGrid Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditTitleGrid(TTitleGrid *object, QWidget *parent = nullptr);

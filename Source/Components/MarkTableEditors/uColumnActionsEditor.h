#pragma once

class QWidget;
class TColumnActions;

// Opens the "ColumnActions Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditColumnActions(TColumnActions *object, QWidget *parent = nullptr);

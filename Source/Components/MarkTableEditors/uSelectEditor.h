#pragma once

class QWidget;
class TSelect;

// Opens the "Select Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditSelect(TSelect *object, QWidget *parent = nullptr);

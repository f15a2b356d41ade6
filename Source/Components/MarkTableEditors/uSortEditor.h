#pragma once

class QWidget;
class TSort;

// Opens the "Sort Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditSort(TSort *object, QWidget *parent = nullptr);

#pragma once

class QWidget;
class TSearch;

// Opens the "Search Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditSearch(TSearch *object, QWidget *parent = nullptr);

#pragma once

class QWidget;
class TMark;

// Opens the "Mark Editor..." dialog on the grid's settings object; only OK writes the values
// back. True when it did.
bool pEditMark(TMark *object, QWidget *parent = nullptr);

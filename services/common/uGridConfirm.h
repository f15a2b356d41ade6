#pragma once

// How a picker's list confirms its current record as OK does: a double click while Ctrl
// is not held (Ctrl+click belongs to marking), or Ctrl+Enter on the list.

#include <functional>

class QAbstractItemView;

// Confirm runs on the list's double click and Ctrl+Enter; it lives as long as the list.
void ConfirmOnGrid(QAbstractItemView *Grid, const std::function<void()> &Confirm);

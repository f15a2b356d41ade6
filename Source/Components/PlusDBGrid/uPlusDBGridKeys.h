#pragma once

#include "uPlusDBGridTypes.h"

// The two key events around the grid's own key handling (published as Keys).
class MARKTABLECORE_EXPORT TKeys
{
public:
    explicit TKeys(TPlusDBGridCustom *grid) : m_grid(grid) {}

    // Assigning copies nothing: the events belong to the form that set them.
    void assign(const TKeys &) {}

    TKeyEvent OnBeforeKeyDown;
    TKeyEvent OnAfterKeyDown;

private:
    TPlusDBGridCustom *m_grid;
};

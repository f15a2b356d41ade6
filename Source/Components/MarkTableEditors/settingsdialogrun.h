#pragma once

#include "dialogs.h"

#include <QtWidgets/QDialog>

// Runs a settings dialog on an object through the dialog service; true when OK was pressed.
template<typename Dialog, typename Object>
bool runSettingsDialog(Object *object, QWidget *parent)
{
    Dialog dialog(object, parent);
    return win::Dialogs::instance().exec(&dialog) == QDialog::Accepted;
}

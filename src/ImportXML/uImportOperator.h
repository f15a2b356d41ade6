#pragma once

#include "uImportTypes.h"

#include <QtCore/QString>

// What the import asks of the operator and shows to the operator. The window
// gives an implementation over the dialog service; tests give scripted answers.
class TImportOperator
{
public:
    virtual ~TImportOperator() = default;

    // The wait window shown while a run works.
    virtual void showWait(const QString &text) = 0;
    virtual void setWaitText(const QString &text) = 0;
    virtual void closeWait() = 0;
    // Lets the window draw; called once per parameter.
    virtual void processEvents() = 0;

    // Asks for the application type of a file that names none; -1 when none was chosen.
    virtual int selectAppType() = 0;
    // Asks for the terminal models of a file that names none; false when cancelled.
    virtual bool selectTerminalTypes(int appType, TArrTT &models) = 0;

    // An error box over the engine's window.
    virtual void showError(const QString &text) = 0;
    // A message box with the error icon and a caption.
    virtual void showErrorBox(const QString &caption, const QString &text) = 0;
    // The box that tells how long a run took, captioned with the kind of import.
    virtual void showTiming(const QString &caption, const QString &text) = 0;
};

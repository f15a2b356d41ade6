#pragma once

// An import without an operator: no wait window, pickers that choose nothing, and the
// messages kept for the test to read.

#include "uImportOperator.h"

#include <QtCore/QStringList>

class QuietOperator : public TImportOperator
{
public:
    void showWait(const QString &) override {}
    void setWaitText(const QString &) override {}
    void closeWait() override {}
    void processEvents() override {}
    int selectAppType() override { return -1; }
    bool selectTerminalTypes(int, TArrTT &) override { return false; }
    void showError(const QString &text) override { errors << text; }
    void showErrorBox(const QString &caption, const QString &text) override { errors << caption + '|' + text; }
    void showTiming(const QString &, const QString &) override {}
    QStringList errors;
};

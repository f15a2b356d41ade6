#pragma once

#include "uImportOperator.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class QLabel;
class QWidget;

namespace db {
class Session;
}

// The operator side of an import run in the program: the wait window, message
// boxes through the dialog service, and the two pickers on the session.
class TImportDialogs : public TImportOperator
{
public:
    TImportDialogs(db::Session &session, const QString &schema, QWidget *owner = nullptr);
    ~TImportDialogs() override;

    void showWait(const QString &text) override;
    void setWaitText(const QString &text) override;
    void closeWait() override;
    void processEvents() override;
    int selectAppType() override;
    bool selectTerminalTypes(int appType, TArrTT &models) override;
    void showError(const QString &text) override;
    void showErrorBox(const QString &caption, const QString &text) override;
    void showTiming(const QString &caption, const QString &text) override;

private:
    db::Session &m_session;
    QString m_schema;
    QWidget *m_owner;
    QPointer<QLabel> m_wait;
};

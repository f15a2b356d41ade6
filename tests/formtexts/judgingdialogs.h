#pragma once

// The dialog seam of a text check: every dialog is shown, judged and closed unchanged;
// questions are answered No or Cancel, so nothing is written.

#include "dialogs.h"

#include <QtCore/QStringList>

#include <functional>

class FormJudge;
class QDialog;

class JudgingDialogs : public win::Dialogs
{
public:
    // Installs itself as the process's dialog service for its lifetime.
    explicit JudgingDialogs(FormJudge &judge);
    ~JudgingDialogs() override;

    // Asked first for every modal form: its result, or -1 to judge and cancel it.
    std::function<int(QDialog *)> answer;
    // The texts of the message boxes shown, in order.
    QStringList messages;

    win::DialogAnswer showMessage(const win::MessageRequest &request) override;
    QString openFileName(const win::FileDialogRequest &request) override;
    QString saveFileName(const win::FileDialogRequest &request) override;
    QString existingFolder(QWidget *parent, const QString &title, const QString &folder) override;
    bool inputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override;
    int exec(QDialog *dialog) override;

private:
    FormJudge &m_judge;
};

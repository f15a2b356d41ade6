/*
 * Stands in for the operator when the checked code asks for a dialog: the texts go to the
 * FormJudge, and an answer comes back at once. Faults carry the judge's current place, so a dialog
 * raised by a command is reported under it. The judge is held by reference and must outlive this
 * object.
 */
#include "judgingdialogs.h"

#include "formjudge.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialog>

JudgingDialogs::JudgingDialogs(FormJudge &judge) : m_judge(judge)
{
    win::Dialogs::setInstance(this);
}

JudgingDialogs::~JudgingDialogs()
{
    win::Dialogs::setInstance(nullptr);
}

win::DialogAnswer JudgingDialogs::showMessage(const win::MessageRequest &request)
{
    messages << request.text;
    m_judge.judgeText(QStringLiteral("message box"), request.caption);
    // The database's error texts are not the system's texts.
    if (!request.text.contains(QLatin1String("ORA-")))
        m_judge.judgeText(QStringLiteral("message box"), request.text);
    // The order is the preference: No wins when Yes, No and Cancel are offered, and Ok is taken
    // only without the other two.
    for (win::DialogAnswer answer : {win::DialogAnswer::No, win::DialogAnswer::Cancel, win::DialogAnswer::Ok}) {
        if (request.buttons.contains(answer))
            return answer;
    }
    return request.buttons.isEmpty() ? win::DialogAnswer::Cancel : request.buttons.constFirst();
}

QString JudgingDialogs::openFileName(const win::FileDialogRequest &request)
{
    m_judge.judgeText(QStringLiteral("file dialog"), request.title);
    // Qt's own file dialogs also return an empty name when cancelled.
    return {};
}

QString JudgingDialogs::saveFileName(const win::FileDialogRequest &request)
{
    m_judge.judgeText(QStringLiteral("file dialog"), request.title);
    return {};
}

QString JudgingDialogs::existingFolder(QWidget *, const QString &title, const QString &)
{
    m_judge.judgeText(QStringLiteral("folder dialog"), title);
    return {};
}

bool JudgingDialogs::inputQuery(QWidget *, const QString &caption, const QString &prompt, QString &)
{
    m_judge.judgeText(QStringLiteral("input dialog"), caption);
    m_judge.judgeText(QStringLiteral("input dialog"), prompt);
    return false;
}

int JudgingDialogs::exec(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    // Shown without an event loop of its own, so the call cannot block; visibleTexts reads visible
    // controls only.
    dialog->show();
    QCoreApplication::processEvents();
    m_judge.judgeWindow(dialog);
    // A button clicked inside answer may open another dialog and enter exec again.
    if (answer) {
        if (const int result = answer(dialog); result >= 0) {
            dialog->setResult(result);
            return result;
        }
    }
    dialog->hide();
    dialog->setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

#pragma once

// Test helper: a dialog service that answers from a script. Each step names the kind
// of dialog the code under test must open next and the answer to give; any other
// dialog, or one more than the script holds, fails the running test. Header-only so
// that the library itself does not depend on Qt Test.

#include "dialogs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>

#include <deque>
#include <functional>

namespace win {

class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, OpenFile, SaveFile, Folder, Input, Exec };

    struct Step
    {
        Kind kind = Kind::Message;
        DialogAnswer answer = DialogAnswer::Ok;  // message boxes
        QString text;                            // file, folder or input answer; empty = cancel
        bool accepted = true;                    // input queries
        QString expectedText;                    // a message text must contain this
        std::function<int(QDialog *)> run;       // modal forms: drives the form, returns its result
    };

    // Installs itself for its lifetime.
    ScriptedDialogs() { Dialogs::setInstance(this); }
    ~ScriptedDialogs() override { Dialogs::setInstance(nullptr); }

    ScriptedDialogs &answerMessage(DialogAnswer answer, const QString &textContains = {})
    {
        Step s;
        s.kind = Kind::Message;
        s.answer = answer;
        s.expectedText = textContains;
        m_steps.push_back(s);
        return *this;
    }
    ScriptedDialogs &answerOpenFile(const QString &fileName) { return push(Kind::OpenFile, fileName); }
    ScriptedDialogs &answerSaveFile(const QString &fileName) { return push(Kind::SaveFile, fileName); }
    ScriptedDialogs &answerFolder(const QString &folder) { return push(Kind::Folder, folder); }
    ScriptedDialogs &answerInput(const QString &value, bool accepted = true)
    {
        Step s;
        s.kind = Kind::Input;
        s.text = value;
        s.accepted = accepted;
        m_steps.push_back(s);
        return *this;
    }
    ScriptedDialogs &runDialog(std::function<int(QDialog *)> run)
    {
        Step s;
        s.kind = Kind::Exec;
        s.run = std::move(run);
        m_steps.push_back(s);
        return *this;
    }

    // Steps not used yet; a test checks this is 0 at its end.
    int remaining() const { return int(m_steps.size()); }
    // One line per dialog shown: its kind and its caption or title.
    QStringList log() const { return m_log; }
    QList<MessageRequest> messages() const { return m_messages; }
    QList<FileDialogRequest> fileRequests() const { return m_fileRequests; }
    int unexpected() const { return m_unexpected; }

    DialogAnswer showMessage(const MessageRequest &request) override
    {
        m_messages.append(request);
        m_log.append(QStringLiteral("message: ") + request.caption + QStringLiteral(": ") + request.text);
        Step step;
        if (!take(Kind::Message, request.text, step))
            return DialogAnswer::Cancel;
        if (!step.expectedText.isEmpty() && !request.text.contains(step.expectedText)) {
            fail(QStringLiteral("message \"%1\" does not contain \"%2\"").arg(request.text, step.expectedText));
            return DialogAnswer::Cancel;
        }
        if (!request.buttons.contains(step.answer)) {
            fail(QStringLiteral("message \"%1\" has no button %2").arg(request.text, answerName(step.answer)));
            return DialogAnswer::Cancel;
        }
        return step.answer;
    }
    QString openFileName(const FileDialogRequest &request) override
    {
        return fileAnswer(Kind::OpenFile, QStringLiteral("open file: "), request);
    }
    QString saveFileName(const FileDialogRequest &request) override
    {
        return fileAnswer(Kind::SaveFile, QStringLiteral("save file: "), request);
    }
    QString existingFolder(QWidget *, const QString &title, const QString &) override
    {
        m_log.append(QStringLiteral("folder: ") + title);
        Step step;
        return take(Kind::Folder, title, step) ? step.text : QString();
    }
    bool inputQuery(QWidget *, const QString &caption, const QString &prompt, QString &value) override
    {
        m_log.append(QStringLiteral("input: ") + caption + QStringLiteral(": ") + prompt);
        Step step;
        if (!take(Kind::Input, prompt, step) || !step.accepted)
            return false;
        value = step.text;
        return true;
    }
    int exec(QDialog *dialog) override
    {
        m_log.append(QStringLiteral("form: ") + (dialog ? dialog->metaObject()->className() : "null"));
        Step step;
        if (!take(Kind::Exec, QStringLiteral("form"), step) || !dialog)
            return QDialog::Rejected;
        const int result = step.run ? step.run(dialog) : QDialog::Rejected;
        dialog->setResult(result);
        return result;
    }

private:
    ScriptedDialogs &push(Kind kind, const QString &text)
    {
        Step s;
        s.kind = kind;
        s.text = text;
        m_steps.push_back(s);
        return *this;
    }

    QString fileAnswer(Kind kind, const QString &logPrefix, const FileDialogRequest &request)
    {
        m_fileRequests.append(request);
        m_log.append(logPrefix + request.title);
        Step step;
        return take(kind, request.title, step) ? step.text : QString();
    }

    bool take(Kind kind, const QString &what, Step &step)
    {
        if (m_steps.empty()) {
            fail(QStringLiteral("unexpected dialog \"%1\": the script is used up").arg(what));
            return false;
        }
        if (m_steps.front().kind != kind) {
            fail(QStringLiteral("unexpected dialog \"%1\": the script expects another kind").arg(what));
            m_steps.pop_front();
            return false;
        }
        step = m_steps.front();
        m_steps.pop_front();
        return true;
    }

    void fail(const QString &why)
    {
        ++m_unexpected;
        const QByteArray text = (QStringLiteral("ScriptedDialogs: ") + why).toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    }

    std::deque<Step> m_steps;
    QStringList m_log;
    QList<MessageRequest> m_messages;
    QList<FileDialogRequest> m_fileRequests;
    int m_unexpected = 0;
};

} // namespace win

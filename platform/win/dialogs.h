#pragma once

#include "win_global.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QDialog;
class QWidget;

namespace win {

// Answers of message boxes; the numbers are those the system stores and compares.
enum class DialogAnswer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class MessageIcon { None, Error, Question, Warning, Information };

// Message box style flags the system passes as one number.
namespace MessageBoxFlag {
constexpr quint32 Ok = 0x0;
constexpr quint32 OkCancel = 0x1;
constexpr quint32 AbortRetryIgnore = 0x2;
constexpr quint32 YesNoCancel = 0x3;
constexpr quint32 YesNo = 0x4;
constexpr quint32 RetryCancel = 0x5;
constexpr quint32 IconError = 0x10;
constexpr quint32 IconQuestion = 0x20;
constexpr quint32 IconWarning = 0x30;
constexpr quint32 IconInformation = 0x40;
constexpr quint32 DefaultButton2 = 0x100;
constexpr quint32 DefaultButton3 = 0x200;
constexpr quint32 TaskModal = 0x2000;
constexpr quint32 TopMost = 0x40000;
} // namespace MessageBoxFlag

// Kinds of the message dialog: each gives the dialog its icon and default caption.
enum class MessageDlgType { Warning, Error, Information, Confirmation, Custom };

struct MessageRequest
{
    QWidget *parent = nullptr;
    QString text;
    QString caption;
    QList<DialogAnswer> buttons{DialogAnswer::Ok};
    MessageIcon icon = MessageIcon::None;
    DialogAnswer defaultButton = DialogAnswer::Ok;
    bool topMost = false;
};

struct FileDialogRequest
{
    QWidget *parent = nullptr;
    QString title;
    QString folder;
    QString fileName;
    // "Description|*.ext;*.ext2|Description|*.x", the system's filter notation.
    QString filter;
    QString defaultSuffix;
};

// The one way the system shows message boxes, file, folder and input dialogs and runs
// modal forms. Tests install a scripted implementation, so no test waits in a modal
// loop it cannot end. Everything runs on the user-interface thread.
class WIN_EXPORT Dialogs
{
public:
    virtual ~Dialogs();

    // The installed service; the widget-based one unless a test replaced it.
    static Dialogs &instance();
    // Installs a service (not owned; the caller keeps it alive while installed).
    // nullptr restores the widget-based service.
    static void setInstance(Dialogs *dialogs);

    virtual DialogAnswer showMessage(const MessageRequest &request) = 0;
    // Empty when cancelled.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    virtual QString existingFolder(QWidget *parent, const QString &title, const QString &folder) = 0;
    // False when cancelled; value holds the initial text and receives the answer.
    virtual bool inputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                            QString &value) = 0;
    // Runs a modal form and returns its result code.
    virtual int exec(QDialog *dialog) = 0;

    // A box from a text, a caption and MessageBoxFlag bits; returns the DialogAnswer number.
    int messageBox(QWidget *parent, const QString &text, const QString &caption, quint32 flags);
    // The message dialog of the class library: the caption follows the type, the first
    // of Ok, Yes (else the first button) is the default.
    DialogAnswer messageDlg(const QString &text, MessageDlgType type, const QList<DialogAnswer> &buttons,
                            QWidget *parent = nullptr);
    // An information box with an OK button and the application's name as caption.
    void showInformation(const QString &text, QWidget *parent = nullptr);

    static MessageRequest requestFromFlags(const QString &text, const QString &caption, quint32 flags);
    // "Text files|*.txt|All|*" -> "Text files (*.txt);;All (*)"
    static QString qtFilter(const QString &filter);
    static QString answerName(DialogAnswer answer);
};

} // namespace win

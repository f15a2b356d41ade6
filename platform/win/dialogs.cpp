#include "dialogs.h"

#include "titlefit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include <optional>

namespace win {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("win::Dialogs", text);
}

QMessageBox::StandardButton qtButton(DialogAnswer answer)
{
    switch (answer) {
    case DialogAnswer::Ok:
        return QMessageBox::Ok;
    case DialogAnswer::Cancel:
        return QMessageBox::Cancel;
    case DialogAnswer::Abort:
        return QMessageBox::Abort;
    case DialogAnswer::Retry:
        return QMessageBox::Retry;
    case DialogAnswer::Ignore:
        return QMessageBox::Ignore;
    case DialogAnswer::Yes:
        return QMessageBox::Yes;
    case DialogAnswer::No:
        return QMessageBox::No;
    case DialogAnswer::None:
        break;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// What closing the box without a button press answers: Cancel, No or the only button.
DialogAnswer escapeAnswer(const QList<DialogAnswer> &buttons)
{
    for (DialogAnswer a : {DialogAnswer::Cancel, DialogAnswer::No, DialogAnswer::Abort, DialogAnswer::Ok}) {
        if (buttons.contains(a))
            return a;
    }
    return buttons.isEmpty() ? DialogAnswer::None : buttons.last();
}

// A message box sizes itself by its text when shown, and again on every request to lay
// it out, fixing that size by its left edge: widened to its title after each, about the
// centre it was first placed at.
class TitledMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible())
            widen();
        return handled;
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        widen();
    }

private:
    void widen()
    {
        fitTitle(this);
        // Its own new size asks for no other layout.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        const QRect frame = frameGeometry();
        if (!m_centre) {
            m_centre = frame.center().x();
            return;
        }
        QRect placed = frame.translated(*m_centre - frame.center().x(), 0);
        if (const QScreen *screen = this->screen()) {
            placed.moveRight(qMin(placed.right(), screen->availableGeometry().right()));
            placed.moveLeft(qMax(placed.left(), screen->availableGeometry().left()));
        }
        if (placed.topLeft() != frame.topLeft())
            move(placed.topLeft());
    }

    std::optional<int> m_centre;
};

// The service that shows real widgets.
class WidgetDialogs : public Dialogs
{
public:
    DialogAnswer showMessage(const MessageRequest &request) override
    {
        TitledMessageBox box(qtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, request.parent);
        for (DialogAnswer a : request.buttons)
            box.addButton(qtButton(a));
        if (request.buttons.contains(request.defaultButton))
            box.setDefaultButton(qtButton(request.defaultButton));
        box.setEscapeButton(qtButton(escapeAnswer(request.buttons)));
        if (request.topMost)
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
        for (DialogAnswer a : request.buttons) {
            if (box.clickedButton() == box.button(qtButton(a)))
                return a;
        }
        return escapeAnswer(request.buttons);
    }

    QString openFileName(const FileDialogRequest &request) override
    {
        return runFileDialog(request, QFileDialog::AcceptOpen);
    }

    QString saveFileName(const FileDialogRequest &request) override
    {
        return runFileDialog(request, QFileDialog::AcceptSave);
    }

    QString existingFolder(QWidget *parent, const QString &title, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(parent, title, folder);
    }

    bool inputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override
    {
        bool ok = false;
        QInputDialog dialog(parent);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        win::keepTitleWhole(&dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.textValue();
        return true;
    }

    int exec(QDialog *dialog) override
    {
        if (!dialog)
            return QDialog::Rejected;
        win::keepTitleWhole(dialog);
        return dialog->exec();
    }

private:
    static QString runFileDialog(const FileDialogRequest &request, QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(request.parent, request.title, request.folder, qtFilter(request.filter));
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
};

Dialogs *&installed()
{
    static Dialogs *current = nullptr;
    return current;
}

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::instance()
{
    if (Dialogs *current = installed())
        return *current;
    static WidgetDialogs widgets;
    return widgets;
}

void Dialogs::setInstance(Dialogs *dialogs)
{
    installed() = dialogs;
}

MessageRequest Dialogs::requestFromFlags(const QString &text, const QString &caption, quint32 flags)
{
    MessageRequest r;
    r.text = text;
    r.caption = caption;
    switch (flags & 0xF) {
    case MessageBoxFlag::OkCancel:
        r.buttons = {DialogAnswer::Ok, DialogAnswer::Cancel};
        break;
    case MessageBoxFlag::AbortRetryIgnore:
        r.buttons = {DialogAnswer::Abort, DialogAnswer::Retry, DialogAnswer::Ignore};
        break;
    case MessageBoxFlag::YesNoCancel:
        r.buttons = {DialogAnswer::Yes, DialogAnswer::No, DialogAnswer::Cancel};
        break;
    case MessageBoxFlag::YesNo:
        r.buttons = {DialogAnswer::Yes, DialogAnswer::No};
        break;
    case MessageBoxFlag::RetryCancel:
        r.buttons = {DialogAnswer::Retry, DialogAnswer::Cancel};
        break;
    default:
        r.buttons = {DialogAnswer::Ok};
        break;
    }
    switch (flags & 0xF0) {
    case MessageBoxFlag::IconError:
        r.icon = MessageIcon::Error;
        break;
    case MessageBoxFlag::IconQuestion:
        r.icon = MessageIcon::Question;
        break;
    case MessageBoxFlag::IconWarning:
        r.icon = MessageIcon::Warning;
        break;
    case MessageBoxFlag::IconInformation:
        r.icon = MessageIcon::Information;
        break;
    default:
        r.icon = MessageIcon::None;
        break;
    }
    const int defaultIndex = (flags & MessageBoxFlag::DefaultButton3) ? 2 : (flags & MessageBoxFlag::DefaultButton2) ? 1 : 0;
    r.defaultButton = r.buttons.value(defaultIndex, r.buttons.constFirst());
    r.topMost = (flags & MessageBoxFlag::TopMost) != 0;
    return r;
}

int Dialogs::messageBox(QWidget *parent, const QString &text, const QString &caption, quint32 flags)
{
    MessageRequest r = requestFromFlags(text, caption, flags);
    r.parent = parent;
    return int(showMessage(r));
}

DialogAnswer Dialogs::messageDlg(const QString &text, MessageDlgType type, const QList<DialogAnswer> &buttons,
                                 QWidget *parent)
{
    MessageRequest r;
    r.parent = parent;
    r.text = text;
    r.buttons = buttons.isEmpty() ? QList<DialogAnswer>{DialogAnswer::Ok} : buttons;
    switch (type) {
    case MessageDlgType::Warning:
        r.caption = tr("Warning");
        r.icon = MessageIcon::Warning;
        break;
    case MessageDlgType::Error:
        r.caption = tr("Error");
        r.icon = MessageIcon::Error;
        break;
    case MessageDlgType::Information:
        r.caption = tr("Information");
        r.icon = MessageIcon::Information;
        break;
    case MessageDlgType::Confirmation:
        r.caption = tr("Confirm");
        r.icon = MessageIcon::Question;
        break;
    case MessageDlgType::Custom:
        r.caption = QCoreApplication::applicationName();
        r.icon = MessageIcon::None;
        break;
    }
    r.defaultButton = r.buttons.contains(DialogAnswer::Ok)    ? DialogAnswer::Ok
                      : r.buttons.contains(DialogAnswer::Yes) ? DialogAnswer::Yes
                                                              : r.buttons.constFirst();
    return showMessage(r);
}

void Dialogs::showInformation(const QString &text, QWidget *parent)
{
    MessageRequest r;
    r.parent = parent;
    r.text = text;
    r.caption = QCoreApplication::applicationName();
    showMessage(r);
}

// Qt takes a filter's patterns from the parentheses at the end of its caption, so the
// caption's own "(*.xml)" is replaced by the patterns, not followed by them a second
// time. Windows' "*.*" means every file; on Linux it would hide the names without a dot.
QString Dialogs::qtFilter(const QString &filter)
{
    static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
        QString caption = parts.at(i).trimmed();
        caption.remove(shownPatterns);
        filters.append(caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString Dialogs::answerName(DialogAnswer answer)
{
    switch (answer) {
    case DialogAnswer::Ok:
        return QStringLiteral("OK");
    case DialogAnswer::Cancel:
        return QStringLiteral("Cancel");
    case DialogAnswer::Abort:
        return QStringLiteral("Abort");
    case DialogAnswer::Retry:
        return QStringLiteral("Retry");
    case DialogAnswer::Ignore:
        return QStringLiteral("Ignore");
    case DialogAnswer::Yes:
        return QStringLiteral("Yes");
    case DialogAnswer::No:
        return QStringLiteral("No");
    case DialogAnswer::None:
        break;
    }
    return QStringLiteral("None");
}

} // namespace win

#include "uImportDialogs.h"

#include "uImportInputLock.h"
#include "uSelectAppType.h"
#include "uSelectTerminalTypes.h"

#include "dialogs.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

TImportDialogs::TImportDialogs(db::Session &session, const QString &schema, QWidget *owner)
    : m_session(session), m_schema(schema), m_owner(owner)
{
}

TImportDialogs::~TImportDialogs()
{
    closeWait();
}

void TImportDialogs::showWait(const QString &text)
{
    if (!m_wait) {
        // Modal: while it is up no other window of the program takes input (the run's
        // input lock drops what would still reach one); it paints whenever the run lets
        // the windows draw.
        m_wait = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        m_wait->setWindowModality(Qt::ApplicationModal);
        m_wait->setAlignment(Qt::AlignCenter);
        m_wait->setMargin(24);
    }
    setWaitText(text);
    m_wait->show();
    processEvents();
}

void TImportDialogs::setWaitText(const QString &text)
{
    if (!m_wait)
        return;
    // Lines of the wait text are split at the carriage return.
    QString shown = text;
    shown.remove(QLatin1Char('\n'));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_wait->setText(shown);
    m_wait->adjustSize();
    // Over the window the run belongs to, where the operator looks, not where the
    // window system would put a window of its own.
    const QWidget *over = m_owner ? m_owner->window() : QApplication::activeWindow();
    const QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    m_wait->move(area.center() - QPoint(m_wait->width() / 2, m_wait->height() / 2));
}

void TImportDialogs::closeWait()
{
    delete m_wait;
}

void TImportDialogs::processEvents()
{
    QCoreApplication::processEvents();
}

// The run's own questions and messages take the operator's input.
int TImportDialogs::selectAppType()
{
    const TImportInputLock::Pause operatorAnswers;
    return SelectAppType(m_session, m_schema);
}

bool TImportDialogs::selectTerminalTypes(int appType, TArrTT &models)
{
    const TImportInputLock::Pause operatorAnswers;
    return SelectTerminalTypes(m_session, m_schema, appType, models);
}

void TImportDialogs::showError(const QString &text)
{
    const TImportInputLock::Pause operatorAnswers;
    win::Dialogs::instance().messageDlg(text, win::MessageDlgType::Error, {win::DialogAnswer::Ok}, m_owner);
}

void TImportDialogs::showErrorBox(const QString &caption, const QString &text)
{
    win::MessageRequest r;
    r.parent = m_owner;
    r.caption = caption;
    r.text = text;
    r.icon = win::MessageIcon::Error;
    const TImportInputLock::Pause operatorAnswers;
    win::Dialogs::instance().showMessage(r);
}

// A box without a caption would take the title the window system gives it, in no
// language of the operator's.
void TImportDialogs::showTiming(const QString &caption, const QString &text)
{
    win::MessageRequest r;
    r.caption = caption;
    r.text = text;
    const TImportInputLock::Pause operatorAnswers;
    win::Dialogs::instance().showMessage(r);
}

#include "uGifProgress.h"

#include "uGridDialogsCommon.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>

TfrmGifProgress::TfrmGifProgress()
{
    setObjectName(QStringLiteral("frmGifProgress"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFocusPolicy(Qt::StrongFocus);
}

bool TfrmGifProgress::IsCancelled()
{
    QCoreApplication::processEvents();
    return m_interrupted;
}

void TfrmGifProgress::SetText(const QString &AText)
{
    m_base = AText;
    gd::TGIFFrm::SetText(AText + QStringLiteral("\r\n(") + gd::Ru(QStringLiteral("ESC для отмены")) + QStringLiteral(")"));
}

void TfrmGifProgress::keyPressEvent(QKeyEvent *event)
{
    m_interrupted = event->key() == Qt::Key_Escape;
    if (m_interrupted)
        gd::TGIFFrm::SetText(m_base + QStringLiteral("\r\n") + gd::Ru(QStringLiteral("Выполнение прервано")));
    event->accept();
}

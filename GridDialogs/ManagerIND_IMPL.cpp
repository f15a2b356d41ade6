#include "ManagerIND_IMPL.h"

#include "titlefit.h"
#include "uGridDialogsCommon.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

TManagerInd::TManagerInd(bool AKeepInFront)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | (AKeepInFront ? Qt::WindowStaysOnTopHint : Qt::WindowType(0)))
{
    setObjectName(QStringLiteral("ManagerInd"));
    setModal(false);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    lbText = new QLabel(this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setAlignment(Qt::AlignCenter);
    QFont bold = lbText->font();
    bold.setBold(true);
    lbText->setFont(bold);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setVisible(false);
    layout->addWidget(lbText);
    layout->addWidget(Gauge);
    resize(269, 102);
    // The caption and its Esc hint are shown whole, however long a step makes the caption.
    win::keepTitleWhole(this);
}

void TManagerInd::SetProgressCaption(const QString &ACaption)
{
    m_captionBase = ACaption;
    setWindowTitle(ACaption + QStringLiteral("  (") + gd::Ru(QStringLiteral("ESC для отмены")) + QStringLiteral(")"));
}

void TManagerInd::SetMax(int AMax)
{
    m_max = AMax;
    Gauge->setVisible(AMax > 0);
}

void TManagerInd::SetLabel(const QString &AText)
{
    lbText->setText(AText);
}

void TManagerInd::MoveTo(const QString &AText, int APosition)
{
    if (Gauge->isHidden() && m_max > 0) {
        lbText->setText(AText);
        Gauge->setVisible(true);
    }
    m_position = APosition;
    if (m_max == 0) {
        Gauge->setValue(0);
        return;
    }
    const int percent = int(std::lround(double(APosition) * 100.0 / m_max));
    if (percent % m_step == 0 && percent != Gauge->value()) {
        lbText->setText(AText);
        Gauge->setValue(qBound(0, percent, 100));
        raise();
        repaint();
    }
}

bool TManagerInd::Pump()
{
    QCoreApplication::processEvents();
    return !m_interrupted;
}

bool TManagerInd::SetProgress(const QString &AText, int APosition)
{
    MoveTo(AText, APosition);
    return Pump();
}

bool TManagerInd::SetProgressName(const QString &AText)
{
    lbText->setText(AText);
    return Pump();
}

bool TManagerInd::ResetProgress(const QString &AText, int AMax)
{
    m_max = AMax;
    Gauge->setValue(0);
    MoveTo(AText, 0);
    return Pump();
}

bool TManagerInd::ResetProgressEx(const QString &ACaption, const QString &AText, int AMax)
{
    m_max = AMax;
    Gauge->setValue(0);
    MoveTo(AText, 0);
    SetProgressCaption(ACaption);
    return Pump();
}

bool TManagerInd::AdvanceProgress(const QString &AText)
{
    MoveTo(AText, m_position + 1);
    return Pump();
}

void TManagerInd::SetProgressStep(int AStep)
{
    m_step = qMax(1, AStep);
}

int TManagerInd::GaugeValue() const
{
    return Gauge->value() < 0 ? 0 : Gauge->value();
}

bool TManagerInd::GaugeVisible() const
{
    return !Gauge->isHidden();
}

QString TManagerInd::Label() const
{
    return lbText->text();
}

void TManagerInd::keyPressEvent(QKeyEvent *event)
{
    m_interrupted = event->key() == Qt::Key_Escape;
    if (m_interrupted)
        setWindowTitle(m_captionBase + QStringLiteral(" - ") + gd::Ru(QStringLiteral("Выполнение прервано")));
    event->accept();
}

TManagerInd *CreateProgressWindow(const QString &ACaption, const QString &AText, int AMax, int AStep,
                                  bool AKeepInFront)
{
    auto *form = new TManagerInd(AKeepInFront);
    form->SetProgressCaption(ACaption);
    form->SetLabel(AText);
    form->SetMax(AMax);
    form->SetProgressStep(AStep);
    form->show();
    form->SetProgress(AText, 0);
    form->raise();
    form->repaint();
    return form;
}

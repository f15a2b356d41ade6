#pragma once

// The progress window: a label and a gauge that the caller advances, interrupted by
// Esc. Offered as IProgress_001 and as an object for the procedural exports. The
// caption is set by the caller and followed by the hint that Esc cancels.

#include "IProgress_001.h"

#include <QtWidgets/QDialog>

class QLabel;
class QProgressBar;

class TManagerInd : public QDialog, public IProgress_001
{
    Q_OBJECT
    Q_INTERFACES(IProgress_001)
public:
    // AKeepInFront: stays above the window that was active at its creation.
    explicit TManagerInd(bool AKeepInFront);

    bool SetProgress(const QString &AText, int APosition) override;
    bool SetProgressName(const QString &AText) override;
    void SetProgressCaption(const QString &ACaption) override;
    bool ResetProgress(const QString &AText, int AMax) override;
    bool ResetProgressEx(const QString &ACaption, const QString &AText, int AMax) override;
    bool AdvanceProgress(const QString &AText) override;
    void SetProgressStep(int AStep) override;

    // Sets the maximum and shows the gauge only for a maximum above 0.
    void SetMax(int AMax);
    void SetLabel(const QString &AText);
    bool IsInterrupted() const { return m_interrupted; }
    int Position() const { return m_position; }
    int GaugeValue() const;
    bool GaugeVisible() const;
    QString Label() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The position with its text, as every setter applies it.
    void MoveTo(const QString &AText, int APosition);
    bool Pump();

    QLabel *lbText = nullptr;
    QProgressBar *Gauge = nullptr;
    QString m_captionBase;
    int m_position = 0;
    int m_max = 0;
    int m_step = 1;
    bool m_interrupted = false;
};

// Creates and shows a progress window as the exports do.
TManagerInd *CreateProgressWindow(const QString &ACaption, const QString &AText, int AMax, int AStep,
                                  bool AKeepInFront);

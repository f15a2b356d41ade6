#pragma once

// The animated wait window that the caller polls: Esc marks it interrupted.

#include "uGIFFrm.h"
#include "uGifProgressIntf.h"

class TfrmGifProgress : public gd::TGIFFrm, public IGifProgress
{
    Q_OBJECT
    Q_INTERFACES(IGifProgress)
public:
    TfrmGifProgress();
    bool IsCancelled() override;
    // Shows the text with the hint that Esc cancels; keeps the text as the base.
    void SetText(const QString &AText) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_base;
    bool m_interrupted = false;
};

#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

#include <QtWidgets/QWidget>

class QShortcut;

// A container with a rounded frame over its whole area and a one-line caption.
class SHEENCONTROLS_EXPORT TPlusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPlusPanel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment value);
    int CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(int value);
    int CornersOffset() const { return m_cornersOffset; }
    void SetCornersOffset(int value);

    // The rectangle the caption is drawn into.
    QRect CaptionRect() const;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TColor m_borderColor = 0xB4AFAF;
    int m_borderWidth = 1;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    int m_captionOffset = 10;
    int m_cornersOffset = 10;
    QString m_caption;
    QShortcut *m_accelerator = nullptr;
};

#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

#include <QtWidgets/QWidget>

class QShortcut;

// A container with a rounded frame in BorderColor and a caption over its top line.
class SHEENCONTROLS_EXPORT TPlusGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPlusGroupBox(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    int CornersOffset() const { return m_cornersOffset; }
    void SetCornersOffset(int value);
    int CaptionOffset() const { return m_captionOffset; }
    void SetCaptionOffset(int value);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_caption;
    int m_borderWidth = 1;
    TColor m_borderColor = 0xB4AFAF; // #AFAFB4
    int m_cornersOffset = 10;
    int m_captionOffset = 10;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QShortcut *m_accelerator = nullptr;
};

// The caption's accelerator swallows its Alt key without acting, as the frame's does.
void installSilentAccelerator(QWidget *owner, QShortcut *&shortcut, const QString &caption);

#pragma once

#include "REdit.h"
#include "sheencontrols_global.h"
#include "zavcolor.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QPainter;
class QShortcut;

enum TGradientStyle { gsLeft, gsTop, gsRight, gsBottom };

// Fills bitmap with a gradient of colors bands from startColor to endColor.
SHEENCONTROLS_EXPORT void CreateGradientRect(int width, int height, const QColor &startColor,
                                             const QColor &endColor, int colors, TGradientStyle style,
                                             bool dithered, QImage &bitmap);

// Draws a caption: accelerators shown or not, grey #A0A090 when not enabled.
SHEENCONTROLS_EXPORT void RenderText(const QWidget *control, QPainter &painter, const QString &text,
                                     const QFont &font, bool enabled, bool showAccelChar, QRect &rect,
                                     int flags);

// Gradient settings with their own bitmap, rebuilt when a setting changes.
class SHEENCONTROLS_EXPORT TGradient
{
public:
    explicit TGradient(QWidget *control);

    int ColorSteps() const { return m_colorSteps; }
    void SetColorSteps(int value);
    bool Dithered() const { return m_dithered; }
    void SetDithered(bool value);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    TColor EndColor() const { return m_endColor; }
    void SetEndColor(TColor value);
    TColor StartColor() const { return m_startColor; }
    void SetStartColor(TColor value);
    TGradientStyle Style() const { return m_style; }
    void SetStyle(TGradientStyle value);

    const QImage &Bitmap() const { return m_bitmap; }
    virtual void RecreateBands();
    virtual ~TGradient() = default;

private:
    void changed(bool rebuild);

    int m_colorSteps = 16;
    bool m_dithered = true;
    bool m_enabled = true;
    TColor m_endColor = 0xC0C0C0;
    TColor m_startColor = 0x808080;
    TGradientStyle m_style = gsLeft;
    QWidget *m_control;
    QImage m_bitmap;
};

// A push button painted with gradient faces and a glowing rim on hover and focus,
// with the default, cancel and modal-result behaviour of the class library's button.
class SHEENCONTROLS_EXPORT TPlusButton : public QWidget
{
    Q_OBJECT
public:
    explicit TPlusButton(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool Default() const { return m_default; }
    virtual void SetDefault(bool value);
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }
    QPixmap Glyph() const { return m_glyph; }
    virtual void SetGlyph(const QPixmap &value);
    bool ShowFocusRect() const { return m_showFocusRect; }
    virtual void SetShowFocusRect(bool value);
    int FocusRectOffset() const { return m_focusRectOffset; }
    virtual void SetFocusRectOffset(int value);
    int MouseBorderWidth() const { return m_mouseBorderWidth; }
    virtual void SetMouseBorderWidth(int value);
    int OffsetOnClick() const { return m_offsetOnClick; }
    virtual void SetOffsetOnClick(int value);

    void LockUpdate() { m_updateLock = true; }
    void UnlockUpdate();
    virtual void Click();
    bool IsSpecialDrawState(bool ignoreDefault) const;

    bool IsPressed() const { return m_state & Pressed; }
    bool IsHovered() const { return m_state & Hovered; }
    bool IsFocusedState() const { return m_state & Focused; }
    bool OtherButtonActive() const { return m_otherButtonActive; }

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    enum StateBit : quint16 { Pressed = 1, Focused = 16, Hovered = 64 };

    virtual void HookFocusedChanged();
    virtual void HookMouseDown();
    virtual void HookMouseEnter();
    virtual void HookMouseLeave();
    virtual void HookMouseUp();
    virtual void HookResized();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setState(quint16 bit, bool on);
    void repaintUnlessLocked();
    void updateOtherButtonActive();
    void watchForm();
    bool canClick() const;
    void paintEnabled(QPainter &p);
    void paintDisabled(QPainter &p);

    bool m_updateLock = false;
    int m_modalResult = 0;
    QImage m_face, m_pressedFace, m_focusRim, m_hoverRim;
    bool m_default = false;
    bool m_cancel = false;
    QPixmap m_glyph;
    bool m_showFocusRect = true;
    int m_focusRectOffset = 3;
    int m_mouseBorderWidth = 2;
    int m_offsetOnClick = 0;
    quint16 m_state = 0;
    bool m_otherButtonActive = false;
    QString m_caption;
    QShortcut *m_accelerator = nullptr;
    QWidget *m_watchedForm = nullptr;
};

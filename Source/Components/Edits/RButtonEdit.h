#pragma once

#include "REdit.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>

class QToolButton;

// Host of one speed button; pressing the button focuses FocusControl first.
class ZAVCOMPONENTS_EXPORT TRButton : public QWidget
{
    Q_OBJECT
public:
    explicit TRButton(QWidget *parent = nullptr);

    QToolButton *Button() const { return m_button; }
    QWidget *FocusControl() const { return m_focusControl.data(); }
    void SetFocusControl(QWidget *value) { m_focusControl = value; }
    bool Flat() const { return m_flat; }
    virtual void SetFlat(bool value);

    TNotifyEvent OnButtonClick;

protected:
    virtual void ButtonClick();
    virtual void RepositionButton();
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BtnMouseDownHandler();

    QToolButton *m_button;
    QPointer<QWidget> m_focusControl;
    bool m_flat = false;
};

// An edit with a TRButton at its right edge.
class ZAVCOMPONENTS_EXPORT TRButtonEdit : public TZavEdit
{
    Q_OBJECT
public:
    explicit TRButtonEdit(QWidget *parent = nullptr);

    QRect GetEditRect() const override;
    void SetAlignment(TLeftRight value) override;

    bool AllowKeyEdit() const { return m_allowKeyEdit; }
    void SetAllowKeyEdit(bool value) { m_allowKeyEdit = value; }
    QToolButton *GetButton() const;
    TRButton *ButtonHost() const { return m_host; }
    QPixmap ButtonGlyph() const { return m_glyph; }
    void SetButtonGlyph(const QPixmap &value);
    int ButtonNumGlyphs() const { return m_numGlyphs; }
    void SetButtonNumGlyphs(int value);
    QString ButtonHint() const;
    void SetButtonHint(const QString &value);
    bool ButtonVisible() const;
    void SetButtonVisible(bool value);
    int ButtonWidth() const;
    void SetButtonWidth(int value);
    bool FlatButton() const;
    void SetFlatButton(bool value);

    TNotifyEvent OnButtonClick;

protected:
    virtual void ButtonClick();
    virtual void ResizeButton();
    void SetEditRect();
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyGlyph();

    TRButton *m_host;
    bool m_allowKeyEdit = true;
    int m_numGlyphs = 2;
    int m_buttonWidth = 17;
    bool m_buttonVisible = true;
    QPixmap m_glyph;
};

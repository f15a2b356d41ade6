#pragma once

#include "zavcomponents_global.h"

#include <QtWidgets/QLineEdit>

#include <functional>

class QKeyEvent;

enum TEditMode { teText, teFloat, teCurrency, teNumber };
enum TLeftRight { taLeftJustify, taRightJustify };

using TNotifyEvent = std::function<void(QObject *sender)>;
using TKeyPressEvent = std::function<void(QObject *sender, QChar &key)>;
// Asked before a typed key is accepted in the numeric modes; Accept arrives true.
using TFloatCondition = std::function<void(double value, bool &accept)>;

// The rules of the input modes, shared by every edit that offers EditMode.
namespace EditModeRules {
struct Caret
{
    QString text;
    int position = 0;
    int selectionStart = -1;
    int selectionLength = 0;
};
// Whether a typed key passes the mode's filter.
ZAVCOMPONENTS_EXPORT bool acceptKey(TEditMode mode, const Caret &caret, QChar key,
                                    const TFloatCondition &condition);
// The text the mode writes back when the edit is left.
ZAVCOMPONENTS_EXPORT QString exitText(TEditMode mode, const QString &text);
} // namespace EditModeRules

// Single-line edit with input modes, Enter-as-Tab, hover events and right
// alignment. OnExit and OnKeyPress start as the mode's own formatting and key
// filtering; a form that assigns its own handler replaces them.
class ZAVCOMPONENTS_EXPORT TRCustomEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool TabOnEnter READ TabOnEnter WRITE SetTabOnEnter)
public:
    explicit TRCustomEdit(QWidget *parent = nullptr);
    ~TRCustomEdit() override;

    TLeftRight Alignment() const { return m_alignment; }
    virtual void SetAlignment(TLeftRight value);
    bool TabOnEnter() const { return m_tabOnEnter; }
    void SetTabOnEnter(bool value) { m_tabOnEnter = value; }
    TEditMode EditMode() const { return m_editMode; }
    void SetEditMode(TEditMode value);

    virtual QString GetRightJustifiedText() const { return text(); }
    virtual QRect GetEditRect() const { return rect(); }

    // The installed default handlers, for a form that wants to chain them.
    void EditExit(QObject *sender);
    void EditKeyPress(QObject *sender, QChar &key);

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TFloatCondition OnValueCondition;

protected:
    // The character stage of a key: Enter-as-Tab, then OnKeyPress. key becomes
    // a null QChar when the key is refused.
    virtual void KeyPress(QChar &key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void DoEnter();
    virtual void DoExit();

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TLeftRight m_alignment = taLeftJustify;
    bool m_tabOnEnter = false;
    TEditMode m_editMode = teText;
};

// The edit the forms place; it only publishes what TRCustomEdit has.
class ZAVCOMPONENTS_EXPORT TZavEdit : public TRCustomEdit
{
    Q_OBJECT
public:
    explicit TZavEdit(QWidget *parent = nullptr) : TRCustomEdit(parent) {}
};

// The character a key event types, as the class library's key press sees it:
// Backspace 8, Enter 13, Escape 27; a null QChar for keys that type nothing.
ZAVCOMPONENTS_EXPORT QChar KeyPressChar(const QKeyEvent *event);
// The smallest height that shows the font's text: its line height plus 2.
ZAVCOMPONENTS_EXPORT int GetMinFontHeight(const QFont &font);

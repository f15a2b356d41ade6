#pragma once

#include "IInterfaceZavSources.h"
#include "REdit.h"
#include "zavsourceslink.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

class QLabel;

enum TBtnCtrlKind { bckCustom, bckDefault, bckCheck, bckClear, bckFolder };
enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

using TDelClick = std::function<void(QObject *sender, bool &doDelete)>;
using TTxtEvent = std::function<void(QObject *sender, QString &text)>;

// The text field of an edit panel: read-only by default, showing TextEmpty while
// it holds no value.
class ZAVCOMPONENTS_EXPORT TBoundMemo : public QLineEdit
{
    Q_OBJECT
public:
    explicit TBoundMemo(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString &value);
    QString TextEmpty() const { return m_textEmpty; }
    void SetTextEmpty(const QString &value);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value);
    void SetTabStop(bool value);
    // True when the field shows no value (empty or TextEmpty).
    bool IsEmptyValue() const;

    TKeyPressEvent BeforeKeyPress;
    std::function<void(QObject *sender, QString &text, bool &accept)> CanPaste;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

signals:
    void doubleClicked();

private:
    void pasteThroughHook();

    QString m_textEmpty;
    bool m_tabStop = false;
};

class ZAVCOMPONENTS_EXPORT TBoundButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// The settings of one panel button.
class ZAVCOMPONENTS_EXPORT TBoundButtonControl
{
public:
    explicit TBoundButtonControl(TBoundButton *button, std::function<void()> relayout);

    QPixmap Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &value);
    TBtnCtrlKind GlyphKind() const { return m_kind; }
    void SetGlyphKind(TBtnCtrlKind value);
    TBtnCtrlKind DefaultKind() const { return m_defaultKind; }
    void SetDefaultKind(TBtnCtrlKind value);
    QString Hint() const;
    void SetHint(const QString &value);
    QString DefaultHint() const { return m_defaultHint; }
    void SetDefaultHint(const QString &value);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int value);
    int Width() const;
    void SetWidth(int value);
    // Whether the hint and glyph differ from their defaults and so are stored.
    bool IsHintStored() const { return m_hintSet && m_hint != m_defaultHint; }
    bool IsGlyphStored() const { return m_kind == bckCustom; }

    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

private:
    void loadKind(TBtnCtrlKind kind);
    void applyGlyph();

    TBoundButton *m_button;
    std::function<void()> m_relayout;
    QPixmap m_glyph;
    TBtnCtrlKind m_kind = bckDefault;
    TBtnCtrlKind m_defaultKind = bckDefault;
    QString m_hint;
    bool m_hintSet = false;
    QString m_defaultHint;
    int m_numGlyphs = 2;
};

// A value the user picks with a button rather than types: a read-only field, an
// action button, a delete button and a caption label beside the panel.
class ZAVCOMPONENTS_EXPORT TEditPanel : public QFrame, public IInterfaceZavSources
{
    Q_OBJECT
    Q_INTERFACES(IInterfaceZavSources)
public:
    explicit TEditPanel(QWidget *parent = nullptr);
    ~TEditPanel() override;

    TZavSourcesReference *SourceReference() const { return m_link.reference(); }
    void SetSourcesReference(TZavSourcesReference *value) override { AssignSourcesReference(value); }
    void AssignSourcesReference(TZavSourcesReference *value) { m_link.assign(value); }
    TZavSources *GetSources() const { return m_link.sources(); }
    void UpdateSource(TZavSources *sources) override;

    TBoundMemo *EditBox() const { return m_memo; }
    TBoundMemo *GetEditBox() const { return m_memo; }
    QLabel *EditLabel() const { return m_label; }
    TBoundButtonControl &ButtonAction() { return m_actionCtrl; }
    TBoundButtonControl &ButtonDelete() { return m_deleteCtrl; }
    TBoundButton *GetActBtn() const { return m_actionButton; }
    TBoundButton *GetDelBtn() const { return m_deleteButton; }

    TLabelPosition LabelPosition() const { return m_labelPosition; }
    void SetLabelPosition(TLabelPosition value);
    int LabelSpacing() const { return m_labelSpacing; }
    void SetLabelSpacing(int value);
    QString Caption() const;
    void SetCaption(const QString &value);
    bool CanDelete() const { return m_canDelete; }
    void SetCanDelete(bool value);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value);

    TNotifyEvent OnClick;
    TDelClick OnDeleteClick;
    TNotifyEvent OnTextChange;

    void LayoutParts();

protected:
    virtual void TextChanged();
    virtual void DoClick();
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

    TZavSourcesLink m_link;

private:
    void deleteClicked();
    void placeLabel();

    TBoundMemo *m_memo;
    TBoundButton *m_deleteButton;
    TBoundButton *m_actionButton;
    QPointer<QLabel> m_label;
    TBoundButtonControl m_actionCtrl;
    TBoundButtonControl m_deleteCtrl;
    TLabelPosition m_labelPosition = lpAbove;
    int m_labelSpacing = 3;
    bool m_canDelete = false;
    bool m_tabStop = true;
};

// An edit panel whose value is a folder, chosen with the folder browser.
class ZAVCOMPONENTS_EXPORT TEditFolder : public TEditPanel
{
    Q_OBJECT
public:
    explicit TEditFolder(QWidget *parent = nullptr);

    void UpdateSource(TZavSources *sources) override;

    QString DialogCaption() const { return m_dialogCaption; }
    void SetDialogCaption(const QString &value) { m_dialogCaption = value; }
    bool EnableInvalidChar() const { return m_enableInvalidChar; }
    void SetEnableInvalidChar(bool value);
    bool HintOfFolder() const { return m_hintOfFolder; }
    void SetHintOfFolder(bool value);

    QString GetDirectory() const;
    void SetDirectory(const QString &value);
    QString GetCurrentDir() const;
    void Browse();

    TTxtEvent OnGetDirectory;
    TTxtEvent OnSetDirectory;

protected:
    void TextChanged() override;
    void DoClick() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshHint();

    QString m_dialogCaption;
    bool m_enableInvalidChar = true;
    bool m_hintOfFolder = false;
};

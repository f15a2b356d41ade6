#include "EditPanel.h"

#include "uZavComFunctions.h"
#include "zavdialogs_p.h"

#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>

namespace {

constexpr int defaultButtonWidth = 30;

// The package's button pictures: two glyphs side by side, normal and disabled.
QPixmap kindPicture(TBtnCtrlKind kind)
{
    static QHash<int, QPixmap> cache;
    if (cache.contains(int(kind)))
        return cache.value(int(kind));
    QStyle::StandardPixmap standard = QStyle::SP_DialogApplyButton;
    if (kind == bckClear)
        standard = QStyle::SP_LineEditClearButton;
    else if (kind == bckFolder)
        standard = QStyle::SP_DirOpenIcon;
    const QIcon icon = QApplication::style()->standardIcon(standard);
    const QPixmap normal = icon.pixmap(16, 16);
    const QPixmap disabled = icon.pixmap(16, 16, QIcon::Disabled);
    QPixmap both(32, 16);
    both.fill(Qt::transparent);
    {
        QPainter p(&both);
        p.drawPixmap(0, 0, normal);
        p.drawPixmap(16, 0, disabled);
    }
    cache.insert(int(kind), both);
    return both;
}

} // namespace

TBoundMemo::TBoundMemo(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("BoundMemo"));
    SetReadOnly(true);
}

void TBoundMemo::SetText(const QString &value)
{
    setText(value.isEmpty() ? m_textEmpty : value);
}

void TBoundMemo::SetTextEmpty(const QString &value)
{
    const bool showingOld = text() == m_textEmpty;
    m_textEmpty = value;
    if (showingOld)
        setText(value);
}

void TBoundMemo::SetReadOnly(bool value)
{
    setReadOnly(value);
    SetTabStop(m_tabStop);
}

void TBoundMemo::SetTabStop(bool value)
{
    // Inside a panel the panel's TabStop decides.
    if (auto *panel = qobject_cast<TEditPanel *>(parentWidget()))
        value = panel->TabStop();
    m_tabStop = value;
    setFocusPolicy(value && !isReadOnly() ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TBoundMemo::IsEmptyValue() const
{
    return text().isEmpty() || text() == m_textEmpty;
}

void TBoundMemo::keyPressEvent(QKeyEvent *event)
{
    if (BeforeKeyPress) {
        QChar key = KeyPressChar(event);
        if (!key.isNull()) {
            BeforeKeyPress(this, key);
            if (key.isNull()) {
                event->accept();
                return;
            }
        }
    }
    if (event->matches(QKeySequence::Paste) && !isReadOnly() && CanPaste) {
        pasteThroughHook();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TBoundMemo::contextMenuEvent(QContextMenuEvent *event)
{
    if (isReadOnly() || !CanPaste) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            disconnect(action, nullptr, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { pasteThroughHook(); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TBoundMemo::pasteThroughHook()
{
    const QString current = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    QString wouldBe = current.left(start) + QApplication::clipboard()->text() + current.mid(start + length);
    bool accept = true;
    CanPaste(this, wouldBe, accept);
    if (accept)
        SetText(wouldBe);
}

void TBoundMemo::focusInEvent(QFocusEvent *event)
{
    if (!isReadOnly() && !m_textEmpty.isEmpty() && text().compare(m_textEmpty, Qt::CaseInsensitive) == 0)
        clear();
    QLineEdit::focusInEvent(event);
}

void TBoundMemo::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (text().isEmpty())
        setText(m_textEmpty);
}

void TBoundMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

TBoundButtonControl::TBoundButtonControl(TBoundButton *button, std::function<void()> relayout)
    : m_button(button)
    , m_relayout(std::move(relayout))
{
    m_button->setFixedWidth(defaultButtonWidth);
}

void TBoundButtonControl::SetGlyph(const QPixmap &value)
{
    m_glyph = value;
    m_kind = bckCustom;
    applyGlyph();
}

void TBoundButtonControl::SetGlyphKind(TBtnCtrlKind value)
{
    if (value == bckCustom) {
        m_kind = bckCustom;
        return;
    }
    m_kind = value;
    m_numGlyphs = 2;
    loadKind(value == bckDefault ? m_defaultKind : value);
}

void TBoundButtonControl::SetDefaultKind(TBtnCtrlKind value)
{
    m_defaultKind = value;
    if (m_kind == bckDefault)
        loadKind(value);
}

void TBoundButtonControl::loadKind(TBtnCtrlKind kind)
{
    m_glyph = (kind == bckDefault || kind == bckCustom) ? QPixmap() : kindPicture(kind);
    applyGlyph();
}

void TBoundButtonControl::applyGlyph()
{
    if (m_glyph.isNull()) {
        m_button->setIcon(QIcon());
        return;
    }
    const int w = m_glyph.width() / qMax(1, m_numGlyphs);
    m_button->setIcon(QIcon(m_glyph.copy(0, 0, w, m_glyph.height())));
}

QString TBoundButtonControl::Hint() const
{
    return m_hintSet ? m_hint : m_defaultHint;
}

void TBoundButtonControl::SetHint(const QString &value)
{
    m_hint = value;
    m_hintSet = true;
    m_button->setToolTip(value);
}

void TBoundButtonControl::SetDefaultHint(const QString &value)
{
    m_defaultHint = value;
    if (!m_hintSet)
        m_button->setToolTip(value);
}

void TBoundButtonControl::SetNumGlyphs(int value)
{
    m_numGlyphs = qBound(1, value, 4);
    applyGlyph();
}

int TBoundButtonControl::Width() const
{
    return m_button->width();
}

void TBoundButtonControl::SetWidth(int value)
{
    m_button->setFixedWidth(value);
    if (m_relayout)
        m_relayout();
}

bool TBoundButtonControl::CanFocus() const
{
    return m_button->isEnabled() && m_button->isVisible() && m_button->focusPolicy() != Qt::NoFocus;
}

bool TBoundButtonControl::Focused() const
{
    return m_button->hasFocus();
}

void TBoundButtonControl::SetFocus()
{
    m_button->setFocus();
}

TEditPanel::TEditPanel(QWidget *parent)
    : QFrame(parent)
    , m_link(this)
    , m_memo(new TBoundMemo(this))
    , m_deleteButton(new TBoundButton(this))
    , m_actionButton(new TBoundButton(this))
    , m_label(new QLabel(parent))
    , m_actionCtrl(m_actionButton, [this] { LayoutParts(); })
    , m_deleteCtrl(m_deleteButton, [this] { LayoutParts(); })
{
    m_deleteButton->setObjectName(QStringLiteral("ButtonDelete"));
    m_actionButton->setObjectName(QStringLiteral("ButtonAction"));
    m_deleteCtrl.SetDefaultKind(bckClear);
    m_actionCtrl.SetDefaultKind(bckCheck);
    m_label->setBuddy(this);
    setFrameShape(QFrame::NoFrame);
    connect(m_memo, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(m_memo, &TBoundMemo::doubleClicked, this, [this] { DoClick(); });
    connect(m_actionButton, &QToolButton::clicked, this, [this] { DoClick(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteClicked(); });
    connect(m_label, &QObject::destroyed, this, [this] { m_label = nullptr; });
    m_memo->setFixedHeight(21);
    resize(121, m_memo->height() + 2);
    SetTabStop(true);
    AssignSourcesReference(nullptr);
    LayoutParts();
}

TEditPanel::~TEditPanel()
{
    m_link.release();
    delete m_label.data();
}

void TEditPanel::UpdateSource(TZavSources *sources)
{
    m_actionCtrl.SetDefaultHint(GetTextOfID(sources, 132));
    m_deleteCtrl.SetDefaultHint(GetTextOfID(sources, 131));
}

void TEditPanel::SetLabelPosition(TLabelPosition value)
{
    m_labelPosition = value;
    placeLabel();
}

void TEditPanel::SetLabelSpacing(int value)
{
    m_labelSpacing = value;
    placeLabel();
}

QString TEditPanel::Caption() const
{
    return m_label ? m_label->text() : QString();
}

void TEditPanel::SetCaption(const QString &value)
{
    if (!m_label)
        return;
    m_label->setText(value);
    m_label->adjustSize();
    placeLabel();
}

void TEditPanel::SetCanDelete(bool value)
{
    m_canDelete = value;
    m_deleteButton->setFocusPolicy(value && m_tabStop ? Qt::StrongFocus : Qt::NoFocus);
    LayoutParts();
}

void TEditPanel::SetTabStop(bool value)
{
    m_tabStop = value;
    m_memo->SetTabStop(value);
    m_actionButton->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
    m_deleteButton->setFocusPolicy(value && m_canDelete ? Qt::StrongFocus : Qt::NoFocus);
}

void TEditPanel::TextChanged()
{
    if (OnTextChange)
        OnTextChange(this);
    LayoutParts();
}

void TEditPanel::DoClick()
{
    if (OnClick)
        OnClick(this);
}

void TEditPanel::deleteClicked()
{
    bool doDelete = true;
    if (OnDeleteClick)
        OnDeleteClick(this, doDelete);
    if (doDelete)
        m_memo->SetText(QString());
}

void TEditPanel::LayoutParts()
{
    const int w = width();
    const int h = height();
    const bool showDelete = m_canDelete && !m_memo->IsEmptyValue();
    const int border = lineWidth() * (frameShape() == QFrame::NoFrame ? 0 : 1);
    int right = w;
    if (showDelete) {
        const int dw = m_deleteButton->width();
        m_deleteButton->setGeometry(w - dw - border, 0, dw, h);
        m_deleteButton->setVisible(true);
        right = m_deleteButton->x();
    } else {
        m_deleteButton->setGeometry(w + 5, 0, m_deleteButton->width(), h);
        m_deleteButton->setVisible(false);
        right = w - border;
    }
    const int aw = m_actionButton->width();
    m_actionButton->setGeometry(right - aw, 0, aw, h);
    m_actionButton->raise();
    m_memo->setFixedHeight(qMax(0, h - 2));
    m_memo->setGeometry(0, 1, qMax(0, m_actionButton->x() - 1), h - 2);
}

void TEditPanel::placeLabel()
{
    if (!m_label)
        return;
    const QRect g = geometry();
    const QSize s = m_label->size();
    switch (m_labelPosition) {
    case lpAbove: m_label->move(g.left(), g.top() - s.height() - m_labelSpacing); break;
    case lpBelow: m_label->move(g.left(), g.top() + g.height() + m_labelSpacing); break;
    case lpLeft:
        m_label->move(g.left() - s.width() - m_labelSpacing, g.top() + (g.height() - s.height()) / 2);
        break;
    case lpRight:
        m_label->move(g.left() + g.width() + m_labelSpacing, g.top() + (g.height() - s.height()) / 2);
        break;
    }
}

void TEditPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeLabel();
    LayoutParts();
}

void TEditPanel::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    placeLabel();
}

void TEditPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
    if (event->type() == QEvent::LayoutDirectionChange && m_label)
        m_label->setLayoutDirection(layoutDirection());
}

bool TEditPanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The label stands beside the panel, on the panel's parent.
        if (m_label) {
            m_label->setParent(parentWidget());
            m_label->setVisible(isVisibleTo(parentWidget()));
            placeLabel();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (m_label && parentWidget()) {
            placeLabel();
            m_label->setVisible(event->type() == QEvent::Show);
        }
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

TEditFolder::TEditFolder(QWidget *parent)
    : TEditPanel(parent)
{
    ButtonAction().SetDefaultKind(bckFolder);
    m_dialogCaption = GetTextOfID(GetSources(), 133);
    ButtonAction().SetDefaultHint(GetTextOfID(GetSources(), 133));
    ButtonDelete().SetDefaultHint(GetTextOfID(GetSources(), 135));
    EditBox()->BeforeKeyPress = [this](QObject *, QChar &key) {
        if (key.unicode() == 13) {
            SetDirectory(EditBox()->Text());
            key = QChar();
        } else if (!m_enableInvalidChar && InvalidCharsOfPathName.contains(key)) {
            key = QChar();
        }
    };
    EditBox()->CanPaste = [this](QObject *sender, QString &text, bool &accept) {
        if (OnGetDirectory)
            OnGetDirectory(sender, text);
        SetDirectory(text);
        accept = false; // the memo's own paste is refused
    };
    EditBox()->installEventFilter(this);
}

void TEditFolder::UpdateSource(TZavSources *sources)
{
    TEditPanel::UpdateSource(sources);
    m_dialogCaption = GetTextOfID(sources, 133);
    ButtonAction().SetDefaultHint(GetTextOfID(sources, 133));
    ButtonDelete().SetDefaultHint(GetTextOfID(sources, 135));
}

void TEditFolder::SetEnableInvalidChar(bool value)
{
    m_enableInvalidChar = value;
    SetDirectory(EditBox()->Text());
}

void TEditFolder::SetHintOfFolder(bool value)
{
    m_hintOfFolder = value;
    refreshHint();
}

QString TEditFolder::GetDirectory() const
{
    QString text = EditBox()->IsEmptyValue() ? QString() : EditBox()->Text();
    if (OnGetDirectory)
        OnGetDirectory(const_cast<TEditFolder *>(this), text);
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

void TEditFolder::SetDirectory(const QString &value)
{
    QString text = value;
    if (OnSetDirectory)
        OnSetDirectory(this, text);
    else if (!m_enableInvalidChar)
        DelInvalidCharOfPathName(text);
    EditBox()->SetText(text);
    refreshHint();
}

QString TEditFolder::GetCurrentDir() const
{
    QString dir = GetDirectory();
    DelInvalidCharOfPathName(dir);
    return GetFullPath(dir);
}

void TEditFolder::Browse()
{
    QString folder = GetCurrentDir();
    if (BrowseDirectory(m_dialogCaption, QString(), folder))
        SetDirectory(folder);
}

void TEditFolder::DoClick()
{
    TEditPanel::DoClick();
    Browse();
}

void TEditFolder::TextChanged()
{
    TEditPanel::TextChanged();
    refreshHint();
}

void TEditFolder::refreshHint()
{
    if (m_hintOfFolder)
        EditBox()->setToolTip(GetDirectory());
}

bool TEditFolder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBox()) {
        if (event->type() == QEvent::FocusIn) {
            const QString before = EditBox()->Text();
            EditBox()->SetText(GetDirectory());
            if (EditBox()->Text() != before)
                EditBox()->end(false);
        } else if (event->type() == QEvent::FocusOut) {
            QString text = EditBox()->IsEmptyValue() ? QString() : EditBox()->Text();
            DelInvalidCharOfPathName(text);
            SetDirectory(text);
        }
    }
    return TEditPanel::eventFilter(watched, event);
}

#include "EditPanelEx.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

TEditPanelFrameEx::TEditPanelFrameEx(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_panel(new QFrame(this))
    , m_btnRun(new QToolButton(m_panel))
    , m_btnDelete(new QToolButton(m_panel))
    , m_edit(new TZavEdit(m_panel))
{
    m_label->setObjectName(QStringLiteral("Label1"));
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_btnRun->setObjectName(QStringLiteral("btnRun"));
    m_btnDelete->setObjectName(QStringLiteral("btnDelete"));
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_label->setFixedHeight(m_labelHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_label);
    layout->addWidget(m_panel);
    for (QToolButton *button : {m_btnRun, m_btnDelete})
        button->setFixedSize(21, 21);
    m_btnRun->setToolTip(QStringLiteral("Выбрать"));
    m_btnRun->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_btnDelete->setToolTip(QStringLiteral("Удалить"));
    m_btnDelete->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->installEventFilter(this);
    m_panel->installEventFilter(this);
    connect(m_btnRun, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
    connect(m_btnDelete, &QToolButton::clicked, this, [this] { deleteClicked(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        if (m_canDelete)
            LayoutParts();
    });
    resize(185, m_labelHeight + 23);
    SetCaption(QString());
    LayoutParts();
}

QString TEditPanelFrameEx::Caption() const
{
    return m_label->text();
}

void TEditPanelFrameEx::SetCaption(const QString &value)
{
    // A caption that merely repeats the owner's name (a freshly placed control) shows nothing.
    const QWidget *owner = parentWidget();
    const QString text = (owner && !value.isEmpty() && value == owner->objectName()) ? QString() : value;
    m_label->setText(text);
    m_label->setFixedHeight(text.isEmpty() ? 0 : m_labelHeight);
}

void TEditPanelFrameEx::SetCanDelete(bool value)
{
    m_canDelete = value;
    m_edit->setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
    LayoutParts();
}

void TEditPanelFrameEx::SetEnabled(bool value)
{
    setEnabled(value);
    m_btnRun->setEnabled(value);
    m_btnDelete->setEnabled(value);
    m_edit->setEnabled(value);
}

void TEditPanelFrameEx::deleteClicked()
{
    if (!m_canDelete)
        return;
    bool doDelete = true;
    if (OnDeleteClick)
        OnDeleteClick(parent() ? parent() : this, doDelete);
    if (doDelete)
        m_edit->clear();
}

void TEditPanelFrameEx::LayoutParts()
{
    const int right = m_panel->width();
    if (!m_canDelete || m_edit->text().isEmpty()) {
        m_btnDelete->move(right - 1 - m_btnDelete->width(), 35);
        m_btnRun->move(right - 1 - m_btnRun->width(), 0);
    } else {
        m_btnDelete->move(right - 1 - m_btnDelete->width(), 0);
        m_btnRun->move(m_btnDelete->x() - 2 - m_btnRun->width(), 0);
    }
    m_edit->setGeometry(0, 0, qMax(0, m_btnRun->x() - 2), 21);
}

bool TEditPanelFrameEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        LayoutParts();
    if (watched == m_edit && event->type() == QEvent::MouseButtonDblClick && OnClick)
        OnClick(this);
    return QWidget::eventFilter(watched, event);
}

TEditPanelEx::TEditPanelEx(QWidget *parent)
    : QFrame(parent)
    , m_frame(new TEditPanelFrameEx(this))
{
    resize(m_frame->size());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

void TEditPanelEx::SetEnabled(bool value)
{
    m_frame->SetEnabled(value);
    setEnabled(value);
}

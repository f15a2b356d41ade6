#include "uQSearch.h"

#include "IZavDataGrid.h"
#include "textcodec.h"
#include "uZavComFunctions.h"
#include "zavdialogs_p.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

#include <stdexcept>

namespace {

bool isAltChar(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier)
        && event->text().size() == 1;
}

bool isFinishKey(const QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
}

QString componentName(const QObject *obj)
{
    return obj ? obj->objectName() : QString();
}

} // namespace

TSearchEdit::TSearchEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (OnFind)
            OnFind(this, text);
    });
}

bool TSearchEdit::event(QEvent *event)
{
    // Characters typed with Alt, and the keys that end the search, belong to the box,
    // not to the form's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isAltChar(key) || isFinishKey(key)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TSearchEdit::keyPressEvent(QKeyEvent *event)
{
    if (isFinishKey(event)) {
        // The key ends the search and nothing else: passed on, the form's default or
        // cancel button would take it and close the whole window.
        event->accept();
        finish();
        return;
    }
    if (event->key() == Qt::Key_Alt) {
        event->accept();
        return;
    }
    if (isAltChar(event) && event->text().front().isPrint()) {
        insert(event->text());
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSearchEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        finish();
}

void TSearchEdit::finish()
{
    if (OnFinish)
        OnFinish(this);
}

TQSearch::TQSearch(QObject *owner)
    : QObject(owner)
    , m_link(this)
{
    m_owner = qobject_cast<QWidget *>(owner);
    if (!m_owner) {
        const QString ownerClass = owner ? QString::fromLatin1(owner->metaObject()->className()) : QString();
        ZavDialogs::message(QCoreApplication::applicationName(),
                            componentName(this) + QStringLiteral("(TQSearch) : \"") + componentName(owner)
                                + QLatin1Char('(') + ownerClass
                                + QStringLiteral(")\" Owner is not InheritsFrom TWinControl"),
                            ZavDialogs::Icon::Error);
    }
}

TQSearch::~TQSearch()
{
    m_link.release();
    SetGrid(nullptr);
    delete m_panel.data();
}

void TQSearch::UpdateSource(TZavSources *)
{
    // The texts are read when they are used; the panel caption once, when it is built.
}

IZavDataGrid *TQSearch::dataGrid() const
{
    return qobject_cast<IZavDataGrid *>(m_grid.data());
}

void TQSearch::SetGrid(QWidget *value)
{
    if (value == m_grid.data())
        return;
    if (m_grid)
        m_grid->removeEventFilter(this);
    m_grid = value;
    if (value) {
        value->installEventFilter(this);
        SetUseSelectedColumn(m_useSelectedColumn);
    }
}

void TQSearch::SetUseSelectedColumn(bool value)
{
    // Only a data grid knows a selected field.
    m_useSelectedColumn = value && (!m_grid || dataGrid());
}

void TQSearch::SetOnSearch(TOnSearch value)
{
    m_onSearch = std::move(value);
}

bool TQSearch::IsSearchChar(QChar c)
{
    const QByteArray code = rtl::toCp1251(QString(c));
    if (code.size() != 1 || (c != QLatin1Char('?') && code.front() == '?'))
        return false;
    const int v = quint8(code.front());
    return (v >= 48 && v <= 90) || (v >= 96 && v <= 122) || (v >= 193 && v <= 255);
}

bool TQSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid.data())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt alone must not hand the focus to the menu bar.
        if (key->key() == Qt::Key_Alt && event->type() == QEvent::KeyPress)
            return true;
        if (m_searchEnabled && isAltChar(key) && IsSearchChar(key->text().front())) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // the character is ours, not a shortcut's
                return true;
            }
            startSearch(key->text());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TQSearch::startSearch(const QString &text)
{
    SetShowPanel(true);
    if (!m_edit || !m_shown)
        return;
    m_edit->setText(text);
    if (m_edit)
        m_edit->setCursorPosition(int(m_edit->text().size()));
    MessageBeep();
}

void TQSearch::buildPanel()
{
    m_panel = new QFrame(m_owner);
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel lies over the grid's neighbours: what is under it must not show through.
    m_panel->setAutoFillBackground(true);
    m_panel->setLineWidth(1);
    m_label = new QLabel(GetTextOfID(GetSources(), 136), m_panel);
    m_label->adjustSize();
    m_edit = new TSearchEdit(m_panel);
    m_edit->move(6 + m_label->width() + 4, 6);
    m_edit->OnFinish = [this](QObject *) { editExit(); };
    m_edit->OnFind = [this](QObject *, const QString &text) { Find(text); };
    m_panel->resize(m_edit->x() + m_edit->width() + 6, m_edit->height() + 12);
    m_label->move(6, qRound((m_panel->height() - m_label->height()) / 2.0));
}

void TQSearch::placePanel()
{
    QWidget *grid = m_grid.data();
    if (!grid)
        return;
    const QRect client = grid->contentsRect();
    const QPoint origin = grid->mapTo(m_owner.data(), client.topLeft());
    m_panel->move(origin.x(), origin.y() + client.height());
}

void TQSearch::SetShowPanel(bool show)
{
    if (!m_owner)
        return;
    if (!m_panel)
        buildPanel();
    placePanel();
    m_shown = show;
    m_panel->setVisible(show);
    if (show) {
        m_panel->raise();
        m_edit->setFocus(Qt::OtherFocusReason);
    } else {
        m_edit->clear();
    }
}

void TQSearch::Find(const QString &text)
{
    if (text.isEmpty())
        return;
    IZavDataGrid *grid = dataGrid();
    if (grid && grid->HasDataSet() && grid->RecordCount() < 1) {
        SetShowPanel(false);
        return;
    }
    try {
        RunFind(text);
    } catch (const std::exception &e) {
        // The end of the key's handling: the user sees the error as the
        // application shows any other.
        ZavDialogs::message(QCoreApplication::applicationName(), QString::fromStdString(e.what()),
                            ZavDialogs::Icon::Error);
    }
}

void TQSearch::RunFind(const QString &text)
{
    if (text.isEmpty())
        return;
    IZavDataGrid *grid = dataGrid();
    QString field = (m_useSelectedColumn && grid) ? grid->SelectedFieldName() : m_searchField;
    bool cancel = false;
    if (OnBeforeSearch)
        OnBeforeSearch(this, field, cancel);
    if (!grid || !grid->HasDataSource()) {
        throw std::runtime_error(
            (componentName(m_grid.data()) + QStringLiteral(".DataSource = nil")).toStdString());
    }
    if (!grid->HasDataSet())
        throw std::runtime_error("DataSet = nil");
    QString label;
    const IZavDataGrid::FieldState state = grid->FieldStateOf(field, &label);
    if (state == IZavDataGrid::FieldState::Missing)
        throw std::runtime_error(ZavFillText(QStringLiteral("\"%s\" field is not found"), {field}).toStdString());
    if (state == IZavDataGrid::FieldState::NotData) {
        ZavDialogs::message(QCoreApplication::applicationName(),
                            ZavFillText(GetTextOfID(GetSources(), 137), {label}),
                            ZavDialogs::Icon::Information);
        cancel = true;
    }
    if (cancel) {
        SetShowPanel(false);
        return;
    }
    if (m_onSearch)
        m_onSearch(this, field, text);
    else
        Search(this, field, text);
}

void TQSearch::Search(QObject *, const QString &fieldName, const QString &value)
{
    if (fieldName.isEmpty()) {
        ZavDialogs::message(QCoreApplication::applicationName(), GetTextOfID(GetSources(), 138),
                            ZavDialogs::Icon::Information);
        SetShowPanel(false);
        return;
    }
    if (IZavDataGrid *grid = dataGrid())
        grid->Locate(fieldName, value, m_locateOptions & loCaseInsensitive, m_locateOptions & loPartialKey);
}

void TQSearch::editExit()
{
    if (!m_shown)
        return;
    SetShowPanel(false);
    QWidget *grid = m_grid.data();
    if (grid && grid->isEnabled() && grid->isVisible() && grid->focusPolicy() != Qt::NoFocus)
        grid->setFocus(Qt::OtherFocusReason);
}

#include "uLangComp.h"

#include "uComFunctions.h"
#include "uComponentTag.h"
#include "uOraQuery.h"

#include "field.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextEdit>

namespace {

QString textOf(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

class TFieldExt : public TComponentExt
{
public:
    TFieldExt(QObject *owner, db::Field *field) : m_owner(owner), m_field(field) {}
    QObject *Component() const override { return m_owner; }
    db::Field *Field() const override { return m_field; }
    void Translate(TLang &lang, quint8 flags) override
    {
        m_field->setDisplayLabel(lang.TranslateText(m_field->displayLabel(), flags, m_field->fieldName()));
    }

private:
    QObject *m_owner;
    db::Field *m_field;
};

class TCustomActionExt : public TComponentExt
{
public:
    explicit TCustomActionExt(QAction *action) : m_action(action) {}
    QObject *Component() const override { return m_action; }
    void Translate(TLang &lang, quint8 flags) override
    {
        const QString name = m_action->objectName();
        if (!m_action->toolTip().isEmpty() && m_action->toolTip() != m_action->text())
            m_action->setToolTip(lang.TranslateText(m_action->toolTip(), flags, name));
        if (ComponentTag(m_action) != NotTranslatedTag)
            m_action->setText(lang.TranslateText(m_action->text(), flags, name));
    }

private:
    QAction *m_action;
};

// Any control: its hint, and its text unless its Tag keeps it out.
class TConrolTxtExt : public TComponentExt
{
public:
    explicit TConrolTxtExt(QWidget *control) : m_control(control) {}
    QObject *Component() const override { return m_control; }
    void Translate(TLang &lang, quint8 flags) override
    {
        const QString name = m_control->objectName();
        if (!m_control->toolTip().isEmpty())
            m_control->setToolTip(lang.TranslateText(m_control->toolTip(), flags, name));
        if (ComponentTag(m_control) != NotTranslatedTag)
            translateTexts(lang, flags, name);
    }

protected:
    virtual void translateTexts(TLang &lang, quint8 flags, const QString &name)
    {
        if (m_control->isWindow())
            m_control->setWindowTitle(lang.TranslateText(m_control->windowTitle(), flags, name));
        else if (auto *box = qobject_cast<QGroupBox *>(m_control))
            box->setTitle(lang.TranslateText(box->title(), flags, name));
        else if (auto *tabs = qobject_cast<QTabWidget *>(m_control))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    tabs->setTabText(i, lang.TranslateText(tabs->tabText(i), flags, name));
    }

    QWidget *m_control;
};

// A control whose one text is text()/setText(): buttons, labels, edits.
template<typename Control>
class TTextExt : public TConrolTxtExt
{
public:
    using TConrolTxtExt::TConrolTxtExt;

protected:
    void translateTexts(TLang &lang, quint8 flags, const QString &name) override
    {
        auto *control = static_cast<Control *>(m_control);
        control->setText(lang.TranslateText(control->text(), flags, name));
    }
};

// A memo: its lines come back joined with CR LF, which the control shows as line breaks.
template<typename Memo>
class TMemoExt : public TConrolTxtExt
{
public:
    using TConrolTxtExt::TConrolTxtExt;

protected:
    void translateTexts(TLang &lang, quint8 flags, const QString &name) override
    {
        auto *memo = static_cast<Memo *>(m_control);
        memo->setPlainText(
            lang.TranslateText(memo->toPlainText(), flags, name).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
};

class TCustomComboBoxExt : public TConrolTxtExt
{
public:
    using TConrolTxtExt::TConrolTxtExt;

protected:
    void translateTexts(TLang &lang, quint8 flags, const QString &name) override
    {
        auto *combo = static_cast<QComboBox *>(m_control);
        const int selected = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, lang.TranslateText(combo->itemText(i), flags, name));
        combo->setCurrentIndex(selected);
        if (combo->isEditable() && selected < 0)
            combo->setEditText(lang.TranslateText(combo->currentText(), flags, name));
    }
};

class TCustomListBoxExt : public TConrolTxtExt
{
public:
    using TConrolTxtExt::TConrolTxtExt;

protected:
    void translateTexts(TLang &lang, quint8 flags, const QString &name) override
    {
        auto *list = static_cast<QListWidget *>(m_control);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(lang.TranslateText(list->item(i)->text(), flags, name));
    }
};

bool isPlainEdit(const QObject *component)
{
    return component->metaObject() == &QLineEdit::staticMetaObject;
}

// One kind of control: how to recognise it, the item flags it sets and clears, and its
// adapter. The first kind that matches wins, so a kind comes before its base classes.
struct ControlKind
{
    bool (*matches)(QWidget *);
    quint8 setFlags;
    quint8 clearFlags;
    std::unique_ptr<TComponentExt> (*make)(QWidget *);
};

template<typename Control>
bool isA(QWidget *widget)
{
    return qobject_cast<Control *>(widget) != nullptr;
}

template<typename Ext>
std::unique_ptr<TComponentExt> makeExt(QWidget *widget)
{
    return std::make_unique<Ext>(widget);
}

const ControlKind ControlKinds[] = {
    {isA<QPlainTextEdit>, LangFlag::MultiLine | LangFlag::Parts, 0, makeExt<TMemoExt<QPlainTextEdit>>},
    {isA<QTextEdit>, LangFlag::MultiLine | LangFlag::Parts, 0, makeExt<TMemoExt<QTextEdit>>},
    {isA<QLineEdit>, 0, LangFlag::Accelerator, makeExt<TTextExt<QLineEdit>>},
    {isA<QComboBox>, 0, LangFlag::Accelerator, makeExt<TCustomComboBoxExt>},
    {isA<QListWidget>, 0, 0, makeExt<TCustomListBoxExt>},
    {isA<QLabel>, LangFlag::Parts, 0, makeExt<TTextExt<QLabel>>},
    {isA<QAbstractButton>, 0, 0, makeExt<TTextExt<QAbstractButton>>},
};

// The adapter and the item flags for a component; nullptr for a component of no kind.
std::unique_ptr<TComponentExt> adapterFor(QObject *component, quint8 &flags)
{
    if (auto *action = qobject_cast<QAction *>(component))
        return std::make_unique<TCustomActionExt>(action);
    auto *widget = qobject_cast<QWidget *>(component);
    if (!widget)
        return nullptr;
    for (const ControlKind &kind : ControlKinds) {
        if (!kind.matches(widget))
            continue;
        flags = quint8((flags | kind.setFlags) & ~kind.clearFlags);
        return kind.make(widget);
    }
    return std::make_unique<TConrolTxtExt>(widget);
}

} // namespace

TLangItem::TLangItem(std::unique_ptr<TComponentExt> ext, quint8 flags)
    : Flags(flags), m_ext(std::move(ext))
{
}

TLangItem::~TLangItem() = default;

TLang::TLang() = default;
TLang::~TLang() = default;

bool TLang::takesPart(QObject *component, const QList<QObject *> &skipList, quint8 &flags)
{
    if (skipList.contains(component) || !OnCheck)
        return true;
    bool skip = false;
    OnCheck(component, skip, flags);
    return !skip;
}

void TLang::AddComponents(QObject *component, const QList<QObject *> &skipList, int flags)
{
    if (!component)
        return;
    if (isPlainEdit(component) && !static_cast<QLineEdit *>(component)->isReadOnly())
        return;
    quint8 itemFlags = LangFlag::Default;
    if (!takesPart(component, skipList, itemFlags))
        return;
    const int below = flags & ~LangAdd::NotItself & ~LangAdd::Owned & ~LangAdd::Children;
    if (flags & LangAdd::Owned) {
        for (QObject *owned : OwnedComponents(component))
            AddComponents(owned, skipList, below);
    } else if (flags & LangAdd::Children) {
        for (QObject *child : component->children())
            AddComponents(child, skipList, below | LangAdd::Children);
    }
    if (!(flags & LangAdd::NotItself)) {
        if (qobject_cast<TOraQuery *>(component))
            addFields(component, itemFlags);
        else
            addItem(component, itemFlags);
    }
}

bool TLang::holds(const QObject *component, const db::Field *field) const
{
    for (const auto &item : m_items)
        if (item->Ext()->Component() == component && item->Ext()->Field() == field)
            return true;
    return false;
}

void TLang::addItem(QObject *component, quint8 flags)
{
    if (!AllowDuplicates && holds(component, nullptr))
        return;
    if (auto ext = adapterFor(component, flags))
        m_items.push_back(std::make_unique<TLangItem>(std::move(ext), flags));
}

void TLang::addFields(QObject *dataSetComponent, quint8 flags)
{
    auto *query = static_cast<TOraQuery *>(dataSetComponent);
    for (int i = 0; i < query->fieldCount(); ++i) {
        db::Field *field = query->field(i);
        if (!AllowDuplicates && holds(dataSetComponent, field))
            continue;
        m_items.push_back(std::make_unique<TLangItem>(std::make_unique<TFieldExt>(dataSetComponent, field), flags));
    }
}

void TLang::Translate()
{
    for (const auto &item : m_items) {
        try {
            item->Ext()->Translate(*this, item->Flags);
            if (OnItemTranslated)
                OnItemTranslated(*item);
        } catch (const std::exception &e) {
            // One text that fails must not keep the rest of the form untranslated.
            writeLog(QStringLiteral("TLang.Translate: ") + item->Ext()->Component()->objectName()
                     + QStringLiteral(": ") + textOf(e));
        }
    }
}

QString TLang::translatePart(QString part, quint8 flags, bool firstPart)
{
    qsizetype head = 0;
    while (head < part.size() && isBlank(part.at(head)))
        ++head;
    qsizetype tail = part.size();
    while (tail > head && isBlank(part.at(tail - 1)))
        --tail;
    const QString leading = part.left(head);
    const QString trailing = part.mid(tail);
    QString core = part.mid(head, tail - head);

    bool untranslated = false;
    if (core.startsWith(QStringLiteral("//"))) {
        if (flags & LangFlag::DropComment) {
            core.clear();
        } else if (flags & LangFlag::KeepComment) {
            core.remove(0, 2);
            untranslated = true;
        }
    }
    qsizetype accel = -1;
    if ((flags & LangFlag::Accelerator) && firstPart && core.size() > 1) {
        accel = core.left(10).indexOf(u'&');
        if (accel >= 0)
            core.remove(accel, 1);
    }
    if (!untranslated && !core.isEmpty()) {
        if (CollectOnly)
            Collected.append(core);
        else if (OnTranslateText)
            OnTranslateText(core);
    }
    if (accel >= 0)
        core.insert(qMin(accel, core.size()), u'&');
    return leading + core + trailing;
}

QString TLang::TranslateText(const QString &text, quint8 flags, const QString &name)
{
    if (text.trimmed().isEmpty())
        return text;
    QStringList lines;
    if (flags & LangFlag::MultiLine)
        lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    else
        lines << text;
    if (lines.size() == 1 && lines.first() == name)
        return text;

    const QString separator = QStringLiteral(" | ");
    QStringList outLines;
    for (int l = 0; l < lines.size(); ++l) {
        QStringList parts;
        if (flags & LangFlag::Parts)
            parts = lines.at(l).split(separator);
        else
            parts << QString(lines.at(l)).replace(separator, QStringLiteral(" "));
        QStringList outParts;
        for (int p = 0; p < parts.size(); ++p)
            outParts << translatePart(parts.at(p), flags, l == 0 && p == 0);
        outLines << outParts.join(u' ');
    }
    return CollectOnly ? text : outLines.join(QStringLiteral("\r\n"));
}

/*
 * Puts the texts that visibleTexts finds on a window to the language rules and keeps a line for
 * each one refused. m_where is the prefix of those lines; it is changed for the window or command
 * at hand and put back afterwards, so judging can nest when a command opens a dialog. Faults pile
 * up in m_faults until takeFaults hands them over, so a caller sets the place, judges, then takes.
 */
#include "formjudge.h"

#include "formtextwalker.h"
#include "testserver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <utility>

int FormJudge::runLanguage()
{
    bool ok = false;
    const int language = qEnvironmentVariableIntValue("KIV_FORM_LANGUAGE", &ok);
    // An unset variable, or one that is not an integer, leaves ok false and gives 25.
    return ok ? language : 25;
}

QString FormJudge::runEngine()
{
    const QString engine = qEnvironmentVariable("KIV_FORM_ENGINE");
    return engine.isEmpty() ? kivtest::engines().constFirst() : engine;
}

void FormJudge::judgeWindow(QWidget *window)
{
    const QString saved = m_where;
    // Only the part before the first slash is kept, so nested windows are not chained: while "Mod
    // (actOpen)/TList" is judged, a dialog becomes "Mod (actOpen)/TPick" and the command stays
    // readable.
    m_where = saved.section(u'/', 0, 0) + u'/' + windowName(window);
    for (const FormText &t : visibleTexts(window))
        judgeText(t.control, t.text);
    judgeTabPages(window);
    m_where = saved;
}

// The pages behind a window's tabs are texts too: each is brought forward in turn (as
// the operator does, so that a page filled when first shown is filled) and judged, and
// the page the window showed is brought back.
void FormJudge::judgeTabPages(QWidget *parent)
{
    for (QTabWidget *tabs : parent->findChildren<QTabWidget *>()) {
        // findChildren also reaches into child dialogs, whose tabs belong to another window and
        // must not be reported under this one.
        if (!tabs->isVisible() || tabs->window() != parent->window())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const FormText &t : visibleTexts(tabs->widget(i)))
                judgeText(t.control, t.text);
        }
        tabs->setCurrentIndex(shown);
        QCoreApplication::processEvents();
    }
}

void FormJudge::judgeText(const QString &control, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString fault = m_rules.fault(text);
    if (!fault.isEmpty())
        m_faults << QStringLiteral("%1/%2: \"%3\": %4").arg(m_where, control, text, fault);
}

void FormJudge::judgeFit(QWidget *window)
{
    const QString saved = m_where;
    m_where = saved.section(u'/', 0, 0) + u'/' + windowName(window);
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        int room = 0;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            // A single line's width says nothing about a label that wraps, and the tags of rich
            // text would be measured as letters.
            if (label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (const auto *button = qobject_cast<const QPushButton *>(w)) {
            text = button->text();
            // The style's padding around a text too wide for its least button width.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            constexpr int wide = 1000;
            // If the style answers 1016 for a content width of 1000, the padding is 16: a
            // 100-pixel button then has room for 84 pixels of text, or 64 with a 16-pixel icon.
            const int padding = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(wide, 20), button).width() - wide;
            room = button->width() - padding - (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        } else {
            continue;
        }
        // Mnemonic marks are not drawn as letters, so they must not count towards the width.
        text.remove(u'&');
        const int needed = w->fontMetrics().horizontalAdvance(text);
        if (!text.trimmed().isEmpty() && needed > room)
            m_faults << QStringLiteral("%1/%2: \"%3\": cut off (%4 of %5 pixels shown)")
                            .arg(m_where, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                                 text)
                            .arg(room)
                            .arg(needed);
    }
    m_where = saved;
}

void FormJudge::runCommands(QWidget *window)
{
    QPointer<QWidget> form = window;
    // Guarded before any runs: a command may take others away (a rebuilt menu).
    QList<QPointer<QAction>> actions;
    for (QAction *action : form->findChildren<QAction *>())
        actions.append(action);
    for (const QPointer<QAction> &action : std::as_const(actions)) {
        // A command may delete the form or later actions; the guarded pointers then read null and
        // are passed over.
        if (!form || !action || !action->isEnabled() || action->menu() || closesWindow(action))
            continue;
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        const QString saved = m_where;
        m_where = saved + QStringLiteral(" (") + action->objectName() + u')';
        try {
            // A modal dialog run through JudgingDialogs is judged inside this call, so m_where
            // must name the command beforehand. A standard exception ends this command only; it is
            // logged, not counted as a fault.
            action->trigger();
        } catch (const std::exception &e) {
            qInfo("%s: %s", qPrintable(m_where), e.what());
        }
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (before.contains(w) || !w->isVisible() || w == form)
                continue;
            judgeWindow(w);
            w->close();
        }
        m_where = saved;
    }
}

QStringList FormJudge::takeFaults()
{
    // The same text can be met twice, for example as an action of a toolbar and again in the list
    // of actions every widget has.
    QStringList faults = std::exchange(m_faults, {});
    faults.removeDuplicates();
    return faults;
}

QString FormJudge::windowName(const QWidget *window)
{
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    return window->objectName().isEmpty() || window->objectName() == cls ? cls : cls + u'(' + window->objectName() + u')';
}

bool FormJudge::closesWindow(const QAction *action)
{
    // The words match anywhere in the lower-cased name, so "actCloseAll" counts; an action without
    // an object name never does.
    const QString name = action->objectName().toLower();
    for (const char *word : {"close", "exit", "esc", "okbtn", "quit"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

#include "formjudge.h"

#include "formtextwalker.h"
#include "testserver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <utility>

int FormJudge::runLanguage()
{
    bool ok = false;
    const int language = qEnvironmentVariableIntValue("KIV_FORM_LANGUAGE", &ok);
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
    m_where = saved.section(u'/', 0, 0) + u'/' + windowName(window);
    for (const FormText &t : visibleTexts(window))
        judgeText(t.control, t.text);
    m_where = saved;
}

void FormJudge::judgeText(const QString &control, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString fault = m_rules.fault(text);
    if (!fault.isEmpty())
        m_faults << QStringLiteral("%1/%2: \"%3\": %4").arg(m_where, control, text, fault);
}

void FormJudge::runCommands(QWidget *window)
{
    QPointer<QWidget> form = window;
    // Guarded before any runs: a command may take others away (a rebuilt menu).
    QList<QPointer<QAction>> actions;
    for (QAction *action : form->findChildren<QAction *>())
        actions.append(action);
    for (const QPointer<QAction> &action : std::as_const(actions)) {
        if (!form || !action || !action->isEnabled() || action->menu() || closesWindow(action))
            continue;
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        const QString saved = m_where;
        m_where = saved + QStringLiteral(" (") + action->objectName() + u')';
        try {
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
    const QString name = action->objectName().toLower();
    for (const char *word : {"close", "exit", "esc", "okbtn", "quit"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

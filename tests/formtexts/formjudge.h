#pragma once

// Judges what an operator reads: every text of a window, of the windows its commands
// open and of the message, file and input dialogs they ask for (textrules.h). A fault
// names the module or program, the window and the control.

#include "textrules.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QAction;
class QWidget;

class FormJudge
{
public:
    explicit FormJudge(int language) : m_rules(language) {}

    // The language and the engine of the run: KIV_FORM_LANGUAGE (25, the default, or 9)
    // and KIV_FORM_ENGINE (the first engine of the tests by default).
    static int runLanguage();
    static QString runEngine();

    TextRules &rules() { return m_rules; }

    // The module or program whose windows are judged next.
    void setWhere(const QString &where) { m_where = where; }
    QString where() const { return m_where; }

    void judgeWindow(QWidget *window);
    void judgeText(const QString &control, const QString &text);
    // Labels and buttons of the window whose text is wider than they are: cut off.
    void judgeFit(QWidget *window);
    // Runs every command of the window once, but those that end it; the windows a command
    // opens are judged by the dialog seam (modal ones) or here (the others), then closed.
    void runCommands(QWidget *window);

    // The faults found since the last call, each once.
    QStringList takeFaults();

    // A window's name in a fault: its class and object name.
    static QString windowName(const QWidget *window);
    // Commands that end the window rather than show something.
    static bool closesWindow(const QAction *action);

private:
    void judgeTabPages(QWidget *parent);

    TextRules m_rules;
    QString m_where;
    QStringList m_faults;
};

#pragma once

#include <QtCore/QObject>
#include <QtGui/QKeySequence>

// The application-wide shortcut of the debug options: watches every key press of the
// application and opens the options (through the library's own export, looked up by
// name) on the configured shortcut, which it reads once.
class TTraceOptsShortCut : public QObject
{
    Q_OBJECT
public:
    explicit TTraceOptsShortCut(QObject *application);

    QKeySequence ShortCut() const { return m_shortCut; }
    // True when the key with its modifiers is the configured shortcut.
    bool Matches(int key, Qt::KeyboardModifiers modifiers) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QKeySequence m_shortCut;
};

// Loads "TraceOpts.dll" from the program folder the first time; true when loaded.
bool LoadTraceOptsLib();
// Calls the library's _CnfDebugOptions when the library loads; a missing export is
// reported, a missing library does nothing.
void CallCnfDebugOptions();

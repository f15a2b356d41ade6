#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;

// The options applet. With no control panel on this system it is its own small
// program (KivLoadServerApplet) that opens the options dialog at once.
class TamDCOMConfig
{
public:
    struct TRecArcPeriod
    {
        QString Name;
        int Days = 0;
    };

    QString Caption() const { return QStringLiteral("KIV server configuration"); }
    QString HelpText() const { return QStringLiteral("KIV server configuration utility"); }
    QStringList PeriodNames() const;

    // Fills the period table (its names fill the list before the language's replace them).
    void AppletModuleCreate();
    // Reads the options, runs the dialog and writes them when it closes with OK.
    // Throws EAppletError when the options' keys cannot be opened: no dialog opens then.
    void AppletModuleActivate(QWidget *parent = nullptr);

private:
    QList<TRecArcPeriod> m_periods;
};

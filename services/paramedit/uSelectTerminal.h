#pragma once

// Chooses one terminal that may run an application version (and a build, when one is
// given), is active and is not yet a member of a configuration. Terminals that already
// belong to a configuration with a load mode above 0 are listed in teal and refused.
// The array editor uses the terminal-list variant, which leaves out a list of terminals
// instead of a configuration's members.

#include "uParamPicker.h"

#include <QtCore/QList>
#include <QtCore/QVariantList>

class TfmSelectTerminal : public TParamPicker
{
    Q_OBJECT
public:
    TfmSelectTerminal(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectTerminal() override;

    // The list of terminals of the version (and build) that are not in Config.
    void SetConfigFilter(qint32 Config, qint32 AppVer, qint32 BuildID);
    // The terminal-list variant: the terminals of the version (and build) not in Excluded.
    void SetExcludedFilter(const QList<qint32> &Excluded, qint32 AppVer, qint32 BuildID);

    qint32 AppVer = 0;
    // The terminal to open on; 0 for none.
    qint32 PositionTerminalID = 0;

    // TerminalID, TerminalTypeName, TradeMarkName, LegalEntityName, SerialNumber,
    // Location, TerminalTypeID of the chosen terminal.
    QVariantList Result() const { return m_result; }

    // The teal of terminals that belong to an active configuration.
    static QColor UsedColor();

protected:
    void FormShow() override;
    bool TakeResult() override;

private:
    void SetListSql(const QString &exclusion, qint32 AppVer, qint32 BuildID);
    void UpdateOk();

    QVariantList m_result;
};

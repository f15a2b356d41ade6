#pragma once

#include <QtCore/QObject>

class TPlusDBGridCustom;

// The grid's "Config properties" verb: an empty property form kept as a placeholder.
class TPlusDBGridEditorDlg : public QObject
{
    Q_OBJECT
    // A fixed description; writes are ignored.
    Q_PROPERTY(QString About READ About WRITE setAbout)

public:
    using QObject::QObject;

    QString About() const;
    void setAbout(const QString &) {}

    // Shows the form "Redaktor svojstv" modally for the grid.
    void Execute(TPlusDBGridCustom *grid);
};

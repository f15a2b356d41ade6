#pragma once

// Chooses an application, then one of its versions: the result is the version's id.
// A double click or Ctrl+Enter asks for the current application's version and shows the
// choice in the status bar; OK (or Enter on the list) takes the current application,
// asking for its version unless one was chosen for it already.

#include "uParamPicker.h"

class QLabel;
class QStatusBar;

class TfmSelectApp : public TParamPicker
{
    Q_OBJECT
public:
    TfmSelectApp(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfmSelectApp() override;

    QAction *acSelect = nullptr;
    QToolBar *barSelect = nullptr;
    QStatusBar *StatusBar = nullptr;
    // The status bar's one panel.
    QLabel *lblStatus = nullptr;

    // The chosen version's id; 0 until a version was chosen.
    qint32 ApplicationVersionID() const { return m_versionId; }

    // Shows the picker; true with VersionID set when the operator chose a version.
    static bool Choose(QWidget *Owner, const QString &Schema, db::Session *Session, qint32 &VersionID);

    void acSelectExecute();
    void ConfirmCurrent() override;

protected:
    void FormShow() override;
    bool TakeResult() override;

private:
    qint32 m_versionId = 0;
    // The application of the chosen version.
    qint32 m_appId = 0;
};

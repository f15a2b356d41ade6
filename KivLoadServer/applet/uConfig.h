#pragma once

#include "loadserveroptions.h"
#include "uDCOMOptions.h"

#include <QtWidgets/QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPlusCheckBox;
class TPlusGroupBox;

// The options dialog of the load server: database connection, where agents reach the
// server, log switches, archiving, log and interface languages. OK writes the options
// and the server's settings file; "Save settings" writes them and exports the product's
// registry key to a .reg file, and the dialog stays open.
class TfmConfig : public QDialog
{
    Q_OBJECT
public:
    explicit TfmConfig(QWidget *parent = nullptr);

    // Puts the options into the controls and applies the interface language.
    void LoadOptions(const TDCOMOptions &options, const QStringList &periodNames);
    // The options as the controls show them.
    TDCOMOptions Options() const;
    // The settings file's listening values into the controls, and back over `settings`
    // (its other values, the database account among them, stay as they are).
    void ShowServerSettings(const ::LoadServerSettings &settings);
    ::LoadServerSettings ServerSettings(::LoadServerSettings settings) const;
    // Writes the registry options and the listening values into the settings file.
    void WriteAll() const;

    // Copies the language's texts onto the captions and refills the three lists,
    // keeping each list's selected index.
    void ApplyLanguage(int langId);
    int CurrentLanguage() const { return m_langId; }

    void pchLogClick();
    void pchArcClick();
    void cbifaceLangChange();
    void btnExportRegKeyClick();
    void acExitExecute();

    TPlusGroupBox *pgboxConfig = nullptr;
    QLabel *laServerName = nullptr;
    QLineEdit *edServerName = nullptr;
    QLabel *laShema = nullptr;
    QLineEdit *edShema = nullptr;
    TPlusCheckBox *pchLog = nullptr;
    TPlusGroupBox *pgboxLog = nullptr;
    QLabel *laCallMethod = nullptr;
    TPlusCheckBox *pchCallMethod = nullptr;
    QLabel *laEntryParams = nullptr;
    TPlusCheckBox *pchEntryParams = nullptr;
    QLabel *laInternalParams = nullptr;
    TPlusCheckBox *pchInternalParams = nullptr;
    QLabel *laOptionParams = nullptr;
    TPlusCheckBox *pchOptionParams = nullptr;
    QLabel *laExitParams = nullptr;
    TPlusCheckBox *pchExitParams = nullptr;
    QLabel *laArc = nullptr;
    TPlusCheckBox *pchArc = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cbArcPeriod = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cbLogLang = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cbifaceLang = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExportRegKey = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acExit = nullptr;
    TPlusGroupBox *pgboxServer = nullptr;
    QLabel *laAddress = nullptr;
    QLineEdit *edAddress = nullptr;
    QLabel *laPort = nullptr;
    QLineEdit *edPort = nullptr;
    QLabel *laTlsCertificate = nullptr;
    QLineEdit *edTlsCertificate = nullptr;
    QLabel *laTlsKey = nullptr;
    QLineEdit *edTlsKey = nullptr;

private:
    void createControls();
    TPlusCheckBox *addSwitch(QLabel *&label, int row);
    QLineEdit *addServerField(QLabel *&label, int row);
    void exportRegKey();
    void setStaysOnTop(bool onTop);

    int m_langId = 9;
};

// Writes the registry key named with its root to a file in the ".reg" format.
void ExportRegKey(const QString &fileName, const QString &key);

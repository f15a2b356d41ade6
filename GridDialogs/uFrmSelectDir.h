#pragma once

// A folder choice: a text above, the folder line coloured by whether the folder
// exists, a clear button and the folder browser.

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

class TFrmSelectDir : public QDialog
{
    Q_OBJECT
public:
    TFrmSelectDir(const QString &ADir, const QString &ATopText, const QString &ABrowseCaption, QWidget *AParent = nullptr);
    QString Dir() const;
    void SetDir(const QString &ADir);
    // The browser's choice, trimmed, into the line.
    void Browse();
    bool ClearEnabled() const;
    // True while the line names no existing folder (empty included).
    bool Invalid() const { return m_invalid; }

private:
    void Check();
    void FitLine();

    QLineEdit *edDir = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnOk = nullptr;
    QString m_browseCaption;
    bool m_invalid = true;
};

bool RunSelectDir(QString &ADir, const QString &ATopText, const QString &ABrowseCaption);

#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

// The server's main window: it stays minimised and only lets the server be ended by hand.
class TfMain : public QWidget
{
    Q_OBJECT
public:
    // exeFolder: where "Res" with the language files lies.
    explicit TfMain(const QString &exeFolder, QWidget *parent = nullptr);

    QPushButton *btnClose() const { return m_btnClose; }
    // The log language this window read (the process-wide one from now on).
    int logLanguage() const { return m_language; }

private:
    void FormCreate();
    void btnCloseClick();

    QString m_exeFolder;
    QPushButton *m_btnClose = nullptr;
    int m_language = 9;
};

// Reads the log language: the value Lang of the options key, 9 when absent or when the key
// cannot be opened.
int readLogLanguage();

#pragma once

// The message window: a header, a text and the caller's icon, with one OK button.

#include <QtWidgets/QDialog>

class QLabel;

class TFrmMessage : public QDialog
{
    Q_OBJECT
public:
    // Icon types of the find dialog: 0 warning, 1 error, 2 information, 3 question,
    // 4 none, any other information.
    enum { IconWarning, IconError, IconInformation, IconQuestion, IconNone };

    TFrmMessage(const QString &AText, const QString &ACaption, const QString &ATitle, QWidget *AParent = nullptr);
    void SetStockIcon(int AType);
    // The caller's icon: shown, never destroyed here.
    void SetIconHandle(quintptr AIcon);

    QString Header() const;
    QString Body() const;

private:
    QLabel *lbHeader = nullptr;
    QLabel *lbText = nullptr;
    QLabel *imgIcon = nullptr;
};

// Shows the window modally. An empty caption takes the active window's title, else the
// application's name.
void ShowMessageWindow(const QString &AText, const QString &ACaption, const QString &ATitle, int AIconType);

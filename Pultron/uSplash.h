#pragma once

// The window shown while the host logs in and builds its menu: a picture, a status
// text and the installed products with their versions and dates. It stays at least
// MinShowTime milliseconds on screen.

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;
class QStatusBar;

class TWaitScr : public QWidget
{
    Q_OBJECT
public:
    explicit TWaitScr(QWidget *parent = nullptr);

    void SetText(const QString &Text);
    int ProductPanelHeight() const;

    QLabel *Image1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;
    QWidget *pProductList = nullptr;
    QPlainTextEdit *mProduct = nullptr;
    QPlainTextEdit *mVersion = nullptr;
    QPlainTextEdit *mDate = nullptr;
    int MinShowTime = 2300;

    // Milliseconds still to wait before the window may go.
    qint64 RemainingShowTime() const;

private:
    void Showing();
    QElapsedTimer m_shownAt;
};

TWaitScr *GetSplash();
// Waits for the rest of the minimum time, then frees the window.
void FreeSplash();
// The product panel's height for n products: n * (22 - n).
int SplashProductPanelHeight(int Products);

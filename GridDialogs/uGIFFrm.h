#pragma once

// The non-modal wait window: a running indicator and a text. Callers delete it.
// It lives in the library's namespace: the framework linked into this library has a
// wait window of the same name.

#include <QtWidgets/QDialog>

class QLabel;
class QProgressBar;

namespace gd {

class TGIFFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TGIFFrm(QWidget *AOwner = nullptr);
    // Lines split at CR (a CR LF pair counts once); the window grows to fit.
    void SetText(const QString &AText);
    QString Text() const;
    // Centred on the screen, or at ATop when it is not -1.
    void PlaceAt(int ATop);

protected:
    QLabel *lText = nullptr;
    QProgressBar *Animation = nullptr;
};

// Creates, places and shows a wait window; events run when asked.
TGIFFrm *CreateGifWindow(const QString &AText, int ATop, bool AProcessMessages);

} // namespace gd

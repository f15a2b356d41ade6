#include "uShowJPG.h"

#include "dialogs.h"
#include "uComExceptions.h"

#include <QtCore/QIODevice>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int ScreenMargin = 60;
}

TShowJPG::TShowJPG(QIODevice *AStream, const QString &ACaption, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("ShowJPG"));
    setWindowTitle(ACaption);
    AStream->seek(0);
    QImageReader reader(AStream, "jpeg");
    const QImage image = reader.read();
    if (image.isNull())
        throw Exception(QStringLiteral("TShowJPG: ") + reader.errorString());
    m_picture = QPixmap::fromImage(image);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setScaledContents(true);
    // The window's size follows the picture when it is shown, not the picture's own size
    // at creation, which could exceed the screen.
    imgPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgPicture->setPixmap(m_picture);
    layout->addWidget(imgPicture);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
}

void TShowJPG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || m_picture.isNull())
        return;
    const int screenHeight = screen->size().height();
    const double ratio = double(m_picture.height()) / m_picture.width();
    int clientHeight = height();
    if (m_picture.height() > clientHeight && m_picture.height() < screenHeight - ScreenMargin)
        clientHeight = m_picture.height();
    else if (m_picture.height() > clientHeight) {
        showMaximized();
        return;
    }
    resize(int(std::lround(clientHeight / ratio)), clientHeight);
    const int frameWidth = frameGeometry().width() - geometry().width() + width();
    move((screen->size().width() - frameWidth) / 2, (screenHeight - clientHeight - ScreenMargin) / 2);
}

void RunShowJPG(QIODevice *AStream, const QString &ACaption)
{
    Assert(AStream != nullptr, QStringLiteral("ShowJPG: AStream = nil"));
    TShowJPG form(AStream, ACaption);
    win::Dialogs::instance().exec(&form);
}

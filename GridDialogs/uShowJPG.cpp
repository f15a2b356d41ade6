#include "uShowJPG.h"

#include "dialogs.h"
#include "uComExceptions.h"

#include <QtCore/QIODevice>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int ScreenMargin = 60;
// The window's own client size, before a picture sizes it.
constexpr QSize DesignSize(320, 240);

// The picture as large as its place allows, in its own proportions, centred: the window
// may be shaped otherwise (maximised) than the picture.
class PictureView : public QWidget
{
public:
    PictureView(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect target(QPoint(), m_picture.size().scaled(size(), Qt::KeepAspectRatio));
        target.moveCenter(rect().center());
        painter.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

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
    imgPicture = new PictureView(m_picture, this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    layout->addWidget(imgPicture);
    resize(DesignSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->size());
}

void TShowJPG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || m_picture.isNull() || isMaximized())
        return;
    const int screenHeight = screen->size().height();
    const double ratio = double(m_picture.height()) / m_picture.width();
    int clientHeight = height();
    if (m_picture.height() > clientHeight && m_picture.height() >= screenHeight - ScreenMargin) {
        // Maximised; where no window manager maximises it, it is as large as the work
        // area all the same, and closes by Esc or its close button.
        setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    if (m_picture.height() > clientHeight)
        clientHeight = m_picture.height();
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

#include "uSplash.h"

#include "uPultronFunctions.h"
#include "uVerList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStatusBar>

namespace {

TWaitScr *s_splash = nullptr;

bool isExposed(const QWidget *window)
{
    return window->windowHandle() && window->windowHandle()->isExposed();
}

// The splash is shown before synchronous work (the login's end, the service list) that
// keeps the event loop away: it is drawn at once, after the window system has mapped
// it, since a window drawn before that stays black until the work is done.
void drawNow(QWidget *window)
{
    QElapsedTimer waited;
    waited.start();
    while (!isExposed(window) && waited.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!isExposed(window))
            QThread::msleep(5);
    }
    window->repaint();
}

QPlainTextEdit *memo(QWidget *parent, int width)
{
    auto *m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setFixedWidth(width);
    m->setStyleSheet(QStringLiteral("color: grey;"));
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return m;
}

} // namespace

int SplashProductPanelHeight(int Products)
{
    return Products * (22 - Products);
}

TWaitScr::TWaitScr(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WaitScr"));
    setWindowOpacity(235 / 255.0);
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(460, 200);
    Image1->setText(GetDefaultTitle());
    Image1->setWordWrap(true);
    pProductList = new QWidget(this);
    mProduct = memo(pProductList, 297);
    mVersion = memo(pProductList, 144);
    mDate = memo(pProductList, 144);
    auto *products = new QHBoxLayout(pProductList);
    products->setContentsMargins(0, 0, 0, 0);
    products->addWidget(mProduct);
    products->addWidget(mVersion);
    products->addWidget(mDate);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusText = new QLabel(StatusBar1);
    StatusText->setFixedWidth(320);
    StatusBar1->addWidget(StatusText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1, 1);
    layout->addWidget(pProductList);
    layout->addWidget(StatusBar1);
    Showing();
}

void TWaitScr::Showing()
{
    // A wrong version file stops the showing with the reader's message.
    TVerList list;
    mProduct->setPlainText(list.Names().trimmed());
    mVersion->setPlainText(list.Versions().trimmed());
    mDate->setPlainText(list.Dates().replace(u'\r', u'\n').trimmed());
    pProductList->setFixedHeight(qMax(0, SplashProductPanelHeight(list.Count())));
    StatusBar1->setFocus();
    const QString picture = QStringLiteral("Data/WaitPic.jpg");
    QPixmap pixmap;
    if (QFileInfo::exists(picture) && pixmap.load(picture)) {
        Image1->setPixmap(pixmap);
        Image1->setFixedSize(pixmap.size());
        resize(pixmap.width(), pixmap.height() + pProductList->height());
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_shownAt.start();
}

int TWaitScr::ProductPanelHeight() const
{
    return pProductList->height();
}

void TWaitScr::SetText(const QString &Text)
{
    StatusText->setText(Text);
    drawNow(this);
}

qint64 TWaitScr::RemainingShowTime() const
{
    return qMax<qint64>(0, MinShowTime - m_shownAt.elapsed());
}

TWaitScr *GetSplash()
{
    if (!s_splash) {
        s_splash = new TWaitScr;
        s_splash->show();
        drawNow(s_splash);
    }
    return s_splash;
}

void FreeSplash()
{
    if (!s_splash)
        return;
    TWaitScr *splash = s_splash;
    s_splash = nullptr;
    const qint64 rest = splash->RemainingShowTime();
    if (rest > 0) {
        // The windows keep being drawn while the splash waits out its time; the
        // operator's input waits with it.
        QEventLoop wait;
        QTimer::singleShot(rest, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete splash;
}

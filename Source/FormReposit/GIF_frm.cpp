#include "GIF_frm.h"

#include <QtCore/QBuffer>
#include <QtCore/QtMath>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QMovie>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

namespace {

constexpr int ClientWidth = 239;
constexpr int ClientHeight = 75;
constexpr int AnimWidth = 75;
constexpr int AnimHeight = 69;
constexpr int LabelLeft = 6;
constexpr double Opacity = 220.0 / 255.0;

// ---- the animation: a ring of dots whose bright dot goes round, as a GIF ----

constexpr int Side = 32;
constexpr int Frames = 8;
constexpr int MinCodeSize = 7; // 128 palette entries, 8-bit codes

// Palette index of pixel (x, y) in frame f: 0 background, 1 dim dot, 2 bright dot.
quint8 pixelOf(int f, int x, int y)
{
    for (int dot = 0; dot < Frames; ++dot) {
        const double angle = 2 * M_PI * dot / Frames;
        const double cx = Side / 2.0 + 11 * qCos(angle);
        const double cy = Side / 2.0 + 11 * qSin(angle);
        const double dx = x + 0.5 - cx;
        const double dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= 9.0)
            return dot == f ? 2 : 1;
    }
    return 0;
}

// Image data as 8-bit codes with a clear code often enough that the code width never
// grows: the GIF stays valid without real compression.
QByteArray imageData(int f)
{
    const int clear = 1 << MinCodeSize;
    QByteArray codes;
    int sinceClear = 0;
    codes.append(char(clear));
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            if (sinceClear == 100) {
                codes.append(char(clear));
                sinceClear = 0;
            }
            codes.append(char(pixelOf(f, x, y)));
            ++sinceClear;
        }
    }
    codes.append(char(clear + 1));
    QByteArray out;
    out.append(char(MinCodeSize));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

void appendWord(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

QByteArray animationGif()
{
    QByteArray gif("GIF89a");
    appendWord(gif, Side);
    appendWord(gif, Side);
    gif.append(char(0x80 | (MinCodeSize - 1))); // global palette of 2^MinCodeSize entries
    gif.append(char(0));
    gif.append(char(0));
    const QColor colours[] = {QColor(240, 240, 240), QColor(160, 170, 190), QColor(30, 70, 160)};
    for (int i = 0; i < (1 << MinCodeSize); ++i) {
        const QColor c = i < 3 ? colours[i] : QColor(0, 0, 0);
        gif.append(char(c.red()));
        gif.append(char(c.green()));
        gif.append(char(c.blue()));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (int f = 0; f < Frames; ++f) {
        gif.append("\x21\xF9\x04\x00", 4); // frame delay in hundredths of a second
        appendWord(gif, 10);
        gif.append("\x00\x00", 2);
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, Side);
        appendWord(gif, Side);
        gif.append(char(0));
        gif.append(imageData(f));
    }
    gif.append(char(0x3B));
    return gif;
}

QFrame *panel(QWidget *parent, QFrame::Shadow shadow)
{
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | shadow);
    return frame;
}

} // namespace

TGIFFrm::TGIFFrm(QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("GIFFrm"));
    setWindowOpacity(Opacity);
    setFixedSize(ClientWidth, ClientHeight);
    m_panel1 = panel(this, QFrame::Sunken);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setGeometry(rect());
    m_animator = new QLabel(m_panel1);
    m_animator->setObjectName(QStringLiteral("RxGIFAnimator1"));
    m_animator->setScaledContents(true);
    m_animator->setGeometry(2, 2, AnimWidth, AnimHeight);
    auto *buffer = new QBuffer(this);
    buffer->setData(animationGif());
    buffer->open(QIODevice::ReadOnly);
    m_movie = new QMovie(buffer, "gif", this);
    m_animator->setMovie(m_movie);
    m_panel2 = panel(m_panel1, QFrame::Raised);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setGeometry(AnimWidth, 0, ClientWidth - AnimWidth, ClientHeight);
    m_label = new QLabel(m_panel2);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->move(LabelLeft, 2);
    FormCreate();
}

TGIFFrm::~TGIFFrm()
{
    FormDestroy();
}

void TGIFFrm::FormCreate()
{
    m_animator->move(0, 0);
}

void TGIFFrm::FormDestroy()
{
    QApplication::beep();
}

void TGIFFrm::SetText(const QString &text)
{
    if (text == m_text)
        return;
    const QFontMetrics metrics(m_label->font());
    const QStringList lines = text.split(QLatin1Char('\r'));
    int widest = 0;
    for (QString line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line.remove(QLatin1Char('\n'))));
    m_text = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_label->setText(shown);
    const int labelHeight = int(lines.size()) * metrics.height();
    if (m_label->width() == widest
        && m_panel2->contentsRect().width() >= m_label->x() + m_label->width() + 2) {
        m_label->resize(m_label->width(), labelHeight);
        m_label->repaint();
        return;
    }
    m_label->resize(widest + 2, labelHeight);
    const int width = AnimWidth + m_label->x() + m_label->width() + 10;
    setFixedSize(width, height());
    m_panel1->setGeometry(rect());
    m_panel2->setGeometry(AnimWidth, 0, width - AnimWidth, height());
    const int panelHeight = m_panel2->height();
    m_label->move(m_label->x(), m_label->height() < panelHeight ? qRound((panelHeight - m_label->height()) / 2.0) : 2);
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width) / 2, y());
    }
    m_panel1->repaint();
}

TGIFFrm *ShowGIFEx(const QString &text, int top, bool processMessages)
{
    auto *form = new TGIFFrm();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form->move(area.x() + (area.width() - form->width()) / 2,
                   top == -1 ? area.y() + (area.height() - form->height()) / 2 : top);
    }
    form->SetText(text);
    form->Movie()->start();
    form->show();
    form->repaint();
    if (processMessages)
        QCoreApplication::processEvents();
    return form;
}

TGIFFrm *ShowGIF(const QString &text)
{
    return ShowGIFEx(text, -1, true);
}

// Draws the bitmaps of the resource module "ZavRes" and its resource description:
//   zavresimages <folder>
// writes <folder>/ZavRes.rsrc and one 24-bit .bmp per bitmap. The pictures are the
// widget style's standard ones, on the colour the callers make transparent ($FF00FF),
// so that the bitmaps look as the deliverables' own pictures do without the module.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cstdio>

namespace {

struct Bitmap
{
    int id;
    QStyle::StandardPixmap picture;
    int size;
};

// Small pictures are 16 pixels, the large tool bar's 32.
const Bitmap Bitmaps[] = {
    // The framework forms: find, sort, report, filter, first, prior, next, last, refresh,
    // select, invert the selection, clear the selection.
    {1, QStyle::SP_FileDialogContentsView, 16},
    {2, QStyle::SP_ArrowDown, 16},
    {3, QStyle::SP_FileDialogDetailedView, 16},
    {4, QStyle::SP_FileDialogListView, 16},
    {5, QStyle::SP_MediaSkipBackward, 16},
    {6, QStyle::SP_MediaSeekBackward, 16},
    {7, QStyle::SP_MediaSeekForward, 16},
    {8, QStyle::SP_MediaSkipForward, 16},
    {9, QStyle::SP_BrowserReload, 16},
    {10, QStyle::SP_DialogApplyButton, 16},
    {11, QStyle::SP_DialogResetButton, 16},
    {12, QStyle::SP_DialogNoButton, 16},
    // The host's tool bar, small: three spares; large: find, sort, report, filter, spares.
    {13, QStyle::SP_ComputerIcon, 16},
    {14, QStyle::SP_DirIcon, 16},
    {15, QStyle::SP_FileIcon, 16},
    {16, QStyle::SP_FileDialogContentsView, 32},
    {17, QStyle::SP_ArrowDown, 32},
    {18, QStyle::SP_FileDialogDetailedView, 32},
    {19, QStyle::SP_FileDialogListView, 32},
    {20, QStyle::SP_ComputerIcon, 32},
    {21, QStyle::SP_DirIcon, 32},
    {22, QStyle::SP_FileIcon, 32},
    // The dialogs' buttons: OK, Cancel, Close, Reset.
    {51, QStyle::SP_DialogOkButton, 16},
    {52, QStyle::SP_DialogCancelButton, 16},
    {53, QStyle::SP_DialogCloseButton, 16},
    {56, QStyle::SP_DialogResetButton, 16},
    // The host's tool bar: settings and exit, small (60, 61) and large (62, 63).
    {60, QStyle::SP_FileDialogInfoView, 16},
    {61, QStyle::SP_DialogCloseButton, 16},
    {62, QStyle::SP_FileDialogInfoView, 32},
    {63, QStyle::SP_DialogCloseButton, 32},
    // The data navigator: first, prior, next, last, refresh, insert, edit, delete, post, cancel.
    {101, QStyle::SP_MediaSkipBackward, 16},
    {102, QStyle::SP_MediaSeekBackward, 16},
    {103, QStyle::SP_MediaSeekForward, 16},
    {104, QStyle::SP_MediaSkipForward, 16},
    {105, QStyle::SP_BrowserReload, 16},
    {106, QStyle::SP_FileIcon, 16},
    {107, QStyle::SP_FileDialogDetailedView, 16},
    {108, QStyle::SP_TrashIcon, 16},
    {109, QStyle::SP_DialogApplyButton, 16},
    {110, QStyle::SP_DialogCancelButton, 16},
    // The rights' tool bars: select all, invert, clear.
    {306, QStyle::SP_DialogYesButton, 16},
    {307, QStyle::SP_DialogResetButton, 16},
    {308, QStyle::SP_DialogNoButton, 16},
    // The host's tool bar: change of connection and refresh, small (350, 351) and large.
    {350, QStyle::SP_DriveNetIcon, 16},
    {351, QStyle::SP_BrowserReload, 16},
    {352, QStyle::SP_DriveNetIcon, 32},
    {353, QStyle::SP_BrowserReload, 32},
};

bool writeBitmap(const Bitmap &bitmap, const QString &path)
{
    // A frame of the transparent colour, since some callers take that colour from the
    // bottom-left pixel.
    const int inner = bitmap.size - 2;
    QImage picture(bitmap.size, bitmap.size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(1, 1, QApplication::style()->standardIcon(bitmap.picture).pixmap(inner, inner).scaled(inner, inner));
    painter.end();
    // Each pixel is the picture's, whole, or the transparent colour: a half-transparent
    // edge blended into $FF00FF would stay as a purple seam around the picture.
    QImage image(bitmap.size, bitmap.size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            image.setPixelColor(x, y, c.alpha() >= 128 ? QColor(c.rgb()) : QColor(0xFF, 0x00, 0xFF));
        }
    }
    return image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zavresimages <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "zavresimages: cannot make %s\n", argv[1]);
        return 1;
    }
    QFile description(folder.filePath(QStringLiteral("ZavRes.rsrc")));
    if (!description.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "zavresimages: cannot write %s\n", qPrintable(description.fileName()));
        return 1;
    }
    QTextStream out(&description);
    out << "# Written by zavresimages: the bitmaps of the resource module ZavRes.\n"
        << "language 0419\n";
    for (const Bitmap &bitmap : Bitmaps) {
        const QString name = QStringLiteral("b%1.bmp").arg(bitmap.id);
        if (!writeBitmap(bitmap, folder.filePath(name))) {
            std::fprintf(stderr, "zavresimages: cannot write %s\n", qPrintable(name));
            return 1;
        }
        out << "bitmap " << bitmap.id << " \"" << name << "\"\n";
    }
    return 0;
}

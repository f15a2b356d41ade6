#include "shell.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

namespace win {

namespace {

struct Opener
{
    QMutex mutex;
    std::function<bool(const QString &)> open;
};

Opener &opener()
{
    static Opener o;
    return o;
}

QUrl urlOf(const QString &fileOrAddress)
{
    // A path that exists is a file even when it looks like an address ("c:" style names).
    if (QFileInfo::exists(fileOrAddress))
        return QUrl::fromLocalFile(QFileInfo(fileOrAddress).absoluteFilePath());
    const QUrl url(fileOrAddress, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(fileOrAddress));
}

} // namespace

bool shellOpen(const QString &fileOrAddress)
{
    if (fileOrAddress.trimmed().isEmpty())
        return false;
    std::function<bool(const QString &)> replaced;
    {
        Opener &o = opener();
        QMutexLocker lock(&o.mutex);
        replaced = o.open;
    }
    if (replaced)
        return replaced(fileOrAddress);
    const QUrl url = urlOf(fileOrAddress);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void setShellOpener(std::function<bool(const QString &)> open)
{
    Opener &o = opener();
    QMutexLocker lock(&o.mutex);
    o.open = std::move(open);
}

} // namespace win

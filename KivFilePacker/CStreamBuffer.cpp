#include "CStreamBuffer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

CStreamBuffer::CStreamBuffer(qsizetype spillThreshold)
    : m_spillThreshold(std::max<qsizetype>(spillThreshold, 1))
{
}

CStreamBuffer::~CStreamBuffer()
{
    if (m_map)
        ::munmap(m_map, size_t(m_fileSize + 1));
    if (m_fd >= 0)
        ::close(m_fd);
    std::free(m_data);
}

bool CStreamBuffer::reserve(qsizetype extra)
{
    // One byte more than asked keeps room for the terminating zero.
    const qsizetype needed = m_size + extra + 1;
    if (needed <= m_capacity)
        return true;
    qsizetype capacity = std::max<qsizetype>(m_capacity * 2, 4096);
    while (capacity < needed)
        capacity *= 2;
    // Past the threshold the bytes go to the file: more room would only cost memory.
    capacity = std::max(needed, std::min(capacity, m_spillThreshold + 1));
    char *grown = static_cast<char *>(std::realloc(m_data, size_t(capacity)));
    if (!grown)
        return false;
    m_data = grown;
    m_capacity = capacity;
    return true;
}

char *CStreamBuffer::appendSpaceSlow(qsizetype n)
{
    if (m_error || m_finished)
        return nullptr;
    if (m_size > 0 && m_size + n > m_spillThreshold && !spill()) {
        m_error = true;
        return nullptr;
    }
    if (!reserve(n)) {
        m_error = true;
        return nullptr;
    }
    char *at = m_data + m_size;
    m_size += n;
    return at;
}


bool CStreamBuffer::openSpillFile()
{
    const QByteArray dir = QFile::encodeName(QDir::tempPath());
    m_fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return true;
    // File systems without unnamed temporary files: create one and unlink it at once.
    QByteArray pattern = dir + "/kivfilepacker-XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        return false;
    ::unlink(pattern.constData());
    return true;
}

bool CStreamBuffer::spill()
{
    if (m_fd < 0 && !openSpillFile())
        return false;
    if (!writeAll(m_fd, m_data, m_size))
        return false;
    m_fileSize += m_size;
    m_size = 0;
    return true;
}

bool CStreamBuffer::finish()
{
    if (m_error)
        return false;
    if (m_finished)
        return true;
    if (!reserve(0)) {
        m_error = true;
        return false;
    }
    m_data[m_size] = '\0';
    if (m_fd >= 0) {
        // The zero byte goes into the file too, so that the mapped text ends in one.
        ++m_size;
        const bool ok = spill();
        m_fileSize -= 1;
        if (!ok) {
            m_error = true;
            return false;
        }
        // The text now lives in the file alone.
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }
    m_finished = true;
    return true;
}

const char *CStreamBuffer::text()
{
    if (!m_finished || m_error)
        return "";
    if (m_fd < 0)
        return m_data;
    if (!m_map) {
        void *map = ::mmap(nullptr, size_t(m_fileSize + 1), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (map == MAP_FAILED)
            return "";
        m_map = map;
    }
    return static_cast<const char *>(m_map);
}

bool CStreamBuffer::copyFileTo(int outFd) const
{
    loff_t in = 0;
    qint64 left = m_fileSize;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(m_fd, &in, outFd, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        left -= n;
    }
    if (left == 0)
        return true;
    // Some file system pairs refuse an in-kernel copy: copy the rest through a buffer.
    std::unique_ptr<char[]> chunk(new char[1 << 20]);
    while (left > 0) {
        const ssize_t n = ::pread(m_fd, chunk.get(), size_t(std::min<qint64>(left, 1 << 20)), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeAll(outFd, chunk.get(), n))
            return false;
        in += n;
        left -= n;
    }
    return true;
}

bool CStreamBuffer::writeTo(const QString &path) const
{
    if (!m_finished || m_error || path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = m_fd >= 0 ? copyFileTo(fd) : writeAll(fd, m_data, m_size);
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

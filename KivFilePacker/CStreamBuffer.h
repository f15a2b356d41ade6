#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstring>

// The bytes of one serialized stream. Small streams stay in memory; once a stream
// grows past the spill threshold its bytes go to an unlinked temporary file, so
// packing a large file needs about one buffer of memory instead of the whole text.
// The text is handed out zero-terminated: from memory, or mapped from the file.
class CStreamBuffer
{
public:
    static constexpr qsizetype DefaultSpillThreshold = 16 * 1024 * 1024;

    explicit CStreamBuffer(qsizetype spillThreshold = DefaultSpillThreshold);
    ~CStreamBuffer();
    CStreamBuffer(const CStreamBuffer &) = delete;
    CStreamBuffer &operator=(const CStreamBuffer &) = delete;

    void append(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return;
        if (char *at = appendSpace(bytes.size()))
            std::memcpy(at, bytes.data(), size_t(bytes.size()));
    }
    void append(char c) { append(QByteArrayView(&c, 1)); }
    // Room for n bytes at the end, to be filled at once by the caller; nullptr after an error.
    char *appendSpace(qsizetype n)
    {
        // The common case, a few bytes that fit, stays inline: a stream is written in tiny pieces.
        if (m_size + n < m_capacity && m_size + n <= m_spillThreshold && !m_finished) {
            char *at = m_data + m_size;
            m_size += n;
            return at;
        }
        return appendSpaceSlow(n);
    }

    // Set when memory or the temporary file failed; the stream is then unusable.
    bool hasError() const { return m_error; }
    // Ends the stream; no append may follow. False when the stream is unusable.
    bool finish();

    qint64 size() const { return m_fileSize + m_size; }
    bool isSpilled() const { return m_fd >= 0; }
    // The finished stream followed by a zero byte; valid while this object lives.
    const char *text();

    // Creates or overwrites the file with the stream (without the zero byte).
    bool writeTo(const QString &path) const;

private:
    char *appendSpaceSlow(qsizetype n);
    bool reserve(qsizetype extra);
    bool spill();
    bool openSpillFile();
    bool copyFileTo(int outFd) const;

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    qsizetype m_spillThreshold;
    int m_fd = -1;
    qint64 m_fileSize = 0;
    void *m_map = nullptr;
    bool m_finished = false;
    bool m_error = false;
};

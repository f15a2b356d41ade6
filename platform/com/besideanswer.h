#pragma once

#include "com_global.h"

#include <QtCore/QByteArray>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace com {

// Work of a task object's call that need not hold up the call's answer. For an object
// served by ObjectServer the work runs on the object's thread once the call has returned,
// while the answer's bytes are already being sent; the answer ends only when the work has
// ended, and when the work throws the connection is closed short of the answer's end, so
// the caller sees the call fail. The object's next call and its destruction wait for the
// work. Outside a served call (an object called directly) the work runs at once and what
// it throws is thrown.
class COM_EXPORT BesideAnswer
{
public:
    static void run(std::function<void()> work);
};

// The bytes of a call's answer, written by the call's work beside the answer (BesideAnswer)
// after the call has returned: a body read from somewhere in parts goes out to the caller
// part by part while the next part is read, and parts read at the same time by several
// works each go out once the bytes before them are there. In a call ObjectServer serves, an opened body
// is the call's answer whatever the call returns; the caller sees the call fail when the
// works end with the body short of its size. Outside a served call the body only collects
// the bytes, which the call then returns itself.
class COM_EXPORT AnswerBody
{
public:
    // A body of size bytes (above 0) for the call running on this thread; a call opens one
    // body at most.
    static std::shared_ptr<AnswerBody> open(qsizetype size);
    virtual ~AnswerBody();
    AnswerBody(const AnswerBody &) = delete;
    AnswerBody &operator=(const AnswerBody &) = delete;

    qsizetype size() const { return m_size; }
    // Whether the bytes go out as they are put (the body is a served call's answer).
    bool isSent() const { return m_sent; }
    // Puts count bytes at offset at. Thread-safe; throws CallError for bytes past the
    // body's size or where bytes were put already.
    void write(qsizetype at, const char *data, qsizetype count);
    void write(qsizetype at, const QByteArray &bytes) { write(at, bytes.constData(), bytes.size()); }
    // How many bytes from the start are there.
    qsizetype filled() const;
    // The whole body once every byte is there (shared, not copied); null before.
    QByteArray bytes() const;

protected:
    AnswerBody(qsizetype size, bool sent);
    // A body whose bytes are all there already (shared, not copied).
    explicit AnswerBody(const QByteArray &whole);
    // Called with m_mutex held whenever more bytes are readable or the body has failed.
    virtual void changed() {}

    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    char *m_data = nullptr; // m_bytes' own bytes, written only past m_filled
    const qsizetype m_size;
    qsizetype m_filled = 0;              // the bytes from the start that are there
    std::map<qsizetype, qsizetype> m_ahead; // bytes put past a gap: start -> end
    const bool m_sent;
};

} // namespace com

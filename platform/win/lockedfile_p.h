#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace win {

// Changes a small file shared by several processes: takes the file's lock (a lock file
// beside it, also held against other threads of this process), reads the file, lets
// the change edit its bytes and replaces the file atomically when they changed.
// Returns false with error set when the lock, the read or the write fails.
bool changeLockedFile(const QString &fileName, const std::function<bool(QByteArray &)> &change,
                      QString *error);

// Reads the whole file; a missing file reads as empty.
bool readSharedFile(const QString &fileName, QByteArray *data, QString *error);

} // namespace win

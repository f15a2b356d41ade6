#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>

namespace rsrc {

// The version record an installed product leaves in the folder "Data" of the program
// folder, which the about box and the splash window list: 80 bytes, little-endian, the
// product's name in Windows-1251 (51 bytes, ended by a NUL when shorter), one byte not
// read, the four parts of the version as 32-bit integers, four bytes not read, and the
// release date as a day count from 30 December 1899 (a double).
class VersionRecord
{
public:
    static constexpr int Size = 80;
    static constexpr int NameSize = 51;

    // False with error when the name is empty, longer than its field or not writable in
    // Windows-1251.
    static bool write(const QString &name, const quint16 version[4], const QDate &release, QByteArray &record,
                      QString &error);
};

} // namespace rsrc

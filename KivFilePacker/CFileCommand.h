#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

// One file command for a terminal's file system, as the packer's callers list them.
struct CFileCommand
{
    enum Kind : qint32 { None = 0, Load = 1, Rename = 2, Delete = 3 };
    enum Storage : qint32 { Sram = 1, Flash = 2, AppCode = 3 };

    qint32 kind = None;
    qint32 arrayId = -1;        // -1: the next automatic id of the run
    qint32 storage = Flash;
    QString name;               // local file to load, or terminal file to rename or delete
    QString newName;            // rename only
};

using CFileCommandList = QList<CFileCommand>;

// Storage names of the exported functions: exact lower-case names; anything else is FLASH.
qint32 storageFromExactName(const char *name);

// Storage names of the command line, compared ignoring the case of A to Z;
// returns 0 for a word that names no storage.
qint32 storageFromWord(QByteArrayView lowerCaseWord);

// The part of a file name after its last separator. Terminals and Windows callers
// separate folders with a backslash, Linux callers with a slash: both count.
QString displayFileName(const QString &name);

// Lower-cases A to Z only, as the command line compares its options.
QByteArray asciiLower(QByteArrayView word);

#pragma once

// Icons of a service module read from its file: the icon groups of the resource
// directory of a Windows executable (PE) or of the ".rsrc" section of our ELF modules.
// Every offset read from the file is checked against the file.

#include "resourcedirectory.h"

#include <QtCore/QFile>
#include <QtGui/QIcon>

#include <memory>
#include <stdexcept>

class TResourceList;

class EExeError : public std::runtime_error
{
public:
    explicit EExeError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class TExeImage
{
public:
    // Throws EExeError: "Couldn't open: <file>", "unrecognized file format",
    // "Not a PE (WIN32 Executable) file", "No resources in this file.".
    explicit TExeImage(const QString &FileName);
    ~TExeImage();
    TExeImage(const TExeImage &) = delete;
    TExeImage &operator=(const TExeImage &) = delete;

    QString FileName() const { return m_fileName; }
    const win::ResourceDirectory &Directory() const { return m_directory; }
    // The root of the resource tree, built on first use.
    TResourceList *Resources();

private:
    void readPe(const uchar *data, qint64 size);
    void readElf();

    QString m_fileName;
    QFile m_file;
    win::ResourceDirectory m_directory;
    std::unique_ptr<TResourceList> m_resources;
};

// (|EntryWidth - Width| + |EntryHeight - Height| + |EntryWidth - EntryHeight|) / 3
double SizeDistance(int Width, int Height, int EntryWidth, int EntryHeight);

// The image of the group IconName (exact name) closest to the size; the earlier image
// wins a tie. A null icon when there is no such group.
QIcon IconFromResources(TResourceList &Resources, const QString &IconName, int Width, int Height);
QIcon IconFromModule(const QString &FileName, const QString &IconName, int Width, int Height);

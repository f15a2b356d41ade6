#pragma once

// A throw-away program folder: the files the framework keeps beside the executable
// (UserSaves.ini, UserBars.ini, ComFormGFG.INI) go to a fresh temporary folder for as
// long as the object lives, and the real program folder comes back afterwards.

#include "systemfolders.h"

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

class TemporaryProgramFolder
{
public:
    TemporaryProgramFolder() { win::setProgramFolder(m_dir.path()); }
    ~TemporaryProgramFolder() { win::setProgramFolder(QString()); }
    TemporaryProgramFolder(const TemporaryProgramFolder &) = delete;
    TemporaryProgramFolder &operator=(const TemporaryProgramFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

#pragma once

// The program folder of a check: the built one (build/bin), seen through links, so that
// the settings and layout files the host and the forms write stay out of it.

#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

class LinkedProgramFolder
{
public:
    LinkedProgramFolder()
    {
        const QDir bin(QStringLiteral(KIV_BIN_DIR));
        for (const QString &entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (!entry.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) || entry.startsWith(QLatin1String("GridDialogs_")))
                QFile::link(bin.filePath(entry), m_dir.filePath(entry));
        }
        win::setProgramFolder(m_dir.path());
    }
    ~LinkedProgramFolder() { win::setProgramFolder(QString()); }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

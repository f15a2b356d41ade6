#pragma once

#include <QtCore/QString>

class TImportRun;
class XmlDomNode;

// Builds of a software file: their versions, terminal models, parameter
// sections, file groups and files; each body is checked by size and CRC-32
// and stored once.
class TImportSoft
{
public:
    // Folder holds the software file; bodies are looked up below it.
    TImportSoft(TImportRun &run, const QString &folder) : m_run(run), m_folder(folder) {}

    void ImportBuild(const XmlDomNode &build);

    // The body of a file: where a path of the software file leads, below the
    // folder. Throws EImportMessage when it is missing or leaves the folder.
    static QString LocateBody(const QString &folder, const QString &path, const QString &name);
    // Reads a whole body into Body and returns its CRC-32 (eight upper-case
    // hexadecimal digits), in one pass; throws EImportFailure on a read
    // error. Body's memory is reused from one file to the next.
    static QString ReadBody(const QString &fullName, QByteArray &Body);

private:
    void ImportBuildSection(const XmlDomNode &node, int parent);
    void ImportBuildParam(const XmlDomNode &node, int section);
    void ImportFileGroup(const XmlDomNode &node, int parent, int parentSynch);
    void ImportBuildFile(const XmlDomNode &node, int group);
    int StoreFileBody(const QString &path, const QString &name, const QString &crc, qint64 size, int fileId);

    TImportRun &m_run;
    QString m_folder;
    int m_buildId = -1;
    QList<int> m_versions;   // ids of the build's versions
    int m_sectionOrder = 0;  // shared by build sections and file groups
    int m_paramOrder = 0;
    QByteArray m_body;       // the body being checked and stored
};

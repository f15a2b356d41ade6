#pragma once

#include "uImportRun.h"
#include "uImportTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class TImportDatabase;
class TImportOperator;
class XmlDomDocument;
class XmlDomNode;

// The import engine: reads a parameter file, a software file or a packer
// document of file operations into the database, in the caller's open
// transaction. Nothing is committed here; the caller saves or undoes.
class TImportXML
{
public:
    TImportXML(TImportDatabase &db, TImportOperator &op);
    ~TImportXML();

    // The document a file-operation run reads; the caller loads it first.
    XmlDomDocument &XMLWork();

    // A parameter file (FileOperation false, both ids -1), or the document in
    // XMLWork as file operations of a template (FileOperation true). True when
    // the run reached its end. In file mode errors are reported to the operator
    // and give false; in file-operation mode they reach the caller.
    bool ImportParamFile(const QString &FileName, bool FileOperation = false, int TemplateId = -1,
                         int AppVersionId = -1);
    // A software file; every failure reaches the caller as EImportMessage.
    bool ImportSoftFile(const QString &FileName);

    // What the window shows after a run.
    int AppId() const { return m_run.AppId; }
    QString AppName() const { return m_run.AppName; }
    const TArrVer &Versions() const { return m_run.Versions; }
    const TImportCounters &Counters() const { return m_run.Counters; }
    // Clears what the last run left for the window.
    void Reset();

    // "mm:ss.zzz" of a duration in milliseconds (hours are not shown).
    static QString FormatElapsedTime(qint64 ms);

private:
    struct Times
    {
        QDateTime Start, End, PauseStart, PauseEnd, PauseStart2, PauseEnd2;
        qint64 pauseMs() const;
    };

    void runParamFile(const QString &fileName, Times &times);
    void runFileOperations(int appVersionId);
    void runSoftFile(const QString &fileName, Times &times);
    void IsParamFile(const QString &fileName, const XmlDomNode &root) const;
    void IsBuildLoaded(const QString &fileName, const XmlDomNode &root);
    void checkParamRoot(const QString &fileName, const XmlDomNode &root) const;
    void ReadApplication(const XmlDomNode &root, QDateTime &pauseStart, QDateTime &pauseEnd);
    void importVersions(const XmlDomNode &root);
    TArrTT readModels(const XmlDomNode &root, Times &times);
    void linkModels(const TArrTT &models);
    void importConfig(const XmlDomNode &config, bool fileOperation, int appVersionId);
    void importModule(const XmlDomNode &module, bool fileOperation, int appVersionId);
    void importPoolHeaders(const XmlDomNode &pools);
    void closingSteps();
    void bindTermTypes();
    void PrepareXML(int appVersionId, int typeId);
    void showTiming(const QString &caption, const Times &times);

    TImportRun m_run;
    std::unique_ptr<XmlDomDocument> m_doc;
};

// The terminal type of a platform and model (pck_Terminal.f_DefineTT).
int DefineTT(TImportRun &run, int platform, int model);

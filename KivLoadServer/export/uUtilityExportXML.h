#pragma once

#include <QtCore/QString>

namespace db {
class Session;
}

// The configuration export: the parameter document and the software file list of a
// terminal configuration, written from the database in Windows-1251. Every routine works
// on the caller's session and schema and does not commit. The routines without a user
// interface need a file name: an empty one writes nothing (interactive export, with its
// dialogs, belongs to the configurations service).

enum class ExportMode { Task = 0, Cache = 1, Interactive = 2 };

// Exports the parameter document of (configId, terminal) into fileName unless its cached
// document is current (cache status 1), in which case nothing is written. A failed export
// writes no file and reports nothing, except through failure when given.
void pExportConfiguration(db::Session &session, const QString &schema, int configId, const QString &caption,
                          ExportMode mode, const QString &fileName, const QString &terminal,
                          QString *failure = nullptr);
// True when the database's cache status of (configId, terminal) is 1. Failures pass on.
bool GetCacheStatus(db::Session &session, const QString &schema, int configId, const QString &terminal);
// Writes the software file list of the configuration (only the files agents load). A
// failure writes no file and reports nothing, except through failure when given.
void ExportSoftwareXML(db::Session &session, const QString &schema, int configId, const QString &fileName,
                       qint64 terminal, QString *failure = nullptr);
// The operator's export of the software list: every exported file of the configuration
// (not only those agents load) into fileName, and beside it the folder named like
// fileName without its extension, emptied and made afresh, holding each listed file's
// body under its name in upper case. A failure is reported through failure.
void ExportSoftwareWithBodies(db::Session &session, const QString &schema, int configId, const QString &fileName,
                              qint64 terminal, QString *failure = nullptr);
// The name proposed for an exported parameter document: "<version>_<template>_<schema>.xml";
// empty when the configuration is unknown.
QString DefaultConfigFileName(db::Session &session, const QString &schema, int configId);
// Writes the cached document of (configId, terminal) into fileName; every failure is
// ignored, so the file may be missing or empty afterwards.
void pExportXmlBlob(db::Session &session, const QString &schema, int configId, const QString &fileName,
                    const QString &terminal);

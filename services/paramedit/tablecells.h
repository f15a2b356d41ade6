#pragma once

// The cells of one table parameter of a template or of a configuration, as the table
// editor shows them: a fixed grid of rows and columns in which every cell is a parameter
// of its own. Nothing is written until Save(), which writes every changed cell inside
// the caller's open transaction.

#include "editcells.h"

class TTableCells : public TEditCells
{
public:
    TTableCells(const QString &Schema, db::Session *Session);

    // Set before Open().
    qint64 ParamId = 0;
    qint64 VersionId = 0; // 0: the version of the template or configuration
    qint64 TemplateId = 0;
    qint64 ConfigId = -1;
    bool ConfigMode = false;

    // Reads the head, the captions, the row count and the cells.
    void Open();
    qint64 Typification() const { return m_typif; }

    // Writes every changed cell; sets Saved when one was written.
    void Save();

private:
    qint64 owner() const { return ConfigMode ? ConfigId : TemplateId; }
    void readHead();
    void readCells();

    qint64 m_typif = -1;
};

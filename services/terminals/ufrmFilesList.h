#pragma once

// Export of the reference data to an SQL script and its import into a schema that
// holds none. The terminals list creates it in one mode and runs OkExecute at once,
// without showing it.

#include "uKivDlgBaseForm.h"

#include <QtCore/QList>

namespace kivdb {
struct ReferenceRow;
}

class TfrmFilesList : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeExport = 0, ModeImport = 1 };

    TfrmFilesList(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode);

    void OkExecute();

private:
    void Export();
    void Import();
    bool ReferenceDataExists();
    QList<kivdb::ReferenceRow> ReadScript(const QString &FileName);
    void InsertRows(const QList<kivdb::ReferenceRow> &Rows);
    void Inform(const QString &Text);

    int m_mode;
};

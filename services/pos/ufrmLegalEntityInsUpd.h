#pragma once

// The legal-entity editor: adds, changes or shows one legal entity with its taxpayer
// number (INN), address, phones and contact persons. In edit and view mode the values
// come from the list's current record. The address is required; a typed INN must pass
// the database's check unless the operator may skip it.

#include "uPosEditorBase.h"

class QPlainTextEdit;
class TZavEdit;
namespace db {
class DataSet;
}

class TfrmLegalEntityInsUpd : public TPosEditorBase
{
    Q_OBJECT
public:
    TfrmLegalEntityInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode, db::DataSet *Record,
                          bool NoInnCheck);
    ~TfrmLegalEntityInsUpd() override;

    // The legal entity edited; after an addition, the new one.
    int LegalEntityId() const { return m_id; }

    QLineEdit *edName = nullptr;
    TZavEdit *edInn = nullptr;
    QPlainTextEdit *mmDesc = nullptr;

protected:
    void InitForm() override;
    QList<QComboBox *> DropDowns() const override { return {}; }
    bool Save() override;
    void SaveUndone() override
    {
        if (EditMode() == ModeAdd)
            m_id = 0;
    }

private:
    void ReadRecord();
    bool InnAccepted();

    db::DataSet *m_record;
    bool m_noInnCheck;
    int m_id = 0;
};

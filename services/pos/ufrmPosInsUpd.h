#pragma once

// The point-of-sale editor: adds, changes or shows one point of sale with its legal
// entity, business kind, address, phones and contact persons. In edit and view mode the
// values come from the list's current record. Nothing is committed here: the service
// commits when its window closes.

#include "uPosEditorBase.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
namespace db {
class DataSet;
}

class TfrmPosInsUpd : public TPosEditorBase
{
    Q_OBJECT
public:
    // Record: the list's data set, read in edit and view mode. NoInnCheck: handed to the
    // legal-entity list. ShowActive: the active box is shown.
    TfrmPosInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode, db::DataSet *Record,
                  bool NoInnCheck, bool ShowActive);
    ~TfrmPosInsUpd() override;

    // The point edited; after an addition, the new point.
    int PosId() const { return m_posId; }

    QLabel *lblTradeMarkName = nullptr;
    QLineEdit *edTradeMarkName = nullptr;
    QComboBox *cbLegalEntity = nullptr;
    QToolButton *btnLegalEntity = nullptr;
    QComboBox *cbSClass = nullptr;
    QToolButton *btnSClass = nullptr;
    QPlainTextEdit *mmPosDesc = nullptr;
    QCheckBox *chbActive = nullptr;
    QLabel *lblDateCreate = nullptr;
    QLineEdit *edDateCreate = nullptr;

    int LegalEntityId() const;
    int SClassId() const;
    void btnLegalEntityClick();
    void btnSClassClick();

protected:
    void InitForm() override;
    void FormShow() override;
    QList<QComboBox *> DropDowns() const override;
    bool Save() override;
    void SaveUndone() override
    {
        if (EditMode() == ModeAdd)
            m_posId = 0;
    }
    bool CommitsSave() const override { return true; }

private:
    void FillLegalEntities();
    void FillSClasses();
    void ReadRecord();
    QVariantMap FieldValues() const;
    int activeValue() const;

    db::DataSet *m_record;
    bool m_noInnCheck;
    bool m_showActive;
    int m_storedActive = 1;
    int m_posId = 0;
};

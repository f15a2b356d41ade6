#pragma once

// The terminal editor: creates, changes or shows one terminal. In edit and view mode
// the values come from the list's current record. A number that another terminal has
// is refused before anything is written.

#include "uKivDlgBaseForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TNumberEdit;
namespace db {
class DataSet;
}

class TfmTerminalInsUpd : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 0, ModeEdit = 1, ModeView = 2 };

    // Record: the list's data set, read in edit and view mode. ShowActive: the active box
    // is shown (the right to work with inactive terminals).
    TfmTerminalInsUpd(QWidget *AOwner, const QString &Schema, db::Session *Session, int Mode,
                      db::DataSet *Record, bool ShowActive);
    ~TfmTerminalInsUpd() override;

    int DlgEditMode() const { return m_mode; }
    // The number the dialog was opened with; after a save, the saved number.
    int TerminalId() const { return m_terminalId; }

    TNumberEdit *edTermId = nullptr;
    QComboBox *cbModel = nullptr;
    QComboBox *cbPos = nullptr;
    QToolButton *btnModel = nullptr;
    QToolButton *btnPos = nullptr;
    QLineEdit *edSerial = nullptr;
    QLineEdit *edSerialPinPad = nullptr;
    QPlainTextEdit *mmDesc = nullptr;
    QCheckBox *chbActive = nullptr;

    // OK: checks the number and saves; the dialog closes only when saved. With a
    // drop-down list open, it only closes the list, taking the choice.
    void OkBtnClick();
    // Cancel: with a drop-down list open, closes the list and keeps the old choice.
    void CancelBtnClick();
    // The number typed into the number field.
    int EnteredId();
    void btnModelClick();
    void btnPosClick();

    int ModelId() const;
    int PosId() const;
    void SetModelId(int Id);
    void SetPosId(int Id);

protected:
    void InitForm() override;
    void FormShow() override;

private:
    void FillLists();
    void ReadRecord();
    void SetViewOnly();
    void SetNumberValue(int Id);
    QComboBox *OpenList() const;
    bool NumberTaken(int Id);
    bool Save();
    QVariantMap FieldValues() const;

    int m_mode;
    db::DataSet *m_record;
    bool m_showActive;
    int m_terminalId = 0;
};

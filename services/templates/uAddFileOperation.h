#pragma once

// The dialog that asks for one file operation of a template: the local file to load and
// the terminal storage it goes into. OK with an empty file name stays open.

#include "uKivDlgBaseForm.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

class TfAddFileOperation : public TKivDlgBaseForm
{
    Q_OBJECT
public:
    TfAddFileOperation(QWidget *AOwner, const QString &Schema, db::Session *Session);
    ~TfAddFileOperation() override;

    // The trimmed file name once OK was accepted.
    QString FileName() const;
    // The storage as its item reads: "sram", "flash" or "appcode".
    QString Storage() const;

    // Puts the file chosen in an open-file dialog into the file name field.
    void acAddTFileOperExecute();
    void OkBtnClick();

    QLineEdit *edtFileName = nullptr;
    QComboBox *cbStorage = nullptr;
    QToolButton *btnBrowse = nullptr;
    QAction *acAddTFileOper = nullptr;

protected:
    void FormShow() override;
};

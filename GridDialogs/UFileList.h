#pragma once

// A list of lines: shown read-only (the saved report files) or edited.

#include <QtWidgets/QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFFileList : public QDialog
{
    Q_OBJECT
public:
    explicit TFFileList(QWidget *AParent = nullptr);
    void SetLines(const QStringList &ALines);
    QStringList Lines() const;
    void SetEditMode(bool AOn);
    void HideHeader();
    QPlainTextEdit *Memo() const { return mmList; }
    bool AcceptEnabled() const;
    bool HeaderVisible() const;

private:
    QLabel *lbHeader = nullptr;
    QPlainTextEdit *mmList = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnCancel = nullptr;
};

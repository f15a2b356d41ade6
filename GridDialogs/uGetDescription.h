#pragma once

// A multi-line text (a reason or a description), optionally refusing an empty text.

#include <QtWidgets/QDialog>

class QGroupBox;
class QPlainTextEdit;

class TGetDescriptionFrm : public QDialog
{
    Q_OBJECT
public:
    TGetDescriptionFrm(const QString &ACaption, const QString &AGroupCaption, int AMaxLen, bool ANotEmpty,
                       QWidget *AParent = nullptr);
    void SetText(const QString &AText);
    // The memo's lines, each followed by CR LF.
    QString Text() const;
    QString GroupCaption() const;
    // OK: refused with a message when the text must not be empty and is.
    void Confirm();

private:
    QGroupBox *gbText = nullptr;
    QPlainTextEdit *mmText = nullptr;
    int m_maxLen;
    bool m_notEmpty;
};

bool RunDescription(QString &AText, const QString &ACaption, int AMaxLen, const QString &AGroupCaption, bool ANotEmpty);

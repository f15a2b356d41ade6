#pragma once

// A one-line name with the caller's caption, prompt and button texts. The edit offers
// no context menu, so nothing is pasted through it.

#include <QtWidgets/QDialog>

class QLineEdit;

class TfmAddNewSheme : public QDialog
{
    Q_OBJECT
public:
    TfmAddNewSheme(const QString &ACaption, const QString &APrompt, const QString &AOkCaption,
                   const QString &ACancelCaption, const QString &AValue, QWidget *AParent = nullptr);
    QLineEdit *Edit() const { return edName; }
    // The trimmed name; an empty one is refused with a message and the dialog stays.
    void Confirm();
    QString Value() const;

private:
    QLineEdit *edName = nullptr;
};

bool RunInputQuery(const QString &ACaption, const QString &APrompt, const QString &AOkCaption,
                   const QString &ACancelCaption, QString &AValue);

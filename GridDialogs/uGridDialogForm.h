#pragma once

// The base of the dialogs whose texts come from the library's language files (filter,
// find, sort, report). It is the framework's form base, so a dialog gets the framework's
// event error handling and refuses to open before the translation module exists; the
// texts themselves are the ones chosen for the call (a language file, or the Russian
// texts in the user's language), set by key. A dialog sets every text of its controls
// itself, so the framework's form translation leaves them alone.

#include "uComBaseForm.h"
#include "uGridDialogsTexts.h"

class TGridDialogForm : public TComBaseForm
{
    Q_OBJECT
public:
    explicit TGridDialogForm(const gd::DialogTexts &ATexts, QWidget *AOwner = nullptr);

    const gd::DialogTexts &Texts() const { return m_texts; }
    QString Text(const QString &AKey) const { return m_texts[AKey]; }

protected:
    // The key's text as the control's caption: a label's or button's text, a group's
    // title, a menu's title, an action's text.
    void Say(QObject *AControl, const QString &AKey);
    void Hint(QWidget *AControl, const QString &AKey);
    void AfterCreationSteps() override;

private:
    gd::DialogTexts m_texts;
};

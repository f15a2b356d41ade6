#include "uGridDialogForm.h"

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

TGridDialogForm::TGridDialogForm(const gd::DialogTexts &ATexts, QWidget *AOwner)
    : TComBaseForm(AOwner), m_texts(ATexts)
{
}

void TGridDialogForm::Say(QObject *AControl, const QString &AKey)
{
    const QString text = m_texts[AKey];
    if (auto *label = qobject_cast<QLabel *>(AControl))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(AControl))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(AControl))
        group->setTitle(text);
    else if (auto *menu = qobject_cast<QMenu *>(AControl))
        menu->setTitle(text);
    else if (auto *action = qobject_cast<QAction *>(AControl))
        action->setText(text);
    else
        AControl->setProperty("text", text);
}

void TGridDialogForm::Hint(QWidget *AControl, const QString &AKey)
{
    AControl->setToolTip(m_texts[AKey]);
}

void TGridDialogForm::AfterCreationSteps()
{
    TComBaseForm::AfterCreationSteps();
    // Every caption, hint and item of these dialogs is set from the chosen texts or from
    // the caller's data: a second translation would turn a language file's text, or a
    // field's display name, into something the operator did not ask for.
    KeepFormCaption();
    for (QObject *child : findChildren<QObject *>())
        ExcludeFromTranslation(child);
}

/*
 * Edits one reference row and writes it through a stored routine. OkBtnClick checks the name, lets
 * Save choose between insert and update, and stores the resulting key before accepting, so the
 * caller can read Id once the dialog has closed.
 */
#include "uRefItemEditor.h"

#include "uKivDataModule.h"
#include "uPosControls.h"

#include "storedproc.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TRefItemEditor::TRefItemEditor(QWidget *AOwner, const QString &Schema, db::Session *Session, bool Add, int Id,
                               int NameLength, int DescriptionLength, Routines Save)
    : TKivDlgBaseForm(AOwner, 0, false, Schema, Session), m_add(Add), m_id(Id), m_routines(Save)
{
    KeepFormCaption();
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    edName = new QLineEdit(fields);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(NameLength);
    form->addRow(PosText(u"Название"), edName);
    // Without a description mmDescription stays null; SetValues and Save test it, and Save then
    // leaves P_DESCRIPTION out of the call.
    if (DescriptionLength > 0) {
        mmDescription = new QPlainTextEdit(fields);
        mmDescription->setObjectName(QStringLiteral("mmDescription"));
        LimitPlainTextLength(mmDescription, DescriptionLength);
        form->addRow(PosText(u"Описание"), mmDescription);
    }
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, fields, 1);
    // Connections from the button to this form are dropped first; otherwise a click would run them
    // as well as OkBtnClick.
    disconnect(OkBtn, nullptr, this, nullptr);
    connect(OkBtn, &QPushButton::clicked, this, [this] { guarded([this] { OkBtnClick(); }); });
}

TRefItemEditor::~TRefItemEditor() = default;

void TRefItemEditor::SetValues(const QString &Name, const QString &Description)
{
    edName->setText(Name);
    if (mmDescription)
        mmDescription->setPlainText(Description);
}

void TRefItemEditor::OkBtnClick()
{
    if (edName->text().isEmpty()) {
        ShowNotAllowed(this, EmptyNameText(), QStringLiteral("Ошибка"));
        return;
    }
    // When the routine throws, m_id keeps its old value and accept is not reached.
    m_id = Save();
    accept();
}

int TRefItemEditor::Save()
{
    QVariantMap args{{QStringLiteral("P_NAME"), edName->text()}};
    if (mmDescription)
        args.insert(QStringLiteral("P_DESCRIPTION"), mmDescription->toPlainText());
    const QString schema = FormShema() + QLatin1Char('.');
    if (m_add)
        return db::StoredProc::call(*FormSession(), schema + QLatin1String(m_routines.insert), args).toInt();
    // P_ID is added only after the insert branch has returned, so the insert routine gets no key
    // argument.
    args.insert(QStringLiteral("P_ID"), m_id);
    db::StoredProc::call(*FormSession(), schema + QLatin1String(m_routines.update), args);
    return m_id;
}

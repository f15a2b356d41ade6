#include "uGridDialogsCommon.h"

#include "apptranslations.h"
#include "dataset.h"
#include "field.h"
#include "uComFunctions.h"
#include "uGridDialogsTexts.h"
#include "uPlusDBGridCustom.h"
#include "uTranslationModule.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace gd {

QPushButton *AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, const QString &okCaption,
                            const QString &cancelCaption, bool alignRight)
{
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(okCaption, dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(cancelCaption, dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    if (alignRight)
        buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}

bool ExistsFieldAction(FieldAction action, quint16 tag)
{
    switch (action) {
    case FieldAction::SqlFiltered:
        return (tag & 249) == 249;
    case FieldAction::Sorted:
        return (tag & 250) == 250;
    case FieldAction::Searched:
        return tag > 251;
    case FieldAction::None:
        break;
    }
    return false;
}

void BindSession(const QString &schema, db::Session *session)
{
    CreateComLanguages(schema, session);
}

QString Ru(const QString &text)
{
    // Windows opened before any session-bound export (the host's name dialog, a picker
    // over rows without a session) speak the operator's language of the process, as the
    // caller's own texts do; before any login that is the source text.
    if (TranslationModuleExists())
        return TranslatedOrSame(text);
    return win::AppTranslations::systemText("GridDialogs", text);
}

QString DataSetName(const db::DataSet *dataSet)
{
    const QString name = dataSet->name();
    return name.isEmpty() ? QStringLiteral("DataSet") : name;
}

QList<db::Field *> OfferedFields(const db::DataSet *dataSet, const std::function<bool(const db::Field *)> &offered)
{
    QList<db::Field *> fields;
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        db::Field *field = dataSet->field(i);
        if (offered(field))
            fields << field;
    }
    return fields;
}

bool CheckDataSet(const db::DataSet *dataSet, const DialogTexts &texts, const QString &captionKey, bool mustBeOpen)
{
    const QString caption = texts[captionKey];
    if (!dataSet) {
        Warn(texts[QStringLiteral("rstrMsgNDS")], caption);
        return false;
    }
    if (mustBeOpen && !dataSet->isActive()) {
        Warn(texts[QStringLiteral("rstrMsgDSNO")] + QStringLiteral(" (") + DataSetName(dataSet)
                 + QStringLiteral(".Active = False)!"),
             caption);
        return false;
    }
    return true;
}

bool IsPlainDataField(const db::Field *field)
{
    return field->kind() == db::FieldKind::Data && field->fieldName().compare(MarkFieldName, Qt::CaseInsensitive) != 0;
}

bool VisibleOrNational(const db::Field *field)
{
    if (field->isVisible())
        return true;
    const QString label = field->displayLabel();
    return std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() >= 128; });
}

QString DisplayText(const db::Field *field)
{
    if (field->isNull())
        return {};
    switch (field->dataType()) {
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime:
        return TPlusDBGridCustom::dateTimeText(field, field->asDateTime());
    default:
        return field->asString();
    }
}

void Warn(const QString &text, const QString &caption)
{
    ShowText(text, caption, mtWarning);
}

void Inform(const QString &text, const QString &caption)
{
    if (caption.isEmpty())
        ShowText(text, mtInformation);
    else
        ShowText(text, caption, mtInformation);
}

void Fail(const QString &text, const QString &caption)
{
    if (caption.isEmpty())
        ShowText(text, mtError);
    else
        ShowText(text, caption, mtError);
}

} // namespace gd

#pragma once

// What every dialog of the forms library shares: the binding of the library's
// translation module to the caller's session, the Russian texts through it, the
// checks on a caller's data set and the rules by which a dialog offers a field.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace db {
class DataSet;
class Field;
class Query;
class Session;
}

namespace gd {

class DialogTexts;

// Adds the dialogs' OK and Cancel row ("btnOk", "btnCancel") to layout, pushed to the
// right when alignRight; Cancel rejects the dialog. The caller connects OK.
QPushButton *AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, const QString &okCaption,
                            const QString &cancelCaption, bool alignRight = true);

// The field tags of the dialogs: filter 249, sort 250, find 252.
enum class FieldAction { None, SqlFiltered, Sorted, Searched };

// True when the tag allows the action (filter: all bits of 249; sort: all bits of 250;
// find: a tag above 251).
bool ExistsFieldAction(FieldAction action, quint16 tag);

// The translation module of this library, created on the first call with the schema
// and session given; later calls keep the first.
void BindSession(const QString &schema, db::Session *session);

// A Russian text in the user's language: through the library's translation module once a
// session-bound export has created it, before that in the language the process's
// operator works in (the caller's language data module); the text itself before a login.
QString Ru(const QString &text);

// The name the data set's messages use: its name, or "DataSet" when it has none.
QString DataSetName(const db::DataSet *dataSet);

// The fields of the data set that a dialog offers, in field order.
QList<db::Field *> OfferedFields(const db::DataSet *dataSet, const std::function<bool(const db::Field *)> &offered);

// The check a dialog makes on the caller's data set before its form opens: a missing data
// set (rstrMsgNDS) and, when asked, a closed one (rstrMsgDSNO) are reported as a warning
// under the text of captionKey. True when the dialog may go on.
bool CheckDataSet(const db::DataSet *dataSet, const DialogTexts &texts, const QString &captionKey,
                  bool mustBeOpen = true);

// A data field (not client-only) other than the mark field "RCHECK".
bool IsPlainDataField(const db::Field *field);

// Invisible fields are offered in the all-fields mode only when their display name
// holds a character of code 128 or above.
bool VisibleOrNational(const db::Field *field);

// The text of a field's value as the dialogs show it: dates and times as the lists show
// them, other values in their canonical text, "" for NULL.
QString DisplayText(const db::Field *field);

// The check mark field of the system's lists.
inline const QString MarkFieldName = QStringLiteral("RCHECK");

// Shows a warning box with the caption.
void Warn(const QString &text, const QString &caption);
void Inform(const QString &text, const QString &caption = {});
void Fail(const QString &text, const QString &caption = {});

} // namespace gd

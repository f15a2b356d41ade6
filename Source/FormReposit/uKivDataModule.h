#pragma once

// Helpers the service modules share outside their own forms: one value read by SQL,
// and the small dialog and control-style routines of the edit forms.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QAbstractButton;
class QWidget;

namespace db {
class Session;
}

// Runs SQL on Session with Params bound by position (integers, Booleans, characters,
// floating-point numbers and texts; other values leave their parameter unbound) and
// Macros set by position, and returns the first field of the first row. Without a row,
// or when that value is null, the default of the variant type code ResultType: 0 for
// numbers, "" for texts (8, 72, 256), false for Boolean (11), 0 otherwise. Database
// errors reach the caller.
QVariant GetValueBySQL(db::Session *session, const QString &sql, const QVariantList &params,
                       const QStringList &macros, int resultType);

// The close glyph of the resource module (when loaded) and the translated "Закрыть".
void SetCloseButton(QAbstractButton *button);
// Entry controls look and act read-only in the read-only colour; others are left alone.
void SetReadOnlyStyle(QWidget *control);
// A box with an OK button over Parent with the translated text and caption.
void ShowNotAllowed(QWidget *parent, const QString &text, const QString &caption);
// A box over Parent with the translated text and caption and the caller's button and
// icon flags (win::MessageBoxFlag); returns the button pressed (win::DialogAnswer number).
int AskDeleteRecord(QWidget *parent, const QString &text, const QString &caption, quint32 flags);

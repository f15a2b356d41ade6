#pragma once

// Small helpers the forms of the points-of-sale service share.

#include <QtCore/QString>

class QPlainTextEdit;
namespace db {
class Session;
}

// A text of the service in the operator's language (Russian at the source).
QString PosText(const char16_t *Text);

// Keeps a memo within its column's size: text typed beyond it would be lost on saving.
void LimitPlainTextLength(QPlainTextEdit *Memo, int MaxLength);

// The text of the address Id as the database gives it; empty for 0.
QString LocationText(db::Session *Session, const QString &Schema, int Id);

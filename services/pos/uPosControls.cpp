/*
 * Translates the service's literals, cuts memo text to a maximum length, and fetches an address's
 * text from the database.
 */
#include "uPosControls.h"

#include "uTranslationModule.h"

#include "storedproc.h"

#include <QtWidgets/QPlainTextEdit>

QString PosText(const char16_t *Text)
{
    return TranslatedOrSame(QString::fromUtf16(Text));
}

void LimitPlainTextLength(QPlainTextEdit *Memo, int MaxLength)
{
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [Memo, MaxLength] {
        const QString text = Memo->toPlainText();
        if (text.size() > MaxLength) {
            // setPlainText emits textChanged again, but the text is then within MaxLength, so the
            // nested call changes nothing. It also resets the cursor, hence the move to the end.
            Memo->setPlainText(text.left(MaxLength));
            Memo->moveCursor(QTextCursor::End);
        }
    });
}

QString LocationText(db::Session *Session, const QString &Schema, int Id)
{
    if (Id == 0)
        return {};
    return db::StoredProc::call(*Session, Schema + QStringLiteral(".ZAVERPLOCAT.LOCATION2STRING"),
                                QVariantMap{{QStringLiteral("P_LOCATIONID"), Id}})
        .toString();
}

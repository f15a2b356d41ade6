#include "uPasswordForm.h"

QString EncodePassword(const QString &P)
{
    const QString upper = P.toUpper();
    if (upper == QStringLiteral("*") || upper == QStringLiteral("PB_KERN"))
        return P;
    if (P.startsWith(PasswordMarker))
        return P;
    const qsizetype first = P.indexOf(PasswordMarker);
    // The first marker is the last character; for an empty P, -1 + 1 is its size too.
    if (first + 1 == P.size())
        return P;
    return PasswordMarker + P + PasswordMarker;
}

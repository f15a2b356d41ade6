#pragma once

// The SMTP password kept in Settings.ini: encrypted (AES-256-GCM) with a key of this
// installation, which lives in a file beside the settings that only its owner may read.
// The mail client needs the password itself, so it is stored reversibly, never in clear.

#include <QtCore/QString>

namespace smtpsecret {

// "aes256gcm$" followed by base64 of nonce, cipher text and tag; creates the key file on
// first use. Empty, with *error set, when the key cannot be had.
QString seal(const QString &plain, const QString &keyFile, QString *error);
// The password of a sealed text; empty, with *error set, for a text that is not sealed,
// a key file that is missing or readable by others, or a key that does not fit.
QString unseal(const QString &sealed, const QString &keyFile, QString *error);

} // namespace smtpsecret

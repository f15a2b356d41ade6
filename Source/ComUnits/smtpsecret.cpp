#include "smtpsecret_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace smtpsecret {

namespace {

const QByteArray Prefix("aes256gcm$");
const QByteArray Context("Settings.ini E-MAIL Wrd"); // bound to the text as associated data
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool readKey(const QByteArray &path, QByteArray *key, QString *error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = QStringLiteral("cannot read the key file: %1").arg(systemError());
        return false;
    }
    struct stat st = {};
    key->resize(KeySize);
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::read(fd, key->data(), KeySize) == KeySize;
    ::close(fd);
    if (!ok) {
        *error = QStringLiteral("the key file is not a key");
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = QStringLiteral("the key file may be read by others than its owner");
        return false;
    }
    return true;
}

// A new key is written to a file of its own and linked under the key file's name, so
// two programs starting at once end with one key between them.
bool createKey(const QByteArray &path, QString *error)
{
    QByteArray key(KeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), KeySize) != 1) {
        *error = QStringLiteral("no random key");
        return false;
    }
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // created with mode 0600
    if (fd < 0) {
        *error = QStringLiteral("cannot create the key file: %1").arg(systemError());
        return false;
    }
    const bool written = ::write(fd, key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && (::link(temp.constData(), path.constData()) == 0 || errno == EEXIST);
    if (!linked)
        *error = QStringLiteral("cannot create the key file: %1").arg(systemError());
    ::unlink(temp.constData());
    return linked;
}

bool keyOf(const QString &keyFile, bool create, QByteArray *key, QString *error)
{
    const QByteArray path = QFile::encodeName(keyFile);
    if (create && ::access(path.constData(), F_OK) != 0 && !createKey(path, error))
        return false;
    return readKey(path, key, error);
}

const unsigned char *bytes(const QByteArray &data) { return reinterpret_cast<const unsigned char *>(data.constData()); }
unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }

} // namespace

QString seal(const QString &plain, const QString &keyFile, QString *error)
{
    QByteArray key;
    if (!keyOf(keyFile, true, &key, error))
        return {};
    const QByteArray text = plain.toUtf8();
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    QByteArray sealed(text.size(), Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int final = 0;
    const bool ok = ctx && RAND_bytes(bytes(nonce), NonceSize) == 1
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(Context), int(Context.size())) == 1
        && EVP_EncryptUpdate(ctx.get(), bytes(sealed), &length, bytes(text), int(text.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), bytes(sealed) + length, &final) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    if (!ok) {
        *error = QStringLiteral("cannot encrypt");
        return {};
    }
    return QString::fromLatin1(Prefix + (nonce + sealed + tag).toBase64());
}

QString unseal(const QString &sealedText, const QString &keyFile, QString *error)
{
    const QByteArray stored = sealedText.toLatin1();
    if (!stored.startsWith(Prefix)) {
        *error = QStringLiteral("not an encrypted password");
        return {};
    }
    const QByteArray data = QByteArray::fromBase64(stored.mid(Prefix.size()));
    if (data.size() < NonceSize + TagSize) {
        *error = QStringLiteral("not an encrypted password");
        return {};
    }
    QByteArray key;
    if (!keyOf(keyFile, false, &key, error))
        return {};
    const QByteArray nonce = data.left(NonceSize);
    QByteArray tag = data.right(TagSize);
    const QByteArray sealed = data.mid(NonceSize, data.size() - NonceSize - TagSize);
    QByteArray text(sealed.size(), Qt::Uninitialized);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    int final = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(Context), int(Context.size())) == 1
        && EVP_DecryptUpdate(ctx.get(), bytes(text), &length, bytes(sealed), int(sealed.size())) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), bytes(text) + length, &final) == 1;
    if (!ok) {
        *error = QStringLiteral("the password does not fit this installation's key");
        return {};
    }
    return QString::fromUtf8(text);
}

} // namespace smtpsecret

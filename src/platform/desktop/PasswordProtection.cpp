/*
 * Encrypts a password into a string that can be stored as text, and turns such a string back into
 * the password. protect() packs a fresh nonce, the cipher text and the tag together, and reveal()
 * cuts them apart at the same fixed lengths. Both take their key from key(), but only protect()
 * lets it create one. Failures surface as Error with a text for the user.
 */
#include "PasswordProtection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>

namespace {

// isProtected() goes by this prefix alone. If it changed, values stored before would count as
// clear text and be returned as they are.
const QString kPrefix = QStringLiteral("enc:v1:");
// Goes into the tag as additional authenticated data and is not stored with the value. Both
// directions must use the same bytes, or decryption of existing values fails.
const QByteArray kContext = "KranzlwettEx mail password v1";
constexpr int kKeyBytes = 32;
// Twelve bytes is OpenSSL's default nonce length for GCM, which is why no call sets it. The
// lengths also fix the stored layout: a 5-byte password gives 12 + 5 + 16 = 33 bytes, or 44 base64
// characters.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Handed out by reference so that setUserKeyFolder() can assign to the same string forUser()
// reads.
QString& userFolderOverride() {
    static QString folder;
    return folder;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

PasswordProtection::Error unreadable() {
    return PasswordProtection::Error(
        QStringLiteral("Das gespeicherte Passwort kann nicht entschlüsselt werden. Bitte geben Sie es in den "
                       "Maileinstellungen neu ein."));
}

}  // namespace

PasswordProtection::PasswordProtection(const QString& keyFolder) : m_folder(keyFolder) {}

PasswordProtection PasswordProtection::forUser() {
    const QString folder = userFolderOverride();
    if (!folder.isEmpty())
        return PasswordProtection(folder);
    // KranzlwettEx's folder also when Vorlagenwerk asks: both read the passwords KranzlwettEx stored.
    QDir config(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // The organisation becomes the parent folder. Without one the slash must go too: filePath()
    // would take a name starting with "/" as an absolute path.
    const QString organisation = QCoreApplication::organizationName();
    return PasswordProtection(config.filePath((organisation.isEmpty() ? QString() : organisation + '/') +
                                              QStringLiteral("KranzlwettEx")));
}

void PasswordProtection::setUserKeyFolder(const QString& folder) {
    userFolderOverride() = folder;
}

bool PasswordProtection::isProtected(const QString& stored) {
    return stored.startsWith(kPrefix);
}

QString PasswordProtection::keyFile() const {
    return QDir(m_folder).filePath(QStringLiteral("mail.key"));
}

QByteArray PasswordProtection::key(bool create) const {
    QFile file(keyFile());
    if (file.open(QIODevice::ReadOnly)) {
        // Asks for one byte more than a key has, so that a file that is too long is noticed as
        // well as one that is too short.
        const QByteArray bytes = file.read(kKeyBytes + 1);
        if (bytes.size() != kKeyBytes)
            throw Error(QStringLiteral("Die Schlüsseldatei „%1“ ist beschädigt.")
                            .arg(QDir::toNativeSeparators(keyFile())));
        return bytes;
    }
    // When decrypting, a new key would be of no use, since it cannot open a value made with
    // another one.
    if (!create)
        throw unreadable();
    QByteArray bytes(kKeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kKeyBytes) != 1)
        throw Error(QStringLiteral("Es kann kein Schlüssel für das Passwort erzeugt werden."));
    const auto failed = [this] {
        return Error(QStringLiteral("Die Schlüsseldatei „%1“ kann nicht angelegt werden.")
                         .arg(QDir::toNativeSeparators(keyFile())));
    };
    if (!QDir().mkpath(m_folder))
        throw failed();
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile out(keyFile());
    if (!out.open(QIODevice::WriteOnly))
        throw failed();
    // Private before the key is in it.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A failed write is remembered by QSaveFile and makes commit() return false, so the result is
    // checked only there.
    out.write(bytes);
    if (!out.commit())
        throw failed();
    return bytes;
}

QString PasswordProtection::protect(const QString& password) const {
    if (password.isEmpty())
        return QString();
    const QByteArray secret = key(true);
    const QByteArray plain = password.toUtf8();
    // GCM must not see the same nonce twice under one key, so each call draws a new one. The same
    // password therefore gives a different string each time.
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    // GCM does not pad: the cipher text is as long as the UTF-8 password.
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(kTagBytes, Qt::Uninitialized);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    const auto u = [](QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); };
    const auto cu = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    // The order is fixed: key and nonce, then the context, then the password, and the tag only
    // after the final step. A null output buffer tells OpenSSL that the input is authenticated but
    // not encrypted. The chain stops at the first failing call.
    const bool ok = ctx && RAND_bytes(u(nonce), kNonceBytes) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cu(secret), cu(nonce)) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), nullptr, &length, cu(kContext), int(kContext.size())) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), u(cipher), &length, cu(plain), int(plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), u(cipher) + length, &length) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, u(tag)) == 1;
    if (!ok)
        throw Error(QStringLiteral("Das Passwort kann nicht verschlüsselt werden."));
    return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString PasswordProtection::reveal(const QString& stored) const {
    if (!isProtected(stored))
        return stored;
    const QByteArray packed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // At least 12 + 16 = 28 bytes are needed for the cuts below; a shorter value has no complete
    // nonce and tag.
    if (packed.size() < kNonceBytes + kTagBytes)
        throw unreadable();
    const QByteArray secret = key(false);
    const QByteArray nonce = packed.left(kNonceBytes);
    QByteArray tag = packed.right(kTagBytes);
    const QByteArray cipher = packed.mid(kNonceBytes, packed.size() - kNonceBytes - kTagBytes);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int length = 0;
    const auto cu = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    // The expected tag must be set before the final call, which compares it. A wrong key, a
    // changed value or another context fails there, and the decrypted bytes are used only after
    // that check has passed.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cu(secret), cu(nonce)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, cu(kContext), int(kContext.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length, cu(cipher),
                          int(cipher.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
    if (!ok)
        throw unreadable();
    return QString::fromUtf8(plain);
}

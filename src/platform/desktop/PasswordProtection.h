#pragma once

#include <QString>
#include <stdexcept>

// Keeps a stored password unreadable for anyone but the user: AES-256-GCM with a random key in a
// file only the user may read (mode 0600) in the user's config folder. A protected value reads
// "enc:v1:" followed by base64 of nonce, cipher text and tag.
class PasswordProtection {
  public:
    class Error : public std::runtime_error {
      public:
        explicit Error(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
        const QString& text() const { return m_text; }

      private:
        QString m_text;
    };

    // The key file lives in `keyFolder`; created on the first protect().
    explicit PasswordProtection(const QString& keyFolder);
    // The current user's protection: the config folder, or the folder a test set.
    static PasswordProtection forUser();
    static void setUserKeyFolder(const QString& folder);

    static bool isProtected(const QString& stored);
    // An empty password stays empty. Throws Error when the key cannot be made or read.
    QString protect(const QString& password) const;
    // The password of a protected value; any other value is a password stored in the clear and is
    // returned unchanged. Throws Error when the value cannot be decrypted with the user's key.
    QString reveal(const QString& stored) const;

    QString keyFile() const;

  private:
    QByteArray key(bool create) const;

    QString m_folder;
};

#pragma once

#include <QString>
#include <stdexcept>

// A mail that cannot even be prepared for sending (settings that do not fit together, a password
// that cannot be read), carrying the German text the user sees.
class MailError : public std::runtime_error {
  public:
    explicit MailError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

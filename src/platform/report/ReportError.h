#pragma once

#include <QString>
#include <stdexcept>

// A failure of the report engine, carrying the German text the user sees.
class ReportError : public std::runtime_error {
  public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

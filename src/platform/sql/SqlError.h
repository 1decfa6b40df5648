#pragma once

#include <QString>
#include <stdexcept>

// An error of the database engine or of the data layer, carrying the text the user sees.
class SqlError : public std::runtime_error {
  public:
    explicit SqlError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

  private:
    QString m_text;
};

// An error in one statement of a script: the line where that statement begins (from 1).
class ScriptError : public SqlError {
  public:
    ScriptError(const QString& text, int line) : SqlError(text), m_line(line) {}
    int line() const { return m_line; }

  private:
    int m_line;
};

// No connection to the database server could be made.
class ServerUnreachable : public SqlError {
  public:
    using SqlError::SqlError;
};

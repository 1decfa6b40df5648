#pragma once

#include "Engine.h"

#include <QHash>

struct pg_conn;

// The database server: one connection through libpq. A connection that cannot be made within
// five seconds is given up with a German message naming server and database.
class PgEngine : public Engine {
  public:
    explicit PgEngine(const QString& connectionString);
    ~PgEngine() override;
    PgEngine(const PgEngine&) = delete;
    PgEngine& operator=(const PgEngine&) = delete;

    Kind kind() const override { return Kind::Server; }
    std::unique_ptr<EngineStatement> prepare(const QString& sql) override;
    QString beginStatement() const override { return QStringLiteral("begin"); }
    bool inTransaction() const override;
    qint64 lastInsertId() override;
    qint64 changes() const override { return m_changes; }
    // Names the server folds to lower case; quoted in that form they stay what they were.
    QString quoteName(const QString& name) const override { return '"' + name.toLower() + '"'; }
    QString rowKey() const override { return QStringLiteral("id"); }
    QString nullSafeEqual() const override { return QStringLiteral("is not distinct from"); }
    QString unitLock(bool shared) const override {
        return shared ? QStringLiteral("select pg_advisory_xact_lock_shared(?1, ?2)")
                      : QStringLiteral("select pg_advisory_xact_lock(?1, ?2)");
    }
    QStringList tables() override;
    QList<Column> columns(const QString& table) override;
    QList<IndexColumn> indexColumns(const QString& table, const QString& index) override;
    qint64 changeCounter() override;
    void listen(const QString& channel) override;
    void notify(const QString& channel, const QString& payload) override;
    int notificationSocket() const override;
    QList<Notification> takeNotifications() override;
    bool isConnected() const override;
    bool reconnect() override;

    void learnSpellings(const QString& text) override;
    // A column name the server gave (folded to lower case unless quoted) as the statement `sql`
    // spells it, else as a learnt name spells it.
    QString spelled(const QString& name, const QString& sql) const;

    // "Server „host“, Datenbank „name“", for messages.
    QString description() const;
    // Statements record what they changed; the connection says it for the last one.
    void setChanges(qint64 changes) { m_changes = changes; }
    pg_conn* connection() const { return m_connection; }
    QString nextStatementName() { return QStringLiteral("kw_%1").arg(++m_statements); }
    // Counts the connections made: a statement prepared on an earlier one is prepared again.
    int generation() const { return m_generation; }

  private:
    void configure();
    void listenOn(const QString& channel);
    QHash<QString, QString> m_spellings;  // lower case -> as the program spells it
    pg_conn* m_connection = nullptr;
    int m_generation = 0;
    QStringList m_channels;
    qint64 m_changes = 0;
    quint64 m_statements = 0;
};

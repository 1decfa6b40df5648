#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway database server for the tests: a cluster of its own in a temporary folder, reached
// only through a Unix socket there (no network port), stopped when the test program ends. Root
// may not run the server; it then runs as the system's "postgres" user.
class PgCluster {
  public:
    // The cluster of this test program, started on first use. A server that cannot be started
    // fails the test that asked.
    static PgCluster& shared();
    ~PgCluster();

    // A new, empty database; returns the connection string for it.
    QString createDatabase();
    QString connectionString(const QString& database) const;
    // Stops the server at once and starts it again, as a crash and restart of the server would.
    void restart();

  private:
    PgCluster();
    void run(const QStringList& command) const;
    void start() const;

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_asPostgres = false;
    int m_databases = 0;
};

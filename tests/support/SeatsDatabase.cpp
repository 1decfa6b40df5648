/*
 * Sets up a new server database over a short-lived connection of its own and hands out only the
 * connection string.
 */
#include "SeatsDatabase.h"

#include "PgCluster.h"
#include "platform/sql/Database.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/SqlDialect.h"

#include <QFile>

QString createSeatsDatabase() {
    const QString connection = PgCluster::shared().createDatabase();
    Database db;
    db.connectServer(connection);
    // The preparation statements run before the script that creates the schema.
    for (const QString& statement : SqlDialect::serverPreparation()) db.exec(statement);
    QFile script(QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"));
    script.open(QIODevice::ReadOnly);
    ScriptRunner::run(db, QString::fromUtf8(script.readAll()));
    return connection;
}

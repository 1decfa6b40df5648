/*
 * Builds the schema by script in a temporary folder for each test, and gives tests direct SQL
 * access to it.
 */
#include "SqlFixture.h"

#include "ProgramFolderFixture.h"
#include "platform/sql/ScriptRunner.h"
#include "platform/sql/Statement.h"

#include <QFile>

SqlTest::SqlTest() {
    const QString path = dir.filePath(QStringLiteral("test.add"));
    db.create(path);
    QFile script(shippedCreationScript());
    script.open(QIODevice::ReadOnly);
    ScriptRunner::run(db, QString::fromUtf8(script.readAll()));
}

void SqlTest::exec(const QString& sql) {
    for (const QString& statement : ScriptRunner::split(sql)) db.exec(statement);
}

QVariant SqlTest::scalar(const QString& sql) {
    Statement statement(db, sql);
    return statement.step() ? statement.value(0) : QVariant();
}

/*
 * Prepares a temporary program folder and runs the data module in it. The constructor only lays
 * out files, so a test can still change them before startDataModule reads them; exec, scalar,
 * column and the trigger methods need the module to be running.
 */
#include "ProgramFolderFixture.h"

#include "PgCluster.h"
#include "data/u_dm.h"
#include "platform/sql/Statement.h"

#include <QFile>

QString shippedCreationScript() {
    return QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql");
}

bool testsRunOnServer() {
    return qEnvironmentVariable("KW_TEST_ENGINE") == QLatin1String("server");
}

ProgramFolderTest::ProgramFolderTest() {
    QFile::copy(shippedCreationScript(), path(QStringLiteral("GenerateDb.sql")));
    if (testsRunOnServer())
        writeFile(QStringLiteral("kw.ini"),
                  "[Datenbank]\nServer=" + PgCluster::shared().createDatabase().toUtf8() + '\n');
}

// Defined here because deleting the data module needs the complete type Tdm. The module is
// destroyed before the folder it works in.
ProgramFolderTest::~ProgramFolderTest() = default;

void ProgramFolderTest::writeFile(const QString& relative, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    // A failed assertion ends only this method, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file and an empty one give the same result.
QByteArray ProgramFolderTest::readFile(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramFolderTest::useDatabaseFile() const {
    QFile::remove(path(QStringLiteral("kw.ini")));
}

Tdm& ProgramFolderTest::startDataModule() {
    // A module from an earlier start is destroyed only after the new one is constructed; call
    // stopDataModule first if the two must not overlap.
    m_dm = std::make_unique<Tdm>(m_dir.path());
    m_dm->DataModuleCreate();
    return *m_dm;
}

void ProgramFolderTest::stopDataModule() {
    m_dm.reset();
}

int ProgramFolderTest::exec(const QString& sql) {
    m_dm->Db.exec(sql);
    return int(m_dm->Db.lastInsertId());
}

QVariant ProgramFolderTest::scalar(const QString& sql) {
    Statement statement(m_dm->Db, sql);
    // No row gives an invalid QVariant.
    return statement.step() ? statement.value(0) : QVariant();
}

QString ProgramFolderTest::column(const QString& sql) {
    return scalar("select group_concat(x, ',') from (" + sql + ") as listed").toString();
}

void ProgramFolderTest::refuseWrites(const QString& event, const QString& condition, const QString& message) {
    // The table is the last word: "update of Platz on Teilnehmer" gives "Teilnehmer". The server
    // needs it to drop the trigger.
    m_refusingTable = event.section(QLatin1Char(' '), -1);
    const QString when = condition.isEmpty() ? QStringLiteral("true") : condition;
    if (!dm().Db.isServer()) {
        // A temp trigger lives only as long as the connection. Its name is fixed, so allowWrites
        // must come before the next refusal.
        exec(QStringLiteral(
                 "create temp trigger refuse before %1 when %2 begin select raise(abort, '%3'); end")
                 .arg(event, when, message));
        return;
    }
    // The server's triggers call a function and allow no query in their condition: it goes inside.
    exec(QStringLiteral("create or replace function refuse() returns trigger language plpgsql as $$ begin "
                        "if %1 then raise exception '%2'; end if; return new; end $$")
             .arg(when, message));
    exec(QStringLiteral("create trigger refuse before %1 for each row execute function refuse()").arg(event));
}

void ProgramFolderTest::allowWrites() {
    exec(dm().Db.isServer() ? QStringLiteral("drop trigger refuse on %1").arg(m_refusingTable)
                            : QStringLiteral("drop trigger refuse"));
}

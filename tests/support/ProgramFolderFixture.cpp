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

ProgramFolderTest::~ProgramFolderTest() = default;

void ProgramFolderTest::writeFile(const QString& relative, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ProgramFolderTest::readFile(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Tdm& ProgramFolderTest::startDataModule() {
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
    return statement.step() ? statement.value(0) : QVariant();
}

QString ProgramFolderTest::column(const QString& sql) {
    return scalar("select group_concat(x, ',') from (" + sql + ")").toString();
}

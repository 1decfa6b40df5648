#include "ProgramFolderFixture.h"

#include "data/u_dm.h"

#include <QFile>

QString shippedCreationScript() { return QStringLiteral(KW_SOURCE_DIR "/src/data/GenerateDb.sql"); }

ProgramFolderTest::ProgramFolderTest() {
    QFile::copy(shippedCreationScript(), path(QStringLiteral("GenerateDb.sql")));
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

void ProgramFolderTest::stopDataModule() { m_dm.reset(); }

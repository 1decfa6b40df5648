#pragma once

#include "platform/sql/Database.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// A real database file with the shipped schema, for tests of the data layer.
class SqlTest : public ::testing::Test {
  protected:
    SqlTest();
    // Runs statements in SQLite's own dialect.
    void exec(const QString& sql);
    QVariant scalar(const QString& sql);

    QTemporaryDir dir;
    Database db;
};

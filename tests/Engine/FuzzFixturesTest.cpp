// SPDX-License-Identifier: MIT
// Every input that ever crashed a fuzz target, and the targets' seed inputs, run through the same target
// code under the normal build (and so under the sanitizer build too).
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FuzzFixturesTest, EveryKeptInputRunsCleanlyThroughItsTarget) {
    int inputs = 0;
    for (const fuzz::Target& target : fuzz::targets) {
        SCOPED_TRACE(target.name);
        const QDir fixtures(QStringLiteral(VELLMORA_TEST_FIXTURES "/fuzz/") + QLatin1String(target.name));
        const QDir corpus(QStringLiteral(VELLMORA_FUZZ_CORPUS "/") + QLatin1String(target.name));
        ASSERT_TRUE(fixtures.exists()) << fixtures.path().toStdString();
        ASSERT_TRUE(corpus.exists()) << corpus.path().toStdString();
        for (const QDir& dir : {fixtures, corpus}) {
            for (const QString& name : dir.entryList(QDir::Files)) {
                SCOPED_TRACE(name.toStdString());
                QFile file(dir.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QByteArray input = file.readAll();
                EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(input.constData()),
                                     static_cast<size_t>(input.size())),
                          0);
                ++inputs;
            }
        }
    }
    EXPECT_GE(inputs, 10);
}

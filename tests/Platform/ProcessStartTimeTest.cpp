// SPDX-License-Identifier: MIT
#include "Platform/ProcessStartTime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the age of a process in milliseconds, as read from a stat record. One test uses the
// running process's own record; the others write records into a temporary folder and pass the
// path. The helpers supply the current uptime and a record with a chosen start time. Records that
// are missing, malformed or dated after now must give nullopt.
double uptimeSeconds() {
    QFile file(QStringLiteral("/proc/uptime"));
    // A failed read gives -1, which makes the start tick below negative and stops that test at its
    // assertion.
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

// A stat line with the given command name and start time (field 22) in clock ticks.
QByteArray statLine(const QByteArray& name, const QByteArray& startTicks) {
    QByteArray line = "4242 (" + name + ") S";
    // Each filler field holds its own number, so a reader that is off by one field finds 21 or 23
    // instead of the start time.
    for (int field = 4; field <= 21; ++field)
        line += " " + QByteArray::number(field);
    return line + " " + startTicks + " 23 24 25\n";
}

} // namespace

TEST(ProcessStartTimeTest, ThisProcessStartedBetweenBootAndNow) {
    const auto ms = ProcessStartTime::millisecondsSinceStart();
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, 0);
    EXPECT_LE(*ms, uptimeSeconds() * 1000 + 1000);
}

TEST(ProcessStartTimeTest, ReadsTheStartTimeAfterAnAwkwardCommandName) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Started 100 s before now, whatever the name holds.
    const qint64 ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // With an uptime of 500 s and 100 ticks per second this is tick 40000. The machine must have
    // been up for more than 100 s.
    const qint64 start = qint64((uptimeSeconds() - 100) * ticksPerSecond);
    ASSERT_GT(start, 0);
    // The name holds parentheses and numbers of its own, so only the last closing parenthesis ends
    // it.
    file.write(statLine("a) b (c) 7 8", QByteArray::number(start)));
    file.close();
    const auto ms = ProcessStartTime::millisecondsSinceStart(path);
    ASSERT_TRUE(ms.has_value());
    EXPECT_GE(*ms, 99'000);
    EXPECT_LE(*ms, 110'000);
}

TEST(ProcessStartTimeTest, AbsentWhenTheRecordCannotBeRead) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const QList<Case> cases{
        {"empty", ""},
        {"no command name", "4242 vellmora S 1 2 3"},
        {"too few fields", "4242 (vellmora) S 1 2 3 4 5\n"},
        {"start time not a number", statLine("vellmora", "soon")},
        {"negative start time", statLine("vellmora", "-5")},
        {"start after now", statLine("vellmora", "9000000000000000")},
        {"start past any clock", statLine("vellmora", "9223372036854775807")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        // Closing flushes the buffered bytes before the record is read back.
        file.close();
        EXPECT_EQ(ProcessStartTime::millisecondsSinceStart(path), std::nullopt);
    }
    EXPECT_EQ(ProcessStartTime::millisecondsSinceStart(dir.filePath(QStringLiteral("missing"))),
              std::nullopt);
}

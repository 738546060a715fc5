// SPDX-License-Identifier: MIT
#include "Platform/LogSink.h"

#include <gtest/gtest.h>

// Runs one category and message through LogSink::formatLine at four Qt severities and compares the
// whole line. QtCriticalMsg must print as "error", the one level here whose word differs from its
// Qt name.
TEST(LogSinkTest, StderrLineNamesCategoryAndLevel) {
    struct Case {
        QtMsgType type;
        const char* expected;
    } cases[] = {
        {QtDebugMsg, "vellmora[power] debug: Assertion released"},
        {QtInfoMsg, "vellmora[power] info: Assertion released"},
        {QtWarningMsg, "vellmora[power] warning: Assertion released"},
        {QtCriticalMsg, "vellmora[power] error: Assertion released"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogSink::formatLine(c.type, "power", "Assertion released"), QString::fromUtf8(c.expected));
}

// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
void setLayout(const QString& layout) {
    QProcess process;
    process.start(QStringLiteral("setxkbmap"), {layout});
    ASSERT_TRUE(process.waitForFinished(10000)) << "setxkbmap did not run";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}
} // namespace

TEST(ShortcutX11Test, KeyNamesFollowTheCurrentLayout) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    setLayout("us");
    EXPECT_EQ(Shortcut::layoutCharacter(13), QStringLiteral("w"));
    EXPECT_EQ(Shortcut::keyName(13), "W");
    EXPECT_EQ(Shortcut::keyName(0x12), "1");
    EXPECT_EQ(Shortcut(13, 0x1C0000).displayKeys(), (QStringList{"Ctrl", "Alt", "Super", "W"}));

    setLayout("fr");
    EXPECT_EQ(Shortcut::layoutCharacter(13), QStringLiteral("z"));
    EXPECT_EQ(Shortcut::keyName(13), "Z");
    EXPECT_EQ(Shortcut::keyName(0x0C), "A");                      // the Q position
    EXPECT_EQ(Shortcut::keyName(0x00), "Q");                      // the A position
    EXPECT_EQ(Shortcut::keyName(0x12), "&");                      // digits need Shift on this layout
    EXPECT_EQ(Shortcut::keyName(0x1D), QStringLiteral("\u00C0")); // à, upper-cased

    // Special keys keep their names whatever the layout; keys that type nothing fall back to the code.
    EXPECT_EQ(Shortcut::keyName(49), "Space");
    EXPECT_EQ(Shortcut::keyName(0x47), "#71"); // Num Lock types nothing
    EXPECT_EQ(Shortcut::keyName(0x3F), "#63"); // no such key here
    setLayout("us");
}

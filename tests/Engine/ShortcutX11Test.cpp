// SPDX-License-Identifier: MIT
#include "Engine/Shortcut.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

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
    EXPECT_EQ(Shortcut::layoutCharacter(KEY_W), QStringLiteral("w"));
    EXPECT_EQ(Shortcut::keyName(KEY_W), "W");
    EXPECT_EQ(Shortcut::keyName(KEY_1), "1");
    EXPECT_EQ(Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier).displayKeys(),
              (QStringList{"Ctrl", "Alt", "Super", "W"}));

    setLayout("fr");
    EXPECT_EQ(Shortcut::layoutCharacter(KEY_W), QStringLiteral("z"));
    EXPECT_EQ(Shortcut::keyName(KEY_W), "Z");
    EXPECT_EQ(Shortcut::keyName(KEY_Q), "A");                      // the Q position
    EXPECT_EQ(Shortcut::keyName(KEY_A), "Q");                      // the A position
    EXPECT_EQ(Shortcut::keyName(KEY_1), "&");                      // digits need Shift on this layout
    EXPECT_EQ(Shortcut::keyName(KEY_0), QStringLiteral("\u00C0")); // à, upper-cased

    // Special keys keep their names whatever the layout; keys that type nothing fall back to the code.
    EXPECT_EQ(Shortcut::keyName(KEY_SPACE), "Space");
    EXPECT_EQ(Shortcut::keyName(KEY_NUMLOCK), "#69"); // Num Lock types nothing
    EXPECT_EQ(Shortcut::keyName(KEY_POWER), "#116");  // not a key of ours
    setLayout("us");
}

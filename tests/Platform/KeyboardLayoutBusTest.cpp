// SPDX-License-Identifier: MIT
// Key names without an X display, as in a Wayland session: the layout comes from localed.
#include "Platform/KeyboardLayout.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using test::Bus;
using test::MockService;

TEST(KeyboardLayoutBusTest, WithoutXTheSystemLayoutNamesTheKeys) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DISPLAY"));
    qputenv("WAYLAND_DISPLAY", "wayland-test"); // a Wayland session; the keys need no connection to it
    qunsetenv("XKB_DEFAULT_LAYOUT");
    MockService localed(test::templatePath(QStringLiteral("locale1")), Bus::System,
                        QStringLiteral("org.freedesktop.locale1"),
                        {{QStringLiteral("X11Layout"), QStringLiteral("fr,us")}});
    ASSERT_TRUE(localed.isRunning());
    // Asked without waiting; until localed answers the default layout names the keys.
    KeyboardLayout::readSystemLayout();
    ASSERT_TRUE(test::waitUntil([] { return KeyboardLayout::hasSystemLayout(); }));
    // X keycodes: 25 is the W position, 24 the Q position.
    EXPECT_EQ(KeyboardLayout::character(25), QStringLiteral("z"));
    EXPECT_EQ(KeyboardLayout::character(24), QStringLiteral("a"));
}

TEST(KeyboardLayoutBusTest, NamedLayoutsTypeTheirOwnCharacters) {
    struct Case {
        const char* layout;
        quint32 keycode;
        const char* text;
    };
    const Case cases[] = {{"", 25, "w"}, {"us", 25, "w"}, {"de", 29, "z"}, {"ru", 25, "\u0446"}};
    for (const Case& c : cases)
        EXPECT_EQ(KeyboardLayout::character(c.keycode, QString::fromLatin1(c.layout), QString()),
                  QString::fromUtf8(c.text))
            << c.layout;
}

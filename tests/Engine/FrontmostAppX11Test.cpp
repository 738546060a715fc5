// SPDX-License-Identifier: MIT
#include "Engine/SystemSensors.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
// Drives a sensor stack against a real X server. The test opens several windows that each name
// their application in a different way, activates them one after another, and checks which
// application the sensors report as frontmost. The windows sit on their own xcb connection, so the
// sensors learn about them only through the display, and process and application data come from
// fixture directories. Windows must be given their properties, then mapped, then left a moment to
// settle before the first activation.
const QString fixtures = QStringLiteral(VELLMORA_TEST_FIXTURES "/sensors");

// Test windows on a connection of their own, each telling its application the way toolkits do.
class Windows {
  public:
    Windows() : connection(xcb_connect(nullptr, nullptr)) {
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    }
    ~Windows() { xcb_disconnect(connection); }
    bool ok() const { return connection && !xcb_connection_has_error(connection); }

    uint32_t create() {
        const uint32_t window = xcb_generate_id(connection);
        // The value mask is 0, so override-redirect stays off and a window manager can manage the
        // window; activation depends on that.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 200, 150, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        return window;
    }
    void setText(uint32_t window, const char* property, const char* type, const QByteArray& value) {
        // Format 8 makes the length a byte count, so values with embedded NULs go out whole.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8,
                            static_cast<uint32_t>(value.size()), value.constData());
    }
    void setCardinal(uint32_t window, const char* property, uint32_t value) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32,
                            1, &value);
    }
    void map(uint32_t window) {
        xcb_map_window(connection, window);
        // xcb queues requests locally. Without the flush the map request could stay in the buffer
        // and the window would never appear.
        xcb_flush(connection);
    }

  private:
    uint32_t atom(const char* name) {
        // The 0 asks the server to create the atom if it does not exist yet. The call waits for a
        // round trip, and the reply belongs to the caller.
        auto reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }
    xcb_connection_t* connection;
    xcb_screen_t* screen = nullptr;
};

bool activate(uint32_t window) {
    // With --sync xdotool returns once the window is active. A missing or crashed program gives a
    // negative result, so that also counts as failure.
    return QProcess::execute(
               QStringLiteral("xdotool"),
               {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}) == 0;
}
} // namespace

TEST(FrontmostAppX11Test, ActivatingAWindowUpdatesTheFrontmostApp) {
    ASSERT_TRUE(test::servicesRunning());
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    Windows windows;
    ASSERT_TRUE(windows.ok());

    const uint32_t alpha = windows.create();
    windows.setText(alpha, "_GTK_APPLICATION_ID", "UTF8_STRING", "org.example.Alpha");
    // The explicit length is needed because the text has NULs inside: 5 + 1 + 5 + 1 = 12 bytes for
    // instance and class.
    windows.setText(alpha, "WM_CLASS", "STRING", QByteArray("alpha\0Alpha\0", 12));
    const uint32_t beta = windows.create();
    windows.setText(beta, "_KDE_NET_WM_DESKTOP_FILE", "UTF8_STRING", "org.example.Beta.desktop");
    const uint32_t byProcess = windows.create();
    windows.setCardinal(byProcess, "_NET_WM_PID", 100); // in an app unit of the fixture /proc
    const uint32_t byClass = windows.create();
    windows.setText(byClass, "WM_CLASS", "STRING", QByteArray("fixture-editor\0FixtureEditor\0", 30));
    const uint32_t anonymous = windows.create();
    for (uint32_t w : {alpha, beta, byProcess, byClass, anonymous})
        windows.map(w);
    test::spin(500);

    SystemSensors::Environment env;
    env.procRoot = fixtures + QStringLiteral("/proc");
    env.sysRoot = fixtures + QStringLiteral("/drm-builtin");
    env.applicationDirs = {fixtures + QStringLiteral("/apps")};
    env.uid = ::getuid();
    env.useDeviceEvents = false;
    SystemSensors sensors(env);
    std::vector<SensorEvent> events;
    // Connected before start(), so events sent during startup are recorded too.
    QObject::connect(&sensors, &Sensors::sensorEvent, [&](const SensorEvent& e) { events.push_back(e); });
    sensors.start();

    struct Case {
        uint32_t window;
        std::optional<QString> app;
    };
    // Neighbouring rows differ, so each activation is a real change. Alpha comes again at the end
    // to show recovery from a window without any application.
    const Case cases[] = {{alpha, QStringLiteral("org.example.Alpha")},
                          {beta, QStringLiteral("org.example.Beta")},
                          {byProcess, QStringLiteral("org.gnome.Evince")},
                          {byClass, QStringLiteral("org.example.Editor")},
                          {anonymous, std::nullopt},
                          {alpha, QStringLiteral("org.example.Alpha")}};
    for (const auto& c : cases) {
        // Drops events of the previous step, so the ones checked below belong to this activation.
        events.clear();
        ASSERT_TRUE(activate(c.window));
        ASSERT_TRUE(test::waitUntil([&] { return !events.empty() && sensors.frontmostApp() == c.app; }))
            << (c.app ? qPrintable(*c.app) : "none");
        EXPECT_EQ(events.front(), SensorEvent::frontmostAppChanged());
    }
}

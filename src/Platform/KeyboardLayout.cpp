// SPDX-License-Identifier: MIT
#include "Platform/KeyboardLayout.h"

#include "Platform/AsyncBusCall.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <memory>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {
template <class T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Keymap = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Deleter<xkb_state, xkb_state_unref>>;

// The application's own X connection when it runs on X, else one of ours, opened on first need.
xcb_connection_t* connection() {
    // Under a core application (the tests, a tool) there is no GUI application to ask; qGuiApp would
    // cast the core one blindly.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>()) return x11->connection();
    }
    static xcb_connection_t* own = nullptr;
    if (own && xcb_connection_has_error(own)) {
        xcb_disconnect(own);
        own = nullptr;
    }
    if (!own && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        own = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            own = nullptr;
        }
    }
    return own;
}

xkb_context* context() {
    static xkb_context* shared = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return shared;
}

// The first layout and variant the system is set to, as localed said: a Wayland compositor keeps the
// layout in effect to itself, and takes the system's as its default.
struct SystemLayout {
    enum class Stage { unasked, asking, answered } stage = Stage::unasked;
    QString layout, variant;
};
SystemLayout& systemLayout() {
    static SystemLayout shared;
    return shared;
}

std::optional<QString> keyText(xkb_keymap* keymap, xkb_layout_index_t group, quint32 xKeycode) {
    // Same layout group, but no modifier held (no Shift, Caps Lock or Num Lock).
    State plain(xkb_state_new(keymap));
    if (!plain) return std::nullopt;
    xkb_state_update_mask(plain.get(), 0, 0, 0, 0, 0, group);
    char text[64];
    const int length = xkb_state_key_get_utf8(plain.get(), xKeycode, text, sizeof text);
    if (length <= 0) return std::nullopt;
    return QString::fromUtf8(text, qMin<int>(length, sizeof text - 1));
}
} // namespace

std::optional<QString> KeyboardLayout::character(quint32 xKeycode, const QString& layout,
                                                 const QString& variant) {
    if (!context()) return std::nullopt;
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    const xkb_rule_names names{nullptr, nullptr, layout.isEmpty() ? nullptr : layoutName.constData(),
                               variant.isEmpty() ? nullptr : variantName.constData(), nullptr};
    Keymap keymap(xkb_keymap_new_from_names(context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    return keyText(keymap.get(), 0, xKeycode);
}

void KeyboardLayout::readSystemLayout() {
    SystemLayout& system = systemLayout();
    if (system.stage != SystemLayout::Stage::unasked || !QCoreApplication::instance()) return;
    system.stage = SystemLayout::Stage::asking;
    auto get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.locale1"), QStringLiteral("/org/freedesktop/locale1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << QStringLiteral("org.freedesktop.locale1");
    AsyncBusCall::send(QDBusConnection::systemBus(), get, 1000, QCoreApplication::instance(),
                       [](const QDBusMessage& reply) {
                           SystemLayout& answered = systemLayout();
                           answered.stage = SystemLayout::Stage::answered;
                           if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                               return;
                           const auto values = qdbus_cast<QVariantMap>(reply.arguments().first());
                           const auto first = [&](const char* name) {
                               return values.value(QLatin1String(name)).toString().section(u',', 0, 0);
                           };
                           answered.layout = first("X11Layout");
                           answered.variant = first("X11Variant");
                       });
}

bool KeyboardLayout::hasSystemLayout() {
    return systemLayout().stage == SystemLayout::Stage::answered;
}

std::optional<QString> KeyboardLayout::character(quint32 xKeycode) {
    xcb_connection_t* c = connection();
    if (!c) {
        // Without X only a Wayland session has a layout: the compositor's, which starts from the system's.
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return std::nullopt;
        readSystemLayout();
        return character(xKeycode, systemLayout().layout, systemLayout().variant);
    }
    if (!context()) return std::nullopt;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr))
        return std::nullopt;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    if (device == -1) return std::nullopt;
    // Read afresh each time: the layout may have changed since the last question.
    Keymap keymap(xkb_x11_keymap_new_from_device(context(), c, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return std::nullopt;
    State current(xkb_x11_state_new_from_device(keymap.get(), c, device));
    if (!current) return std::nullopt;
    return keyText(keymap.get(), xkb_state_serialize_layout(current.get(), XKB_STATE_LAYOUT_EFFECTIVE),
                   xKeycode);
}

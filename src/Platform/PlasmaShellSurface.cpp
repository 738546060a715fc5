// SPDX-License-Identifier: MIT
#include "Platform/PlasmaShellSurface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstring>
#include <plasma-shell-client-protocol.h>
#include <wayland-client.h>

namespace {

// The compositor's plasma shell, looked up once per process. Its objects live on a queue of their own,
// so that finding the shell never dispatches Qt's events; they are kept until the process ends, as Qt
// closes the display only then.
struct Shell {
    org_kde_plasma_shell* shell = nullptr;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* found = static_cast<Shell*>(data);
    if (found->shell || std::strcmp(interface, org_kde_plasma_shell_interface.name) != 0) return;
    // The skip-switcher request came in version 5; an older shell still keeps us out of the task bar.
    const uint32_t wanted =
        std::min<uint32_t>(version, ORG_KDE_PLASMA_SURFACE_SET_SKIP_SWITCHER_SINCE_VERSION);
    found->shell = static_cast<org_kde_plasma_shell*>(
        wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, wanted));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {announced, withdrawn};

org_kde_plasma_shell* findShell(wl_display* display) {
    Shell found;
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
    wl_registry* registry = wl_display_get_registry(ours);
    wl_proxy_wrapper_destroy(ours);
    wl_registry_add_listener(registry, &registryListener, &found);
    wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    return found.shell;
}

org_kde_plasma_shell* plasmaShell(wl_display* display) {
    static org_kde_plasma_shell* const shell = findShell(display);
    return shell;
}

// Holds a window's plasma surface and gives it up just before Qt destroys the wl_surface it names.
class SurfaceMark : public QObject {
  public:
    SurfaceMark(QWindow& window, wl_surface* marked, org_kde_plasma_surface* surface)
        : QObject(&window), marked(marked), surface(surface) {
        window.installEventFilter(this);
    }
    ~SurfaceMark() override { release(); }

    // A surface takes one plasma surface: a second one would be a protocol error that ends the connection.
    static bool holds(const QWindow& window, const wl_surface* target) {
        const QObjectList& children = window.children();
        return std::any_of(children.begin(), children.end(), [target](QObject* child) {
            const auto* mark = dynamic_cast<SurfaceMark*>(child);
            return mark && mark->surface && mark->marked == target;
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            release();
        return QObject::eventFilter(watched, event);
    }

  private:
    void release() {
        if (surface) org_kde_plasma_surface_destroy(surface);
        surface = nullptr;
    }

    const wl_surface* marked;
    org_kde_plasma_surface* surface = nullptr;
};

} // namespace

Result<void> PlasmaShellSurface::skipTaskbar(QWindow& window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return Error{QStringLiteral("not a Wayland session"), Error::Kind::unavailable};
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    org_kde_plasma_shell* shell = display ? plasmaShell(display) : nullptr;
    if (!shell)
        return Error{QStringLiteral("the compositor offers no plasma shell"), Error::Kind::unavailable};
    window.create();
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
    if (!surface) return Error{QStringLiteral("the window has no Wayland surface")};
    if (SurfaceMark::holds(window, surface)) return {};
    org_kde_plasma_surface* mark = org_kde_plasma_shell_get_surface(shell, surface);
    org_kde_plasma_surface_set_skip_taskbar(mark, 1);
    if (org_kde_plasma_surface_get_version(mark) >= ORG_KDE_PLASMA_SURFACE_SET_SKIP_SWITCHER_SINCE_VERSION)
        org_kde_plasma_surface_set_skip_switcher(mark, 1);
    new SurfaceMark(window, surface, mark);
    return {};
}

// SPDX-License-Identifier: MIT
#pragma once

// What tests under run-with-services --kwin / --plasma ask of the real KWin: a screenshot of the screen,
// through its ScreenShot2 service, which writes the raw pixels into a pipe it is handed, or, where KWin
// draws as a window on an X display of the harness, from that window; and closing the windows it shows,
// through a script it runs.

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QTemporaryFile>
#include <QVariantMap>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace test {

// The largest mapped window on an X display: the one KWin draws its output in.
inline QImage largestWindowPixels(const QByteArray& display) {
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    QImage image;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return image;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t best = 0;
    int width = 0, height = 0;
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                geometry->width * geometry->height > width * height) {
                best = children[i];
                width = geometry->width;
                height = geometry->height;
            }
            free(attributes);
            free(geometry);
        }
        free(tree);
    }
    if (best) {
        auto* reply = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, best, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        // 24 and 32 bit visuals both come as four bytes a pixel, blue first; the fourth byte is no alpha.
        if (reply && xcb_get_image_data_length(reply) == width * height * 4) {
            image = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < width; ++x)
                    line[x] |= 0xff000000u;
            }
        }
        free(reply);
    }
    xcb_disconnect(c);
    return image;
}

// The whole screen as KWin composes it; a null image when KWin does not answer.
inline QImage kwinScreenshot() {
    // KWin 6 without a GPU composites with QPainter, and offers no screenshot then.
    const QByteArray display = qgetenv("VELLMORA_TEST_KWIN_X11_DISPLAY");
    if (!display.isEmpty()) return largestWindowPixels(display);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureActiveScreen"));
    call.setArguments({QVariantMap{{QStringLiteral("native-resolution"), true}},
                       QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]))});
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
    close(fds[1]);
    // KWin answers with the frame's size once it has the frame and then writes it from a thread of its
    // own; the pipe's write end stays open in the call we keep, so the size says where the data ends.
    pending.waitForFinished();
    const QDBusMessage reply = pending.reply();
    QVariantMap results;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        results = qdbus_cast<QVariantMap>(reply.arguments().first());
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(results.value(QStringLiteral("format")).toInt());
    QByteArray data;
    const qsizetype size = qsizetype(stride) * height;
    if (width > 0 && height > 0 && size > 0) {
        data.resize(size);
        qsizetype got = 0;
        for (ssize_t n; got < size && (n = read(fds[0], data.data() + got, size_t(size - got))) > 0;)
            got += n;
        if (got < size) data.clear();
    }
    close(fds[0]);
    if (data.isEmpty()) return {};
    // A copy: the image would otherwise keep pointing into the buffer, also after an in-place conversion.
    const QImage view(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format);
    return view.copy().convertToFormat(QImage::Format_RGB32);
}

// Asks every window KWin shows to close (KWin 6 lists them in windowList, KWin 5 in clientList); false when
// KWin did not take the script.
inline bool kwinCloseWindows() {
    QTemporaryFile script;
    if (!script.open()) return false;
    script.write("for (const w of (workspace.windowList ? workspace.windowList() : workspace.clientList()))\n"
                 "    if (w.normalWindow || w.dialog) w.closeWindow();\n");
    script.close();
    const QString kwin = QStringLiteral("org.kde.KWin");
    const QString plugin = QStringLiteral("vellmora-test-close-windows");
    auto scripting = [&](const QString& method, const QVariantList& args) {
        auto call = QDBusMessage::createMethodCall(kwin, QStringLiteral("/Scripting"),
                                                   QStringLiteral("org.kde.kwin.Scripting"), method);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    };
    scripting(QStringLiteral("unloadScript"), {plugin});
    const QDBusMessage loaded = scripting(QStringLiteral("loadScript"), {script.fileName(), plugin});
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().value(0).toInt() < 0) return false;
    const QDBusMessage ran = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(
            kwin, QStringLiteral("/Scripting/Script%1").arg(loaded.arguments().value(0).toInt()),
            QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
        QDBus::Block, 5000);
    scripting(QStringLiteral("unloadScript"), {plugin});
    return ran.type() == QDBusMessage::ReplyMessage;
}

} // namespace test

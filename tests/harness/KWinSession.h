// SPDX-License-Identifier: MIT
#pragma once

// What tests under run-with-services --kwin / --plasma ask of the real KWin: a screenshot of the screen
// through its ScreenShot2 service, which writes the raw pixels into a pipe it is handed.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QVariantMap>
#include <fcntl.h>
#include <unistd.h>

namespace test {

// The whole screen as KWin composes it; a null image when KWin does not answer.
inline QImage kwinScreenshot() {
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

} // namespace test

// SPDX-License-Identifier: MIT
#include "Style/Toast.h"

#include "Base/Log.h"
#include "Platform/NotificationServer.h"
#include "Style/ToastView.h"
#include "Style/ToastWindow.h"
#include "Style/WindowShape.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

Toast& Toast::shared() {
    static Toast toast;
    return toast;
}

Toast::Toast() {
    hideTask.setSingleShot(true);
    hideTask.setTimerType(Qt::PreciseTimer);
    hideTask.callOnTimeout([this] { hide(); });
}

Toast::~Toast() {
    // The shared toast is destroyed after the application object; by then its window system is gone and
    // the panel must not be touched, only left to the end of the process.
    if (!QCoreApplication::instance()) (void)panel.release();
}

void Toast::createPanel() {
    panel = std::make_unique<ToastWindow>();
    panel->setObjectName(QStringLiteral("Toast"));
    fade = new QPropertyAnimation(panel.get(), "windowOpacity", panel.get());
}

void Toast::show(const QString& message, bool isAwake) {
    hideTask.stop();
    // A Wayland compositor maps any window of ours where it likes and gives it the focus; the desktop's
    // own notification is the one surface that takes no focus and keeps off the middle of the screen.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        notify(message);
        return;
    }
    if (!panel) createPanel();
    fade->stop();

    delete currentView; // the previous show's view; nothing of it runs while show() does
    currentView = new ToastView(message, isAwake, panel.get());
    const QSize size = currentView->sizeHint();
    currentView->setGeometry(QRect(QPoint(), size));

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    panel->setGeometry(area.x() + (area.width() - size.width()) / 2, area.top() + topGap, size.width(),
                       size.height());
    if (WindowShape::isNeeded())
        currentView->cutWindowToCapsule();
    else
        panel->clearMask();

    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    currentView->show();
    currentView->update();

    fade->setDuration(fadeInMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::disconnect(fade, &QAbstractAnimation::finished, nullptr, nullptr);
    fade->start();

    announce(message);
    hideTask.start(hideAfterMs);
}

void Toast::hide() {
    if (!panel) return;
    fade->stop();
    fade->setDuration(fadeOutMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(panel->windowOpacity());
    fade->setEndValue(0.0);
    QObject::disconnect(fade, &QAbstractAnimation::finished, nullptr, nullptr);
    QObject::connect(fade, &QAbstractAnimation::finished, panel.get(), [this] {
        // A show during the fade has raised the alpha again; then the toast stays.
        if (panel->windowOpacity() == 0) panel->hide();
    });
    fade->start();
}

void Toast::notify(const QString& message) {
    if (!server) server = std::make_unique<NotificationServer>(QDBusConnection::sessionBus());
    NotificationServer::Notification note;
    note.summary = message;
    note.hints = {{QStringLiteral("transient"), true},
                  {QStringLiteral("urgency"), QVariant::fromValue(uchar(0))}};
    server->notify(lastNotification, note, [this](const Result<uint32_t>& id) {
        if (id)
            lastNotification = *id;
        else if (id.error().kind == Error::Kind::unavailable) // a desktop may have no notification server
            qCDebug(Log::ui, "The toast is not shown: %s", qPrintable(id.error().message));
        else
            qCWarning(Log::ui, "The toast is not shown: %s", qPrintable(id.error().message));
    });
}

void Toast::announce(const QString& message) {
    // Assistive technology hears the message at once, without having to focus the panel.
    currentView->setAccessibleName(message);
    QAccessibleEvent alert(currentView, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    QAccessibleEvent nameChanged(currentView, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
}

// SPDX-License-Identifier: MIT
#include "Platform/UdevMonitor.h"

#include <QSocketNotifier>
#include <libudev.h>

UdevMonitor::UdevMonitor(QByteArray name, QObject* parent) : QObject(parent), subsystem(std::move(name)) {
    setObjectName(QString::fromLatin1(subsystem));
}

UdevMonitor::~UdevMonitor() {
    // The notifier watches a descriptor the monitor owns, so it must go before the monitor is
    // released.
    delete notifier;
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
}

Result<void> UdevMonitor::start() {
    if (monitor) return {};
    context = udev_new();
    if (!context) return Error{QStringLiteral("no udev context")};
    monitor = udev_monitor_new_from_netlink(context, "udev");
    // The filter is installed before receiving starts, so events of other subsystems are not
    // queued first.
    if (!monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem.constData(), nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor) udev_monitor_unref(monitor);
        monitor = nullptr;
        return Error{QStringLiteral("cannot receive udev events of %1").arg(QLatin1String(subsystem))};
    }
    notifier = new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UdevMonitor::onReadable);
    return {};
}

void UdevMonitor::onReadable() {
    bool any = false;
    // Takes every queued event, so a burst of five gives one deviceChanged(). Each received device
    // is a reference that must be released.
    while (udev_device* device = udev_monitor_receive_device(monitor)) {
        udev_device_unref(device);
        any = true;
    }
    if (any) emit deviceChanged();
}

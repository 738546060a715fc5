// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

// power-profiles-daemon's ActiveProfile, under its current name and then its older one.
class PowerProfilesClient : public QObject {
    Q_OBJECT
  public:
    explicit PowerProfilesClient(QDBusConnection systemBus, QObject* parent = nullptr);

    // Absent when neither name answers.
    std::optional<QString> activeProfile() const;
    // Calls onChange on every PropertiesChanged under either name, and when a daemon appears or goes.
    void watch();
    std::function<void()> onChange;

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  private:
    QDBusConnection bus;
    bool watching = false;
};

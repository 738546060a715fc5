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
    // Emits changed() on every PropertiesChanged under either name, and when a daemon appears or goes.
    void watch();

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  signals:
    void changed();

  private:
    QDBusConnection bus;
    bool watching = false;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

// power-profiles-daemon's ActiveProfile, under its current name and then its older one, read without
// waiting: a daemon that hangs never holds up the caller's thread.
class PowerProfilesClient : public QObject {
    Q_OBJECT
  public:
    explicit PowerProfilesClient(QDBusConnection systemBus, QObject* parent = nullptr);

    // The last answer; absent until a daemon first answers, and when neither name answered the last read.
    const std::optional<QString>& activeProfile() const { return last; }
    // Reads at once (changed() follows when a daemon answers), then again on every PropertiesChanged
    // under either name and when a daemon appears or goes, each of those reads ending in changed().
    void watch();
    // Asks again; changed() follows when the answer (or the lack of one) is in.
    void refresh();

  private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

  signals:
    void changed();

  private:
    void ask(quint64 round, size_t name);
    void answered(quint64 round, std::optional<QString> profile);

    QDBusConnection bus;
    bool watching = false;
    std::optional<QString> last;
    bool answeredBefore = false;
    // Only the newest read counts: an older one may answer after it.
    quint64 rounds = 0;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

// The system's Reduce Motion and Increase Contrast settings, read from the desktop portal's Settings
// interface and kept current through its SettingChanged signal. The standard appearance keys come first,
// then GNOME's and KDE's own; without any of them motion is allowed and contrast is standard. Linux has
// no Reduce Transparency setting, so it follows Increase Contrast.
class AccessibilitySettings : public QObject {
    Q_OBJECT
  public:
    explicit AccessibilitySettings(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

    bool reduceMotion() const { return motionReduced; }
    bool increaseContrast() const { return contrastIncreased; }
    bool reduceTransparency() const { return contrastIncreased; }
    // True once the first read has answered (or failed).
    bool isLoaded() const { return loaded; }

  private slots:
    void settingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

  signals:
    // Any of the three values changed.
    void changed();

  private:
    void readAll();
    void store(const QString& ns, const QString& key, const QVariant& value);
    void recompute();
    QVariant value(const char* ns, const char* key) const;

    QDBusConnection bus;
    QMap<QString, QVariant> values; // "namespace\nkey" → value
    bool motionReduced = false;
    bool contrastIncreased = false;
    bool loaded = false;
};

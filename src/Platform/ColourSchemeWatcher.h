// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>

// Tells when the desktop's colours change while the program runs: Qt's application palette changes (a
// platform theme that follows the desktop), or KDE announces a new colour scheme to every program, which
// Qt 6.4 on Plasma 5 has no theme to hear.
class ColourSchemeWatcher : public QObject {
    Q_OBJECT
  public:
    explicit ColourSchemeWatcher(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

  signals:
    void schemeChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void kdeSettingsChanged(int kind, int argument);
};

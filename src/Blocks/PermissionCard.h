// SPDX-License-Identifier: MIT
#pragma once

#include "Blocks/PermissionAuthority.h"

#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class PaneLabel;
class QLabel;

// One permission on a card: what it is for and whether the system grants it. While on screen it asks
// the system once a second.
class PermissionCard : public QWidget {
    Q_OBJECT
  public:
    PermissionCard(Permission permission, const QString& message,
                   PermissionAuthority& authority = PermissionAuthority::system(), QWidget* parent = nullptr);

    static constexpr int pollInterval = 1000; // milliseconds

    std::optional<PermissionStatus> status() const { return shown; }
    // The badge's text for a status.
    static QString badgeText(PermissionStatus status);

    bool isPolling() const { return poll.isActive(); }

    QWidget* badge() const;
    // The badge's text while it is shown, else empty.
    QString shownBadgeText() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    class Badge;
    void readStatus();
    void setStatus(PermissionStatus status);

    Permission permission;
    PermissionAuthority& authority;
    std::optional<PermissionStatus> shown;
    QTimer poll;
    QLabel* icon;
    Badge* badgeView;
};

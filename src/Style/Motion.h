// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Animation.h"

#include <QVariantAnimation>
#include <optional>

// The one way a view animates a change of state. The rule: under Reduce Motion every animation becomes
// the quick ease; otherwise the caller's animation, or the default spring when it gave none.
class Motion : public QVariantAnimation {
    Q_OBJECT
  public:
    explicit Motion(std::optional<Animation> animation = std::nullopt, QObject* parent = nullptr);

    static Animation defaultSpring();
    static Animation resolved(const std::optional<Animation>& requested, bool reduceMotion);

    // Animates from `from` to target with the resolved animation.
    void animate(const QVariant& from, const QVariant& target, bool reduceMotion);

    const Animation& activeAnimation() const { return active; }

  protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

  private:
    std::optional<Animation> requested;
    Animation active;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Environment.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The capsule look of a panel's or dialog's main action: accent-filled for the action that starts or
// confirms, raised white for the neutral one. Compact buttons hug their label; others fill their row.
struct PrimaryActionButtonStyle {
    enum class Prominence { accent, neutral };

    Prominence prominence = Prominence::accent;
    bool isCompact = false;

    // The smallest size for a label of the given width and height.
    QSizeF minimumSize(const QSizeF& label) const;
    // Paints the whole button in rect; pressedAmount runs 0 (up) to 1 (pressed) so the change animates.
    void paint(QPainter& painter, const QRectF& rect, const QString& label, bool isEnabled,
               double pressedAmount, const Environment& environment) const;
    // Paints only the capsule behind the label.
    void paintBackground(QPainter& painter, const QRectF& capsule, bool isEnabled,
                         Appearance appearance) const;

    bool operator==(const PrimaryActionButtonStyle&) const = default;
};

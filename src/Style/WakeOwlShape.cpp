// SPDX-License-Identifier: MIT
#include "Style/WakeOwlShape.h"

#include "Style/OwlGlyph.h"

#include <algorithm>
#include <cmath>

QRectF WakeOwlShape::owlRect(const QRectF& rect) {
    // The tighter of the two sides sets the height.
    const double h = std::min(rect.width() / owlAspect(), rect.height());
    const double w = owlAspect() * h;
    return {rect.center().x() - w / 2, rect.center().y() - h / 2, w, h};
}

QPainterPath WakeOwlShape::path(const QRectF& rect) const {
    // std::clamp returns a NaN unchanged, since every comparison with it is false, so NaN is
    // tested first and becomes 0.
    const double clamped = std::isnan(openness) ? 0 : std::clamp(openness, 0.0, 1.0);
    return owlGlyphPath(owlRect(rect), clamped);
}

// SPDX-License-Identifier: MIT
#include "Style/ScrollBarStyle.h"

#include "Style/Environment.h"
#include "Style/SurfaceShape.h"
#include "Style/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

// The thumb's span along a bar of the given length: as long as the page is of the whole.
std::pair<int, int> thumbSpan(const QStyleOptionSlider& bar, int length) {
    // In 64 bits, since the range, and the length times the page step below, can exceed int. With
    // length 192, values 0 to 600 and a page step of 200, the thumb is 192 * 200 / 800 = 48;
    // without a range it fills the track.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumb = length;
    if (range > 0)
        thumb = int(std::clamp<qint64>(qint64(length) * bar.pageStep / (range + bar.pageStep),
                                       ScrollBarStyle::shortestThumb, length));
    // The thumb travels only length - thumb, so its far end meets the track's end at the maximum:
    // in the same example, position 300 starts it at 72 of 144.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumb, bar.upsideDown);
    return {start, thumb};
}

} // namespace

ScrollBarStyle::ScrollBarStyle() = default;

void ScrollBarStyle::useFor(QAbstractScrollArea& area) {
    // One look for every bar; it lives as long as the application, which deletes it.
    static ScrollBarStyle* shared = [] {
        auto* style = new ScrollBarStyle;
        style->setParent(qApp);
        return style;
    }();
    for (QScrollBar* bar : {area.verticalScrollBar(), area.horizontalScrollBar()}) {
        // QWidget::setStyle takes no ownership, so many bars can share the one object and a bar's
        // deletion leaves it for the others.
        bar->setStyle(shared);
        // Makes Qt repaint the bar when the pointer enters or leaves, which the stronger thumb
        // depends on.
        bar->setAttribute(Qt::WA_Hover);
    }
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return shortestThumb;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// The one source of the bar's geometry: drawing and hit testing below both ask here, so what is
// seen and what can be grabbed stay together.
QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, part, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // Shortened at both ends along the scrolling direction only: a vertical bar 200 high has a
    // track of 192 starting at 4.
    const QRect r = horizontal ? bar->rect.adjusted(endInset, 0, -endInset, 0)
                               : bar->rect.adjusted(0, endInset, 0, -endInset);
    const int length = std::max(0, horizontal ? r.width() : r.height());
    const auto [start, thumb] = thumbSpan(*bar, length);
    // Spans along the bar, then laid across it.
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height())
                          : QRect(r.x(), r.y() + from, r.width(), size);
    };
    QRect span;
    switch (part) {
    case SC_ScrollBarGroove:
        span = r;
        break;
    case SC_ScrollBarSlider:
        span = along(start, thumb);
        break;
    case SC_ScrollBarSubPage:
        span = along(0, start);
        break;
    case SC_ScrollBarAddPage:
        // The two page parts and the thumb tile the track without gap or overlap: 72, 48 and 72
        // make 192.
        span = along(start + thumb, length - start - thumb);
        break;
    default: // no arrow buttons, no first and last
        return {};
    }
    // Mirrors a horizontal bar's parts within its rectangle for right-to-left layouts; a vertical
    // bar's parts span its full breadth and come out unchanged.
    return visualRect(bar->direction, bar->rect, span);
}

QStyle::SubControl ScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                         const QStyleOptionComplex* option,
                                                         const QPoint& point, const QWidget* widget) const {
    if (control != CC_ScrollBar) return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    // With the thumb at an end, the page part on that side has no length; the validity check
    // passes over it.
    for (SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
        if (const QRect r = subControlRect(control, option, part, widget); r.isValid() && r.contains(point))
            return part;
    // The inset strips at the bar's two ends belong to no part.
    return SC_None;
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (bar->maximum <= bar->minimum) return; // nothing to scroll: a clear track
    const bool horizontal = bar->orientation == Qt::Horizontal;
    // Trims the grab area to the visible thumb: (10 - 6) / 2 = 2 off each side across the bar and
    // 1 off each end, so a 10 by 48 slider shows a 6 by 46 capsule. The trimmed edge can still be
    // grabbed.
    const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                             .adjusted(horizontal ? 1 : (extent - thumbBreadth) / 2.0,
                                       horizontal ? (extent - thumbBreadth) / 2.0 : 1,
                                       horizontal ? -1 : -(extent - thumbBreadth) / 2.0,
                                       horizontal ? -(extent - thumbBreadth) / 2.0 : -1);
    const bool dragged = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
    // The hover state covers the whole bar, so the thumb also strengthens with the pointer over
    // the track.
    const bool hot = dragged || (bar->state & State_MouseOver);
    // Qt may draw a style without a widget, which leaves no environment to ask.
    const Appearance appearance = widget ? Environment::of(widget).appearance : Appearance::light;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::withOpacity(Theme::primary(appearance), hot ? 0.5 : 0.3));
    painter->drawPath(SurfaceShape::capsule(thumb).path());
    painter->restore();
}

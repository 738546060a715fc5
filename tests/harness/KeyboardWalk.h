// SPDX-License-Identifier: MIT
#pragma once

#include "Style/Environment.h"
#include "Style/FocusRing.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Walks a real window by keyboard on an X display: Tab through its controls and Shift+Tab back, with
// the keys pressed through the X server (xdotool), so the window system's focus and activation count.
namespace test {

// What must hold once a key did a control's action.
using Done = std::function<bool()>;

// One stop of the walk: the control that must have the keyboard, and what its key does, if anything.
struct WalkStop {
    std::string name;
    std::function<QWidget*()> control;
    // Called just before the key; returns what holds once the key did its work. Empty: no action.
    std::function<Done()> action = {};
    const char* key = "space"; // an xdotool key name
    // Where the ring is drawn, in the control's coordinates; the whole control when empty.
    std::function<QRect()> ringArea = {};
    // The Tabs it takes to leave it: a time field steps through its hour and minute first.
    int sections = 1;
};

// The usual actions.
// A switch or a check: the button found again, as a list may make its rows anew.
inline std::function<Done()> toggles(std::function<QAbstractButton*()> button) {
    return [button] {
        const bool was = button()->isChecked();
        return [button, was] {
            const QAbstractButton* b = button();
            return b && b->isChecked() != was;
        };
    };
}
inline std::function<Done()> fires(std::function<QAbstractButton*()> button) {
    return [button] {
        auto count = std::make_shared<int>(0);
        QAbstractButton* b = button();
        QObject::connect(b, &QAbstractButton::clicked, b, [count] { ++*count; });
        return [count] { return *count > 0; };
    };
}

inline bool pressKey(const QString& key) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

inline std::string describe(const QWidget* w) {
    if (!w) return "nothing";
    QString text = w->accessibleName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && text.isEmpty()) text = b->text();
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .toStdString();
}

// Shows the window (a popup as it is) and waits until it is exposed and has the keyboard.
inline bool activate(QWidget& window) {
    if (!window.isVisible()) window.show();
    window.raise();
    window.activateWindow();
    return waitUntil(
        [&] {
            return window.windowHandle() && window.windowHandle()->isExposed() &&
                   (window.isActiveWindow() || QApplication::activePopupWidget() == &window);
        },
        5000);
}

// Pixels of the focused picture that show a ring the unfocused one lacks: changed, and of the ring's hue
// (an antialiased ring over any ground keeps it). The ring is ours (the accent) on the controls we draw
// and the widget style's highlight on the stock ones.
inline int ringPixels(const QImage& focused, const QImage& unfocused, const QRect& area,
                      const QList<QColor>& rings) {
    int count = 0;
    const QRect within = area.intersected(focused.rect()).intersected(unfocused.rect());
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = unfocused.pixelColor(x, y);
            const int change = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                         std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            if (change < 24 || a.alphaF() < 0.3f || a.hsvSaturationF() < 0.3f || a.valueF() < 0.3f) continue;
            for (const QColor& ring : rings) {
                const int apart = std::abs(a.hsvHue() - ring.hsvHue());
                if (std::min(apart, 360 - apart) <= 16) {
                    ++count;
                    break;
                }
            }
        }
    return count;
}

// Tab from the first stop through every stop and back to the first, then Shift+Tab back round; each
// stop must have the keyboard and show a ring where it was plain before. Then each key does its action.
// Failures name the stop.
inline void walk(QWidget& window, const std::vector<WalkStop>& stops) {
    ASSERT_FALSE(stops.empty());
    ASSERT_TRUE(activate(window));
    const auto focusOn = [](const WalkStop& stop) {
        return waitUntil([&] { return QApplication::focusWidget() == stop.control(); }, 3000);
    };
    // The first stop by a real Tab from the last one: only a key tells the widget style that the
    // keyboard moves the focus, so stock controls show theirs.
    stops.back().control()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focusOn(stops.back())) << describe(QApplication::focusWidget());
    if (stops.size() == 1) window.setFocus(Qt::OtherFocusReason);
    for (int press = 1; press <= stops.back().sections; ++press)
        ASSERT_TRUE(pressKey(QStringLiteral("Tab")));
    ASSERT_TRUE(focusOn(stops.front()))
        << "Tab from " << stops.back().name << " went to " << describe(QApplication::focusWidget())
        << ", not " << stops.front().name;

    // Each stop drawn with the keyboard, then without it: once Tab has moved on, or for a lone stop,
    // which Tab comes back to, with the keyboard on the window.
    std::vector<QImage> focused, unfocused;
    for (size_t i = 0; i < stops.size(); ++i) {
        const WalkStop& here = stops[i];
        QWidget* control = here.control();
        focused.push_back(control->grab().toImage());
        if (stops.size() == 1) {
            window.setFocus(Qt::OtherFocusReason);
            unfocused.push_back(control->grab().toImage());
        }
        for (int press = 1; press <= here.sections; ++press)
            ASSERT_TRUE(pressKey(QStringLiteral("Tab")));
        const WalkStop& next = stops[(i + 1) % stops.size()];
        EXPECT_TRUE(focusOn(next)) << "Tab from " << here.name << " went to "
                                   << describe(QApplication::focusWidget()) << ", not " << next.name;
        if (QApplication::focusWidget() != next.control()) return;
        if (stops.size() > 1) unfocused.push_back(control->grab().toImage());
    }
    for (size_t i = 0; i < stops.size(); ++i) {
        const WalkStop& stop = stops[i];
        QWidget* control = stop.control();
        const qreal ratio = focused[i].devicePixelRatio();
        const QRect area = stop.ringArea ? stop.ringArea() : control->rect();
        const QRect pixels(QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
                           QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
        const QList<QColor> rings{focusRingColor(Environment::of(control).appearance),
                                  control->palette().color(QPalette::Active, QPalette::Highlight)};
        const int found = ringPixels(focused[i], unfocused[i], pixels, rings);
        // At least half the area's edge: a ring round the control, not a stray change.
        EXPECT_GE(found, (pixels.width() + pixels.height())) << stop.name << ": no focus ring";
        if (found < pixels.width() + pixels.height()) {
            // The two pictures, to look at.
            const QString stem =
                QStringLiteral(VELLMORA_BINARY_DIR "/walks/%1").arg(QString::fromStdString(stop.name));
            QDir().mkpath(QStringLiteral(VELLMORA_BINARY_DIR "/walks"));
            focused[i].save(stem + QStringLiteral("-focused.png"));
            unfocused[i].save(stem + QStringLiteral("-plain.png"));
        }
    }

    stops.front().control()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focusOn(stops.front()));
    for (size_t back = 1; back <= stops.size(); ++back) {
        const WalkStop& expected = stops[(stops.size() - back) % stops.size()];
        ASSERT_TRUE(pressKey(QStringLiteral("shift+Tab")));
        EXPECT_TRUE(focusOn(expected))
            << "Shift+Tab went to " << describe(QApplication::focusWidget()) << ", not " << expected.name;
        if (QApplication::focusWidget() != expected.control()) return;
    }

    // Last stop first: a key that changes what the window shows (a chip opening its row) then hides no
    // stop still to come. A key that closes the window (Cancel, Save) is pressed on it shown again.
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        const WalkStop& stop = *it;
        if (!stop.action) continue;
        // Back from a dialog the last key opened, the window may still be taking the keyboard back.
        ASSERT_TRUE(activate(window)) << "again before " << stop.name;
        QApplication::processEvents();
        stop.control()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusOn(stop)) << stop.name;
        const Done done = stop.action();
        ASSERT_TRUE(pressKey(QString::fromLatin1(stop.key)));
        EXPECT_TRUE(waitUntil(done, 3000)) << stop.key << " on " << stop.name << " did nothing";
    }
}

} // namespace test

// SPDX-License-Identifier: MIT
// Every window of the application with the names people really have (80-character app names, a rule
// with five apps, German words) on the screen and at the scale this run was given: each window on the
// screen, every child inside its window, no two laid-out siblings on top of each other, and every
// control reachable, scrolling where the window scrolls. One table per kind of fault.
#include "Engine/AppModel.h"
#include "Onboarding/OnboardingState.h"
#include "Onboarding/OnboardingWindow.h"
#include "PopoverFixture.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/SettingsView.h"
#include "Settings/SettingsWindow.h"
#include "Style/ScrollBarStyle.h"
#include "Style/Theme.h"
#include "TestSupport.h"
#include "Tray/DurationChips.h"
#include "Tray/PopoverView.h"
#include "Tray/PopoverWindow.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using popover::Fixture;

namespace {

const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

// Names as desktop entries really spell them, the longest about 80 characters.
const QList<AppRef> longApps{
    {"org.libreoffice.LibreOffice.writer", "LibreOffice Writer"},
    {"org.gimp.GIMP", "GNU Image Manipulation Program"},
    {"code", "Visual Studio Code"},
    {"com.example.Tabellen",
     "Äpfel und Birnen Tabellenkalkulation – Gemeinschaftsausgabe für Arbeitsgruppen (Flatpak)"},
    {"org.kde.kdenlive", "Kdenlive Videobearbeitung"},
};

QList<Rule> realRules() {
    Rule five(Rule::Kind::appsRunning);
    five.apps = longApps;
    Rule longOne(Rule::Kind::appFrontmost);
    longOne.apps = {longApps[3]};
    Rule three(Rule::Kind::appsRunning);
    three.apps = longApps.mid(0, 3);
    Rule off(Rule::Kind::cpu);
    off.isEnabled = true;
    Rule schedule(Rule::Kind::schedule);
    schedule.schedule.weekdays = {1, 2, 3, 4, 5};
    return {five, longOne, three, off, schedule, Rule(Rule::Kind::network), Rule(Rule::Kind::powerAdapter)};
}

QString screenName() {
    const QSize s =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    const QString scale = qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")
                              ? QStringLiteral("1")
                              : qEnvironmentVariable("QT_SCALE_FACTOR");
    return QStringLiteral("%1x%2@%3").arg(s.width()).arg(s.height()).arg(scale);
}

bool exposed(QWidget& window) {
    return test::waitUntil(
        [&] { return window.isVisible() && window.windowHandle() && window.windowHandle()->isExposed(); },
        3000);
}

QString nameOf(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->accessibleName().isEmpty())
        name += QStringLiteral(" \"") + w->accessibleName() + QLatin1Char('"');
    else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return name;
}

// The viewport a widget scrolls in, if any: it is measured against the viewport's width only, as its
// height is what scrolls.
QWidget* scrollingViewport(const QWidget* w, const QWidget* top) {
    for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p)
            return p;
    return nullptr;
}

bool shows(const QWidget* w, const QWidget* top) {
    return !w->isWindow() && w->isVisibleTo(top) && w->width() > 0 && w->height() > 0;
}

// A window on screen and every child inside it.
QStringList outside(QWidget& top) {
    QStringList faults;
    const QRect room = top.screen()->availableGeometry();
    if (!room.contains(top.frameGeometry()))
        faults << QStringLiteral("window %1 beyond the screen's %2")
                      .arg(QDebug::toString(top.frameGeometry()), QDebug::toString(room));
    for (QWidget* w : top.findChildren<QWidget*>()) {
        if (!shows(w, &top)) continue;
        QWidget* clip = scrollingViewport(w, &top);
        const QRect r(w->mapTo(clip ? clip : &top, QPoint()), w->size());
        const QRect c = clip ? clip->rect() : top.rect();
        const bool fits = clip ? r.left() >= c.left() && r.right() <= c.right() : c.contains(r);
        if (!fits)
            faults << nameOf(w) + QStringLiteral(" at ") + QDebug::toString(r) + QStringLiteral(" outside ") +
                          QDebug::toString(c);
    }
    return faults;
}

// Two widgets one box layout places side by side or one above the other never cover each other.
QStringList overlapping(QWidget& top) {
    QStringList faults;
    QList<QWidget*> parents = top.findChildren<QWidget*>();
    parents.prepend(&top);
    for (QWidget* parent : parents) {
        auto* box = qobject_cast<QBoxLayout*>(parent->layout());
        if (!box || (parent != &top && !shows(parent, &top))) continue;
        QList<QWidget*> placed;
        std::function<void(QLayout*)> collect = [&](QLayout* layout) {
            for (int i = 0; i < layout->count(); ++i) {
                QLayoutItem* item = layout->itemAt(i);
                if (QWidget* w = item->widget(); w && shows(w, &top))
                    placed << w;
                else if (auto* inner = qobject_cast<QBoxLayout*>(item->layout()))
                    collect(inner);
            }
        };
        collect(box);
        for (qsizetype i = 0; i < placed.size(); ++i)
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                if (placed[i]->geometry().intersects(placed[j]->geometry()))
                    faults << nameOf(placed[i]) + QStringLiteral(" covers ") + nameOf(placed[j]);
    }
    return faults;
}

bool isControl(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           w->focusPolicy() & Qt::TabFocus;
}

// Every control can be brought into view: scrolled to where it scrolls, it is whole inside the window.
QStringList unreachable(QWidget& top) {
    QStringList faults;
    for (QWidget* w : top.findChildren<QWidget*>()) {
        if (!shows(w, &top) || !isControl(w) || qobject_cast<QScrollBar*>(w)) continue;
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue; // the field's own editor
        if (QWidget* viewport = scrollingViewport(w, &top))
            if (auto* area = qobject_cast<QScrollArea*>(viewport->parentWidget()))
                area->ensureWidgetVisible(w, 0, 0);
        QWidget* clip = scrollingViewport(w, &top);
        if (clip && w->height() > clip->height()) continue; // a focusable page that scrolls as a whole
        const QRect r(w->mapTo(clip ? clip : &top, QPoint()), w->size());
        const QRect inWindow(w->mapTo(&top, QPoint()), w->size());
        if (!(clip ? clip->rect() : top.rect()).contains(r) || !top.rect().contains(inWindow))
            faults << nameOf(w) + QStringLiteral(" cannot be brought into view (") +
                          QDebug::toString(inWindow) + QLatin1Char(')');
    }
    return faults;
}

struct Shown {
    QString name;
    std::function<QWidget*()> window; // shown and laid out
};

struct Windows : ::testing::Test {
    static void SetUpTestSuite() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    static void TearDownTestSuite() { QLocale::setDefault(QLocale::c()); }

    void SetUp() override {
        f.settings->setRules(realRules());
        f.sensors.lowPower = true;
        f.sensors.send(SensorEvent::lowPowerModeChanged());
        f.model->start(DurationChoice::preset(DurationPreset::hours2), PowerSession::Source::manual);
    }

    void save(QWidget& window, const QString& name) {
        const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
        QDir().mkpath(dir);
        window.grab().save(dir + QStringLiteral("/fit-%1-%2.png").arg(name, screenName()));
    }

    // Each window the application shows, in the state that makes it largest.
    std::vector<Shown> windows() {
        std::vector<Shown> all;
        for (SettingsPane pane :
             {SettingsPane::general, SettingsPane::rules, SettingsPane::safety, SettingsPane::about})
            all.push_back({QStringLiteral("settings-%1").arg(int(pane)), [this, pane]() -> QWidget* {
                               if (!settings) settings = std::make_unique<SettingsWindow>(*f.model);
                               settings->show(pane);
                               return settings->window();
                           }});
        all.push_back({QStringLiteral("rule-editor-five-apps"), [this]() -> QWidget* {
                           editor = std::make_unique<RuleEditorDialog>(realRules().first(), false, nullptr,
                                                                       sources);
                           editor->show();
                           return editor.get();
                       }});
        all.push_back({QStringLiteral("rule-editor-schedule"), [this]() -> QWidget* {
                           editor =
                               std::make_unique<RuleEditorDialog>(realRules()[4], false, nullptr, sources);
                           editor->show();
                           return editor.get();
                       }});
        all.push_back({QStringLiteral("app-picker"), [this]() -> QWidget* {
                           picker = std::make_unique<AppPickerDialog>(longApps, nullptr, sources);
                           picker->show();
                           return picker.get();
                       }});
        all.push_back({QStringLiteral("popover"), [this]() -> QWidget* {
                           popup = new PopoverWindow(new PopoverView(*f.model));
                           const QRect screen = QGuiApplication::primaryScreen()->geometry();
                           popup->showAt(QRect(screen.right() - 200, screen.top(), 24, 24));
                           return popup.data();
                       }});
        for (int page = 0; page < 4; ++page)
            all.push_back({QStringLiteral("walkthrough-%1").arg(page), [this, page]() -> QWidget* {
                               if (!walkthrough)
                                   walkthrough = std::make_unique<OnboardingWindow>(std::nullopt);
                               while (rawValue(walkthrough->state().step()) < page)
                                   walkthrough->state().next();
                               walkthrough->showWindow();
                               test::spin(1200); // the page slides in
                               return walkthrough->window();
                           }});
        return all;
    }

    void check(const char* fault, const std::function<QStringList(QWidget&)>& find) {
        for (const Shown& shown : windows()) {
            QWidget* window = shown.window();
            ASSERT_TRUE(exposed(*window)) << shown.name.toStdString();
            test::spin(300); // slide-ins, fades and the app scan settle
            save(*window, shown.name);
            const QStringList faults = find(*window);
            EXPECT_TRUE(faults.isEmpty())
                << fault << " in " << shown.name.toStdString() << " on " << screenName().toStdString()
                << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }

    Fixture f;
    std::unique_ptr<SettingsWindow> settings;
    std::unique_ptr<RuleEditorDialog> editor;
    std::unique_ptr<AppPickerDialog> picker;
    QPointer<PopoverWindow> popup;
    std::unique_ptr<OnboardingWindow> walkthrough;
};

} // namespace

TEST_F(Windows, StayOnTheScreenWithEveryChildInside) {
    check("children outside", outside);
}

TEST_F(Windows, NeverLaySiblingsOverEachOther) {
    check("overlapping siblings", overlapping);
}

TEST_F(Windows, BringEveryControlIntoView) {
    check("unreachable controls", unreachable);
}

// A popover shorter than its view opens at what it is for: the main button and the duration chips.
TEST_F(Windows, APopoverThatScrollsOpensAtItsMainButtonAndChips) {
    auto* view = new PopoverView(*f.model);
    popup = new PopoverWindow(view);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    popup->showAt(QRect(screen.right() - 200, screen.top(), 24, 24));
    ASSERT_TRUE(exposed(*popup));
    test::spin(300);
    EXPECT_LE(popup->frameGeometry().height(), popup->screen()->availableGeometry().height());
    QWidget* viewport = popup->scrollArea()->viewport();
    for (QWidget* w :
         {static_cast<QWidget*>(view->primaryButton()), static_cast<QWidget*>(view->durationChips())}) {
        const QRect r(w->mapTo(viewport, QPoint()), w->size());
        EXPECT_TRUE(viewport->rect().contains(r))
            << nameOf(w).toStdString() << " at " << QDebug::toString(r).toStdString();
    }
}

// Scrolled to its end, the popover keeps its rounded ground and shows the style's own thin scroll bar.
TEST_F(Windows, AScrolledPopoverKeepsItsCornersAndItsOwnScrollBar) {
    // A top panel that leaves 400 points below it, as a 1280×720 screen at twice the size does, so the
    // popover scrolls on every screen of the run.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    // A white desktop behind, so a dark edge along the cut corners would show.
    QWidget desktop;
    desktop.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    desktop.setStyleSheet(QStringLiteral("background: white"));
    desktop.setGeometry(screen);
    desktop.show();
    ASSERT_TRUE(exposed(desktop));
    QWidget panel;
    panel.setWindowFlags(Qt::FramelessWindowHint);
    panel.setStyleSheet(QStringLiteral("background: white"));
    panel.setGeometry(screen.left(), screen.top(), screen.width(), 24);
    panel.show();
    ASSERT_TRUE(exposed(panel));
    const int reserved = std::max(0, qRound((screen.height() - 400) * scale));
    const QString strut = QStringLiteral("0, 0, %1, 0, 0, 0, 0, 0, 0, %2, 0, 0")
                              .arg(reserved)
                              .arg(qRound(screen.width() * scale) - 1);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(panel.winId()), QStringLiteral("-f"),
                 QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"), QStringLiteral("-set"),
                 QStringLiteral("_NET_WM_STRUT_PARTIAL"), strut});
    ASSERT_TRUE(xprop.waitForFinished(5000) && xprop.exitCode() == 0) << "xprop is missing";

    auto* view = new PopoverView(*f.model);
    popup = new PopoverWindow(view);
    popup->showAt(QRect(screen.right() - 200, screen.top(), 24, 24));
    ASSERT_TRUE(exposed(*popup));
    test::spin(300);
    QScrollBar* bar = popup->scrollArea()->verticalScrollBar();
    ASSERT_LE(popup->height(), 400);
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    test::spin(200);
    const QImage image = popup->grab().toImage();
    image.save(QStringLiteral(VELLMORA_BINARY_DIR "/gallery/fit-popover-scrolled-%1.png").arg(screenName()));
    const double dpr = image.devicePixelRatio();
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    const QColor ground = Theme::windowBackground(Appearance::light);

    // The ground reaches the window's bottom edge.
    const int bottom = image.height() - 1;
    EXPECT_EQ(at(image.width() / 2, bottom - qRound(4 * dpr)), ground);

    // On screen the corners are cut round at the window's own edges, above and below: the desktop shows
    // in each, and nothing along the cut is darker than the thumb (no soft edge left dark).
    const QRect frame = popup->geometry();
    constexpr int box = 16;
    const struct {
        QPoint origin, corner; // the box's top left; the corner within it
    } corners[] = {{frame.topLeft(), {0, 0}},
                   {{frame.right() - box + 1, frame.top()}, {box - 1, 0}},
                   {{frame.left(), frame.bottom() - box + 1}, {0, box - 1}},
                   {frame.bottomRight() - QPoint(box - 1, box - 1), {box - 1, box - 1}}};
    for (const auto& c : corners) {
        const QImage seen =
            QGuiApplication::primaryScreen()->grabWindow(0, c.origin.x(), c.origin.y(), box, box).toImage();
        const double seenScale = double(seen.width()) / box;
        EXPECT_EQ(seen.pixel((QPointF(c.corner) * seenScale).toPoint()), qRgb(255, 255, 255))
            << "the corner at " << c.origin.x() << "," << c.origin.y();
        int darkest = 255;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                darkest = std::min(darkest, qGray(seen.pixel(x, y)));
        EXPECT_GT(darkest, 120) << "a dark edge at the corner at " << c.origin.x() << "," << c.origin.y();
    }

    // The bar: one thin thumb on the popover's own ground, at the end of a clear track, no arrows, clear
    // of the rounded corner below it.
    EXPECT_EQ(bar->width(), ScrollBarStyle::extent);
    const QRect track(bar->mapTo(popup.data(), QPoint()) * dpr, bar->size() * dpr);
    const int middle = track.center().x();
    const int inset = qRound(ScrollBarStyle::endInset * dpr);
    QList<int> inked;
    for (int y = track.top() + inset; y <= track.bottom() - inset; ++y)
        if (at(middle, y) != ground) inked << y;
    ASSERT_FALSE(inked.isEmpty()) << "no thumb";
    EXPECT_EQ(inked.last() - inked.first() + 1, inked.size()) << "one thumb, nothing else on the track";
    EXPECT_GT(inked.first(), track.top() + inset) << "a clear track above the thumb";
    EXPECT_GE(inked.size(), qRound(ScrollBarStyle::shortestThumb * dpr) - 2);
    EXPECT_GE(inked.last(), track.bottom() - inset - 2) << "scrolled to the end";
    const QColor thumbInk = at(middle, inked[inked.size() / 2]);
    for (int y = track.bottom() - inset + 2; y <= track.bottom(); ++y)
        EXPECT_NE(at(middle, y), thumbInk) << "the thumb runs into the corner at " << y;
    const int across = inked[inked.size() / 2];
    int thick = 0;
    for (int x = track.left(); x <= track.right(); ++x)
        thick += at(x, across) != ground;
    EXPECT_LE(thick, qRound(ScrollBarStyle::thumbBreadth * dpr) + 2);
}

// SPDX-License-Identifier: MIT
#include "MenuBar/StatusItemController.h"

#include "Engine/AppModel.h"
#include "Engine/LeftClickAction.h"
#include "Engine/SettingsStore.h"
#include "MenuBar/CountdownHeader.h"
#include "MenuBar/MenuBarController.h"
#include "MenuBar/PopoverView.h"
#include "Shell/SpokenDuration.h"
#include "Shell/TimeTexts.h"
#include "Style/Environment.h"
#include "Style/Theme.h"
#include "Style/WakeOwl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTimer>

namespace {

// Judges the panel by the application's window colour: lightness runs from 0 to 255, so 127 counts
// as dark and 128 as light.
Appearance panelAppearance() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? Appearance::dark : Appearance::light;
}

} // namespace

StatusItemController::StatusItemController(AppModel& model, std::function<void(SettingsPane)> openSettings)
    : model(model), openSettings(std::move(openSettings)), bar(std::make_unique<MenuBarController>()),
      self(std::make_shared<StatusItemController*>(this)) {
    // The callbacks hold a weak reference to a shared cell that contains this controller's
    // address, not the address itself. Each one checks twice: that the cell still exists, and that
    // the destructor has not set its content to null.
    std::weak_ptr<StatusItemController*> weak = self;
    bar->popoverContent = [weak]() -> QWidget* {
        auto alive = weak.lock();
        return alive && *alive ? (*alive)->makePopoverView() : nullptr;
    };
    bar->onPrimaryClick = [weak] {
        if (auto alive = weak.lock(); alive && *alive) (*alive)->handleClick(true);
    };
    bar->onSecondaryClick = [weak] {
        if (auto alive = weak.lock(); alive && *alive) (*alive)->handleClick(false);
    };
    bar->onPopoverVisibilityChange = [weak](bool visible) {
        if (auto alive = weak.lock(); alive && *alive) {
            (*alive)->model.setPopoverVisible(visible);
            (*alive)->model.refreshTickers();
        }
    };
    // The first refresh draws the initial label and also arms the observation, without which no
    // later change of the model would reach the icon.
    refresh();
}

StatusItemController::~StatusItemController() {
    *self = nullptr;
    // The observed objects are references to the model and its parts, which this controller does
    // not own, so its pending observations are withdrawn here. Clearing the cell beforehand also
    // covers a refresh already queued by a timer.
    for (auto& [source, token] : watching)
        source->unobserve(token);
}

// The comparison swaps the roles of the two clicks with the setting. If the left click is set to
// the popover, primary opens it and secondary toggles; otherwise primary toggles and secondary
// opens it.
void StatusItemController::handleClick(bool primary) {
    const bool opensPopover = primary == (model.settings().leftClickAction() == LeftClickAction::popover);
    if (opensPopover) {
        // A shown popover is closed, so the same click works as a switch. One that closed a moment
        // ago stays closed: otherwise the click that dismissed it would open it again at once.
        if (bar->isPopoverShown())
            bar->closePopover();
        else if (!bar->popoverClosedJustNow())
            bar->showPopover();
        return;
    }
    bar->closePopover();
    model.toggle(PowerSession::Source::manual);
}

// Builds a new view on each call. The close action captures the menu bar object directly, without
// the weak check used elsewhere, so it must not run after this controller has destroyed that
// object.
QWidget* StatusItemController::makePopoverView() {
    MenuBarController* menu = bar.get();
    return new PopoverView(model, openSettings, [menu] { menu->closePopover(); });
}

// The order of the checks matters: no session comes first, then sessions that hold no lock, and
// only then the wording with a reason, which relies on sessions not being empty. With several
// sessions, the reason is that of the first.
QString StatusItemController::statusDescription() const {
    const auto sessions = model.power().sessions();
    if (sessions.empty()) return QStringLiteral("Not keeping awake");
    if (model.power().holdsNothing()) return CountdownHeader::noLockText();
    const QString& reason = sessions.front().reason;
    const auto remaining = model.remaining();
    if (!remaining) return QStringLiteral("Keeping awake until stopped (") + reason + QStringLiteral(")");
    return QStringLiteral("Keeping awake, ") + spokenDuration(*remaining) + QStringLiteral(" left (") +
           reason + QStringLiteral(")");
}

StatusItemController::Label StatusItemController::makeLabel() const {
    Label label;
    label.isActive = model.power().isActive();
    label.isTinted = model.settings().tintIconWhenActive();
    // The text stays empty when the setting is off or no remaining time exists, as in a session
    // that runs until stopped. The description below carries the remaining time regardless of this
    // setting.
    if (model.settings().showTimeInMenuBar())
        if (const auto remaining = model.remaining()) label.text = menuBarRemainingText(*remaining);
    label.accessibilityValue = statusDescription();
    return label;
}

void StatusItemController::armObservation() {
    // One-shot: the first change of anything the label reads schedules one refresh a turn later.
    for (auto& [source, token] : watching)
        source->unobserve(token);
    watching.clear();
    std::weak_ptr<StatusItemController*> weak = self;
    // Whichever source changes first withdraws the observations on the others too, so a burst of
    // changes queues a single refresh. The zero-delay timer lets the code making the change finish
    // before the label is read, and refresh() then arms a new round.
    auto fire = [weak] {
        auto alive = weak.lock();
        if (!alive || !*alive) return;
        StatusItemController* me = *alive;
        for (auto& [source, token] : me->watching)
            source->unobserve(token);
        me->watching.clear();
        QTimer::singleShot(0, [weak] {
            if (auto again = weak.lock(); again && *again) (*again)->refresh();
        });
    };
    // The casts give the three pointers one common type, which the braced list needs. A new source
    // read by makeLabel() must be added here, or its changes will not update the icon.
    for (Observable* source : {static_cast<Observable*>(&model), static_cast<Observable*>(&model.power()),
                               static_cast<Observable*>(&model.settings())})
        watching.emplace_back(source, source->observeOnce(fire));
}

void StatusItemController::refresh() {
    const Label label = makeLabel();
    // Must come before the early return: the observations are used up once they fire, so returning
    // on an unchanged label without arming again would end the updates.
    armObservation();
    if (shown && *shown == label) return;
    shown = label;
    draw(label);
}

void StatusItemController::draw(const Label& label) {
    ++redraws;
    const bool awake = label.isActive;
    // A tint needs both an active state and the setting; in the other cases it stays empty, and
    // the symbolic icon name is passed along instead of an empty string.
    const std::optional<QColor> tint = label.isActive && label.isTinted
                                           ? std::optional(Theme::accentNSColor(panelAppearance()))
                                           : std::nullopt;
    // Untinted, hosts that recolour symbolic icons paint the themed owl in the panel's own colour.
    bar->setIcon(
        [awake, tint](int height, double dpr) { return WakeOwl::panelImage(awake, tint, height, dpr); },
        tint ? QString() : WakeOwl::symbolicIconName(awake));
    updateMenu(label.isActive);
    bar->setTitle(label.text);
    bar->setToolTip(label.accessibilityValue);
}

// Rebuilds the whole menu, because the toggle's wording depends on isActive. The helper takes a
// plain function pointer, so the entries cannot capture anything and receive the controller only
// after the weak check has passed.
void StatusItemController::updateMenu(bool isActive) {
    std::weak_ptr<StatusItemController*> weak = self;
    auto with = [weak](void (*act)(StatusItemController&)) {
        return [weak, act] {
            if (auto alive = weak.lock(); alive && *alive) act(**alive);
        };
    };
    // The popover first, then the keep-awake toggle: together with the left click, every host reaches
    // both whatever the left-click setting.
    bar->setMenu({
        {QObject::tr("Open Vellmora"), false, true,
         with([](StatusItemController& c) { c.bar->showPopover(); })},
        {isActive ? QObject::tr("Stop") : QObject::tr("Keep Awake"), false, true,
         with([](StatusItemController& c) {
             // Same order as a toggling click in handleClick(): the popover closes first, then the
             // model toggles.
             c.bar->closePopover();
             c.model.toggle(PowerSession::Source::manual);
         })},
        {QString(), true, true, {}},
        {QObject::tr("Settings\u2026"), false, true, with([](StatusItemController& c) {
             if (c.openSettingsWindow) c.openSettingsWindow();
         })},
        {QObject::tr("Quit Vellmora"), false, true, with([](StatusItemController& c) {
             // A quit callback, when set, replaces the normal application exit.
             if (c.quit)
                 c.quit();
             else
                 QCoreApplication::quit();
         })},
    });
}

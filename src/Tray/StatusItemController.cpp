// SPDX-License-Identifier: MIT
#include "Tray/StatusItemController.h"

#include "Engine/AppModel.h"
#include "Engine/LeftClickAction.h"
#include "Engine/SettingsStore.h"
#include "Engine/StatusTexts.h"
#include "Engine/TimeTexts.h"
#include "Platform/ColourSchemeWatcher.h"
#include "Platform/StatusNotifierItem.h"
#include "Style/Appearance.h"
#include "Style/Theme.h"
#include "Style/WakeOwl.h"
#include "Tray/PopoverView.h"
#include "Tray/TrayController.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTimer>

namespace {

// Judges by the application palette's window colour: a lightness (0 to 255) below 128 counts as
// dark, so #303030, at 48, is dark.
Appearance panelAppearance() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? Appearance::dark : Appearance::light;
}

} // namespace

// Connects every source of change first and then refreshes directly, so the icon, menu and tooltip
// are set before the constructor returns instead of a turn later.
StatusItemController::StatusItemController(AppModel& model)
    : model(model), bar(std::make_unique<TrayController>()) {
    // The controller owns the item, so the item's callbacks cannot outlive it.
    bar->popoverContent = [this] { return makePopoverView(); };
    connect(bar.get(), &TrayController::primaryClicked, this, [this] { handleClick(true); });
    connect(bar.get(), &TrayController::secondaryClicked, this, [this] { handleClick(false); });
    connect(bar.get(), &TrayController::popoverVisibilityChanged, this, [this](bool visible) {
        // Within the constructor a bare model would name the parameter, which this lambda does not
        // capture; this->model reaches the member.
        this->model.setPopoverVisible(visible);
        this->model.refreshTickers();
    });
    connect(&model, &AppModel::stateChanged, this, &StatusItemController::scheduleRefresh);
    connect(&model.power(), &PowerAssertionManager::stateChanged, this,
            &StatusItemController::scheduleRefresh);
    connect(&model.settings(), &SettingsStore::stateChanged, this, &StatusItemController::scheduleRefresh);
    // The owl follows the desktop's colours: a tinted owl takes the new appearance's accent, and a host
    // that recolours the themed owl reads it again.
    connect(new ColourSchemeWatcher(QDBusConnection::sessionBus(), this), &ColourSchemeWatcher::schemeChanged,
            this, [this] {
                // A label holds no colours, so after a scheme change it can equal the one shown.
                // Without this reset, refresh() would return early and leave the old accent on the
                // owl.
                shown.reset();
                refresh();
                bar->item().announceIcon();
            });
    refresh();
}

StatusItemController::~StatusItemController() {
    // The item closes its popover as it goes; that is no longer news for the model.
    bar->popoverContent = nullptr;
    // This body runs before bar is destroyed, so nothing bar emits on its way out can call the
    // lambdas above on a half-destroyed controller.
    disconnect(bar.get(), nullptr, this, nullptr);
}

// Comparing the two booleans swaps the buttons' roles with the setting. With popover chosen, the
// primary click gives true == true and opens it; with another action chosen, the secondary click
// gives false == false and opens it. The remaining click toggles keep-awake.
void StatusItemController::handleClick(bool primary) {
    const bool opensPopover = primary == (model.settings().leftClickAction() == LeftClickAction::popover);
    if (opensPopover) {
        // A click outside a popup dismisses it, so a click on the icon may find the popover
        // already gone. Without the check for a recent close, the click meant to close it would
        // open it again.
        if (bar->isPopoverShown())
            bar->closePopover();
        else if (!bar->popoverClosedJustNow())
            bar->showPopover();
        return;
    }
    bar->closePopover();
    model.toggle(PowerSession::Source::manual);
}

// Runs through popoverContent. The view is created without a parent, so the caller has to take
// ownership.
QWidget* StatusItemController::makePopoverView() {
    TrayController* menu = bar.get();
    auto* view = new PopoverView(model);
    connect(view, &PopoverView::closeRequested, menu, &TrayController::closePopover);
    connect(view, &PopoverView::settingsRequested, this, &StatusItemController::settingsRequested);
    connect(view, &PopoverView::quitRequested, this, &StatusItemController::quitRequested);
    return view;
}

QString StatusItemController::statusDescription() const {
    const auto sessions = model.power().sessions();
    // Only the first session's reason is used, and front() must not be called on an empty list.
    KeepAwakeStatus status{!sessions.empty(), model.power().holdsNothing(), model.remaining(),
                           sessions.empty() ? QString() : sessions.front().reason};
    return status.sentence(KeepAwakeStatus::Form::tooltip);
}

StatusItemController::Label StatusItemController::makeLabel() const {
    Label label;
    label.isActive = model.power().isActive();
    // Sessions can be active while nothing is held: the menu then offers Stop, but the owl is not
    // drawn awake.
    label.looksAwake = label.isActive && !model.power().holdsNothing();
    label.isTinted = model.settings().tintIconWhenActive();
    // The text stays empty when the setting is off or no remaining time exists, and draw() then
    // passes that empty title on.
    if (model.settings().showTimeInPanel())
        if (const auto remaining = model.remaining()) label.text = panelRemainingText(*remaining);
    label.toolTip = statusDescription();
    return label;
}

void StatusItemController::scheduleRefresh() {
    // However many changes arrive in one turn, the label is redrawn once, a turn later.
    if (refreshPending) return;
    refreshPending = true;
    // With this as the context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so a change that arrives during refresh() schedules another
        // turn instead of being lost.
        refreshPending = false;
        refresh();
    });
}

void StatusItemController::refresh() {
    const Label label = makeLabel();
    // Whatever draw() depends on must be part of the label, or shown must be reset as for the
    // colour scheme; otherwise the change is skipped here.
    if (shown && *shown == label) return;
    shown = label;
    draw(label);
}

void StatusItemController::draw(const Label& label) {
    // Counts real draws only; refreshes that found an equal label never get here.
    ++redraws;
    const bool awake = label.looksAwake;
    // Worked out here and copied into the icon callback with awake, so the callback does not
    // depend on the label reference after draw() returns.
    const std::optional<QColor> tint =
        awake && label.isTinted ? std::optional(Theme::accent(panelAppearance())) : std::nullopt;
    // Untinted, hosts that recolour symbolic icons paint the themed owl in the panel's own colour.
    bar->setIcon(
        [awake, tint](int height, double dpr) { return WakeOwl::panelImage(awake, tint, height, dpr); },
        tint ? QString() : WakeOwl::symbolicIconName(awake));
    updateMenu(label.isActive);
    bar->setTitle(label.text);
    bar->setToolTip(label.toolTip);
}

void StatusItemController::updateMenu(bool isActive) {
    // Each action holds a guarded pointer and does nothing once the controller is gone. The
    // parameter is a plain function pointer, so the lambdas passed in cannot capture and must work
    // through c.
    auto with = [self = QPointer(this)](void (*act)(StatusItemController&)) {
        return [self, act] {
            if (self) act(*self);
        };
    };
    // The popover first, then the keep-awake toggle: together with the left click, every host reaches
    // both whatever the left-click setting.
    bar->setMenu({
        {tr("Open Vellmora"), false, true, with([](StatusItemController& c) { c.bar->showPopover(); })},
        {isActive ? tr("Stop") : tr("Keep Awake"), false, true, with([](StatusItemController& c) {
             c.bar->closePopover();
             c.model.toggle(PowerSession::Source::manual);
         })},
        {QString(), true, true, {}},
        {tr("Settings\u2026"), false, true,
         with([](StatusItemController& c) { emit c.settingsWindowRequested(); })},
        {tr("Quit Vellmora"), false, true, with([](StatusItemController& c) { emit c.quitRequested(); })},
    });
}

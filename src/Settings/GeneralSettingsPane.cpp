// SPDX-License-Identifier: MIT
#include "Settings/GeneralSettingsPane.h"

#include "Blocks/PaneLabel.h"
#include "Blocks/SwitchToggle.h"
#include "Engine/AppModel.h"
#include "Engine/DurationPreset.h"
#include "Engine/LeftClickAction.h"
#include "Engine/SettingsStore.h"
#include "Engine/TimeTexts.h"
#include "Settings/SettingBinding.h"
#include "Settings/SettingsSection.h"
#include "Settings/ShortcutRecorder.h"
#include "Style/Environment.h"
#include "Style/Symbol.h"
#include "Style/Theme.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <initializer_list>

namespace {

// Builds the general settings pane from four sections and keeps its controls in step with the
// settings store, the app model and the login registration. The pickers and the two panel icon
// switches are tied to store keys by bindSetting(), while the shortcut recorder reads and writes
// the store through two lambdas. State changes of the model or the store run readStore(), which
// renews the footers and the shortcut mark. The login switch takes its own path: a change is
// written to the registration, whose status is then read back and has the last word. The sections
// must be built before readStore() or refreshLoginItemState() runs, since both use their widgets.
SwitchToggle* makeSwitch(const QString& label, QWidget* parent) {
    auto* toggle = new SwitchToggle(label, SwitchToggle::Size::regular, parent);
    toggle->setFocusPolicy(Qt::StrongFocus);
    return toggle;
}

// The orange "Shortcut in use" mark beside the recorder.
class InUseLabel : public QWidget {
  public:
    explicit InUseLabel(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        icon = new QLabel(this);
        // The class has no Q_OBJECT, so its own tr() would look in QWidget's translation context;
        // the pane's is named instead.
        label = new QLabel(GeneralSettingsPane::tr("Shortcut in use"), this);
        label->setFont(textFont(TextStyle::callout));
        row->addWidget(icon);
        row->addWidget(label);
        setAccessibleName(label->text());
        // Needs both labels, and gives the icon its first pixmap.
        applyColour();
    }

    // The accessible name follows the text, so a screen reader hears the same state that is shown.
    void setText(const QString& value) {
        label->setText(value);
        setAccessibleName(value);
    }

  protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) applyColour();
    }

  private:
    // Orange of the appearance the palette gives; a palette change above brings the other one.
    void applyColour() {
        const QColor orange = Theme::warning(Environment::of(this).appearance);
        // The label's own text colour serves as the record of what was last applied. If it already
        // matches, the palette and the pixmap stay as they are.
        if (label->palette().color(QPalette::WindowText) == orange) return;
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, orange);
        label->setPalette(pal);
        icon->setPixmap(Symbol::pixmap(QStringLiteral("dialog-warning-symbolic"), 13, orange, 2));
    }

    QLabel* icon;
    QLabel* label;
};

} // namespace

// The model is kept by reference and must outlive the pane. In the body the plain name `autostart`
// is the parameter, which has been moved from, hence `this->autostart` for the member.
GeneralSettingsPane::GeneralSettingsPane(AppModel& model, AutostartAccess autostart, QWidget* parent)
    : QWidget(parent), model(model), autostart(std::move(autostart)) {
    // The switch starts from the registration the status shows, so showing the pane never registers the
    // entry again.
    launchAtLoginValue = this->autostart.status() == AutostartStatus::enabled;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 6, 20, 12);
    column->setSpacing(12);
    // A braced list is evaluated from left to right, so the sections are built in the order in
    // which they appear.
    for (SettingsSection* section :
         {buildLoginSection(), buildShortcutSection(), buildKeepAwakeSection(), buildPanelSection()})
        column->addWidget(section);
    column->addStretch(1);

    connect(&model, &AppModel::stateChanged, this, [this] { readStore(); });
    connect(&model.settings(), &SettingsStore::stateChanged, this, [this] { readStore(); });
    // Neither signal above has to fire for the first display: these two calls fill in the login
    // state, the footers and the shortcut mark.
    refreshLoginItemState();
    readStore();
}

SettingsSection* GeneralSettingsPane::buildLoginSection() {
    login = new SettingsSection(std::nullopt, std::nullopt, this);
    launchSwitch = makeSwitch(tr("Launch at login"), this);
    // Set before toggled() is connected, so the starting state is not taken for a user's change.
    launchSwitch->setChecked(launchAtLoginValue);
    QObject::connect(launchSwitch, &QAbstractButton::toggled, this,
                     [this](bool on) { setLaunchAtLoginValue(on); });
    login->addRow(tr("Launch at login"), launchSwitch);
    return login;
}

SettingsSection* GeneralSettingsPane::buildShortcutSection() {
    shortcut = new SettingsSection(tr("Global shortcut"), std::nullopt, this);
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Made visible or hidden by readStore(), which the constructor runs once all sections exist.
    inUse = new InUseLabel(content);
    row->addWidget(inUse);
    SettingsStore& store = model.settings();
    // The lambdas capture the store, not the pane. The store must therefore stay alive as long as
    // the recorder can call them. An empty optional is passed on to setShortcut() unchanged.
    recorder = new ShortcutRecorder(
        model.hotkeys(), [&store] { return store.shortcut(); },
        [&store](std::optional<Shortcut> value) { store.setShortcut(value); }, content);
    row->addWidget(recorder);
    shortcut->addRow(tr("Toggle keep-awake"), content);
    return shortcut;
}

SettingsSection* GeneralSettingsPane::buildKeepAwakeSection() {
    auto* section = new SettingsSection(tr("Keep awake"), std::nullopt, this);
    duration = new QComboBox(this);
    // Each item carries its enum value as data, so its meaning depends neither on its position nor
    // on the translated text. The other two pickers do the same.
    for (DurationPreset preset : allDurationPresets)
        duration->addItem(durationPresetName(preset), static_cast<int>(preset));
    bindSetting(duration, model.settings(), SettingsStore::defaultDurationKey);
    section->addRow(tr("Default duration"), duration);

    mode = new QComboBox(this);
    mode->addItem(tr("Display on"), static_cast<int>(PowerSession::Mode::display));
    mode->addItem(tr("Display can sleep"), static_cast<int>(PowerSession::Mode::system));
    bindSetting(mode, model.settings(), SettingsStore::modeKey);
    section->addRow(tr("Mode"), mode);
    return section;
}

SettingsSection* GeneralSettingsPane::buildPanelSection() {
    // The footer for a default presence only holds the place until readStore() puts in the one for
    // the model's real panel.
    auto* section = new SettingsSection(tr("Panel icon"), panelIconFooter({}), this);
    panelIcon = section;
    leftClick = new QComboBox(this);
    leftClick->addItem(tr("Toggle keep-awake"), static_cast<int>(LeftClickAction::toggle));
    leftClick->addItem(tr("Open the popover"), static_cast<int>(LeftClickAction::popover));
    bindSetting(leftClick, model.settings(), SettingsStore::leftClickActionKey);
    section->addRow(tr("Left click"), leftClick);

    showTime = makeSwitch(tr("Show remaining time next to the icon"), this);
    bindSetting(showTime, model.settings(), SettingsStore::showTimeInPanelKey);
    section->addRow(tr("Show remaining time next to the icon"), showTime);
    tintIcon = makeSwitch(tr("Tint the icon while keeping awake"), this);
    bindSetting(tintIcon, model.settings(), SettingsStore::tintIconWhenActiveKey);
    section->addRow(tr("Tint the icon while keeping awake"), tintIcon);
    return section;
}

// A panel without the item gets its own text and returns early, since advice about clicks would be
// pointless there. Otherwise one fixed sentence is followed by up to two more: a panel that shows
// the item, opens the menu on a click and shows no label gets all three, in that order.
QString GeneralSettingsPane::panelIconFooter(const PanelPresence& presence) {
    if (presence.showsNoItem()) {
        QString footer =
            tr("The panel on this desktop shows no icon for Vellmora. Open Vellmora from the app "
               "launcher instead; right-click it there to keep your computer awake or to stop.");
        // Joined through a translatable pattern, so a language can choose its own spacing or
        // order. The two-argument arg() fills both places in one pass, so a "%2" inside the first
        // text would not be replaced.
        if (presence.isGnome)
            footer = tr("%1 %2", "two sentences in a row")
                         .arg(footer, tr("The AppIndicator extension shows the owl in the top bar."));
        return footer;
    }
    QString footer = tr("A click with the other mouse button does the other action.");
    if (presence.clickOpensMenu)
        footer = tr("%1 %2", "two sentences in a row")
                     .arg(footer, tr("This panel opens the menu on a click, so the left-click choice applies "
                                     "to a double click."));
    // The tooltip sentence asks for showsItem() itself; getting past the early return above is not
    // taken as proof that the item is shown.
    if (presence.showsItem() && !presence.showsLabel)
        footer =
            tr("%1 %2", "two sentences in a row")
                .arg(footer, tr("This panel shows no text beside the icon; its tooltip has the remaining "
                                "time."));
    return footer;
}

// Brings the switch and the stored value in line with the registration. If the value differs,
// launchAtLoginChanged() finds the registration already matching and writes nothing.
void GeneralSettingsPane::refreshLoginItemState() {
    setLaunchAtLoginValue(autostart.status() == AutostartStatus::enabled);
}

// Both the user's click and a status reading come through here. After a click the switch already
// has the value, so only the second half acts; after a reading the switch may need to follow.
void GeneralSettingsPane::setLaunchAtLoginValue(bool value) {
    if (launchSwitch->isChecked() != value) {
        // Without the blocker, setChecked() would emit toggled() and enter this method a second
        // time.
        const QSignalBlocker quiet(launchSwitch);
        launchSwitch->setChecked(value);
    }
    if (launchAtLoginValue == value) return;
    // Stored before the call below, because that call can come back here through
    // refreshLoginItemState(). The comparison above then ends the round when the status agrees.
    launchAtLoginValue = value;
    launchAtLoginChanged(value);
}

// Writes only if the registration differs, then reads it back. Switching on from off calls
// setLaunchAtLogin(true); if the status is then enabled, nothing more happens. If it is not, the
// refresh sets the switch and the value back to off, and the nested call returns at the first line
// since false matches the status.
void GeneralSettingsPane::launchAtLoginChanged(bool value) {
    if (value == (autostart.status() == AutostartStatus::enabled)) return;
    autostart.setLaunchAtLogin(value);
    refreshLoginItemState();
}

// Safe to repeat: it derives all texts afresh from the model and writes no setting. Runs once from
// the constructor and then on each state change of the model or the store.
void GeneralSettingsPane::readStore() {
    panelIcon->setFooter(panelIconFooter(model.panelPresence()));
    const bool taken = model.isShortcutInUse();
    // Not the desktop's refusal of this key: it lets no app have a shortcut, so another key will not help.
    const bool unavailable = model.isShortcutUnavailable();
    // The desktop's portal decides: it did not bind it, or has not answered yet.
    const bool refused = model.isShortcutRefused();
    inUse->setVisible(taken || unavailable || refused);
    // The cast relies on buildShortcutSection() having put an InUseLabel in `inUse`; the header
    // knows it only as a QWidget. If the shortcut is both refused and taken, the mark reads "Not
    // available", in line with the footer chosen below.
    static_cast<InUseLabel*>(inUse)->setText(unavailable || refused ? tr("Not available")
                                                                    : tr("Shortcut in use"));
    // The first match wins, so the order is a ranking: a desktop that allows no shortcuts comes
    // before a refused key, then a pending answer, then a key in use. The key the desktop reports
    // is named only when none of these holds, and the general sentence is left for when it reports
    // none.
    if (unavailable)
        shortcut->setFooter(tr("This desktop does not let apps set a global shortcut. Its own keyboard "
                               "settings can run \"vellmoractl start\" or \"vellmoractl stop\" instead."));
    else if (refused)
        shortcut->setFooter(tr("The desktop did not bind this shortcut. Its own keyboard settings can "
                               "bind it, or run \"vellmoractl start\" or \"vellmoractl stop\"."));
    else if (model.isShortcutPending())
        shortcut->setFooter(tr("Waiting for the desktop to bind the shortcut."));
    else if (taken)
        shortcut->setFooter(
            tr("This shortcut is in use by the desktop or another app. Record a different one."));
    else if (!model.desktopShortcutText().isEmpty())
        shortcut->setFooter(
            tr("The desktop runs it on %1: toggles keep-awake from any app, using the default duration.")
                .arg(model.desktopShortcutText()));
    else
        shortcut->setFooter(tr("Toggles keep-awake from any app, using the default duration."));
    // Comes with every refresh, so a shortcut changed outside the recorder is passed on to it as
    // well.
    recorder->refresh();
}

// The pane connects to no signal for the login registration, so it reads the status again whenever
// it is shown.
void GeneralSettingsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLoginItemState();
}

// ActivationChange arrives both when the window gains and when it loses activation; the
// isActiveWindow() test lets only the gain through.
void GeneralSettingsPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The walkthrough, or the desktop's own settings, may have written the entry while another window
    // was in front: coming back to the window reads it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) refreshLoginItemState();
}

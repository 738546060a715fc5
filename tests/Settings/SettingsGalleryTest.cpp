// SPDX-License-Identifier: MIT
#include "Blocks/PermissionCard.h"
#include "Blocks/SwitchToggle.h"
#include "FakeHotkeys.h"
#include "PopoverFixture.h"
#include "Settings/AboutSettingsPane.h"
#include "Settings/EmptyState.h"
#include "Settings/PanelHeader.h"
#include "Settings/SettingsNavigation.h"
#include "Settings/SettingsSection.h"
#include "Settings/SettingsView.h"
#include "Settings/ShortcutRecorder.h"
#include "Style/Theme.h"
#include "ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <memory>

using popover::Fixture;

namespace {

// Draws the settings widgets in the light and the dark appearance, saves each picture as a PNG
// under the build directory, and checks its size and, for bare pages, its ground colour. A table
// pairs builder functions with names and sizes; the test calls each builder afresh per appearance
// and hands the widget to render(), which must show it and let its layout settle before grabbing.
// The window builders share one fixture and one navigation object, so each sets the state it needs
// just before creating its view.
QImage render(QWidget& view, Appearance appearance, QSize size) {
    view.setPalette(test::themePalette(appearance));
    view.setAutoFillBackground(true);
    view.resize(size);
    view.show();
    // Wrapped labels settle their height over a few layout passes.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    // Runs after the layout passes, so the geometry printed is the one in the picture.
    if (qEnvironmentVariableIsSet("GALLERY_DEBUG"))
        for (QWidget* w : view.findChildren<QWidget*>())
            qInfo() << w->metaObject()->className() << w->geometry() << w->isVisible()
                    << w->minimumSizeHint();
    return view.grab().toImage();
}

struct GalleryCase {
    const char* name;
    QSize size;
    // Called once per appearance, so it has to return a new widget each time; the caller owns it
    // and drops it before the next case.
    std::function<std::unique_ptr<QWidget>()> make;
    bool windowColourAtCorner = true; // a whole window has its sidebar there
};

// The layout makes the page the parent of the widgets added to it, so the page deletes them and
// the plain new calls need no matching delete.
std::unique_ptr<QWidget> blocks() {
    auto page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(new PanelHeader(QStringLiteral("New Rule"),
                                      QStringLiteral("Keeps awake while it holds"),
                                      new QPushButton(QStringLiteral("Done"))));
    auto* section =
        new SettingsSection(QStringLiteral("Panel icon"),
                            QStringLiteral("A click with the other mouse button does the other action."));
    section->addRow(QStringLiteral("Show remaining time next to the icon"),
                    new SwitchToggle(QStringLiteral("Show remaining time next to the icon")));
    section->addRow(QStringLiteral("Tint the icon while keeping awake"),
                    new SwitchToggle(QStringLiteral("Tint the icon while keeping awake")));
    column->addWidget(section);
    column->addWidget(new EmptyState(QStringLiteral("bolt-automatic"), QStringLiteral("No Rules"),
                                     QStringLiteral("A long message that wraps onto several centred lines, "
                                                    "shown in full and never cut off.")));
    // Takes up the spare height, so the blocks stay at the top instead of spreading over the page.
    column->addStretch(1);
    return page;
}

// A permission that answers at once.
class FixedAuthority : public PermissionAuthority {
  public:
    explicit FixedAuthority(PermissionStatus s) : status(s) {}
    // Calls done before returning, whichever permission is asked for, so the answer needs no turn
    // of the event loop.
    void currentStatus(Permission, QObject*, std::function<void(PermissionStatus)> done) override {
        done(status);
    }
    PermissionStatus status;
};

// The page outlives this call, so the authorities and hot keys passed to its widgets by name are
// static: locals would be gone by the time the page is drawn. Both appearances therefore use the
// same three objects.
std::unique_ptr<QWidget> controls() {
    static FixedAuthority granted(PermissionStatus::granted);
    static FixedAuthority noServer(PermissionStatus::unavailable);
    static test::FakeHotkeys hotkeys;
    auto page = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(page.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* section = new SettingsSection(QStringLiteral("Global shortcut"), std::nullopt);
    const std::optional<Shortcut> none;
    const std::optional<Shortcut> set =
        Shortcut(KEY_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const auto ignore = [](auto) {};
    // The readers hold copies of the shortcuts, so they still work once this function has
    // returned.
    const auto readNone = [none] { return none; };
    const auto readSet = [set] { return set; };
    section->addRow(QStringLiteral("No shortcut"), new ShortcutRecorder(hotkeys, readNone, ignore));
    section->addRow(QStringLiteral("Set"), new ShortcutRecorder(hotkeys, readSet, ignore));
    // Four modifiers and F12, against three and W in the row above, to show whether a long
    // shortcut still fits.
    const std::optional<Shortcut> widest = Shortcut(KEY_F12, Qt::ControlModifier | Qt::AltModifier |
                                                                 Qt::ShiftModifier | Qt::MetaModifier); // F12
    const auto readWidest = [widest] { return widest; };
    section->addRow(QStringLiteral("Widest"), new ShortcutRecorder(hotkeys, readWidest, ignore));
    auto* recording = new ShortcutRecorder(hotkeys, readSet, ignore);
    section->addRow(QStringLiteral("Recording"), recording);
    // Puts this one recorder into its recording state, which is how it is drawn; nothing ends the
    // recording before the page is dropped.
    recording->toggleRecording();
    column->addWidget(section);
    column->addWidget(
        new PermissionCard(Permission::notifications, QStringLiteral("Allowed card."), granted));
    column->addWidget(
        new PermissionCard(Permission::notifications, QStringLiteral("No server card."), noServer));
    column->addStretch(1);
    return page;
}

} // namespace

TEST(SettingsGallery, RendersEachPaneInLightAndDark) {
    // The macro has to be a string literal, as it is joined to "/gallery" at compile time.
    // mkpath() also succeeds on an existing directory, so a second run overwrites the pictures.
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    Fixture f;
    SettingsNavigation navigation;
    // Returns a builder, not a widget. The pane is set when the builder runs; set while the table
    // is filled, the last entry's pane would win for all windows. The pane is captured by value
    // because the parameter is gone by then.
    const auto window = [&](SettingsPane pane) {
        return [&, pane] {
            navigation.setPane(pane);
            return std::unique_ptr<QWidget>(std::make_unique<SettingsView>(navigation, *f.model));
        };
    };
    const auto manyRules = [&] {
        QList<Rule> rules;
        // The kinds repeat in turn, and a rule is off when its index divides by three: 0, 3, 6 up
        // to 18, so 7 are off and 13 on.
        for (int i = 0; i < 20; ++i) {
            Rule r(Rule::allKinds[i % std::size(Rule::allKinds)]);
            r.apps = {AppRef{"org.gnome.Builder", "Builder"}};
            r.isEnabled = i % 3 != 0;
            rules << r;
        }
        f.settings->setRules(rules);
        return window(SettingsPane::rules)();
    };
    // Clears the rules explicitly, since the light pass leaves manyRules' twenty in the shared
    // settings and the dark pass would otherwise draw them here.
    const auto noRules = [&] {
        f.settings->setRules({});
        return window(SettingsPane::rules)();
    };
    const GalleryCase cases[] = {
        {"blocks", {490, 480}, blocks},
        {"about", {490, 480}, [] { return std::make_unique<AboutSettingsPane>(); }},
        {"controls", {490, 480}, controls},
        {"window-general", {680, 480}, window(SettingsPane::general), false},
        {"window-rules", {680, 480}, noRules, false},
        {"window-rules-many", {680, 480}, manyRules, false},
        {"window-safety", {680, 480}, window(SettingsPane::safety), false},
        {"window-about", {680, 480}, window(SettingsPane::about), false},
    };
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const GalleryCase& c : cases) {
            std::unique_ptr<QWidget> view = c.make();
            const QImage image = render(*view, appearance, c.size);
            const QString suffix = appearance == Appearance::light ? "light" : "dark";
            ASSERT_TRUE(image.save(dir + "/settings-" + c.name + "-" + suffix + ".png")) << c.name;
            // grab() gives device pixels, so this holds at a pixel ratio of 1 only; at 2 a 490 by
            // 480 page comes out as 980 by 960. A page whose minimum size is larger than its case
            // also fails here.
            EXPECT_EQ(image.size(), c.size) << c.name;
            // The ground in the appearance's window colour.
            if (c.windowColourAtCorner) {
                // Pixel (2, 2) falls inside the 20 pixel margin of the pages built above, so no
                // control covers it. rgb() leaves transparency out of the comparison.
                EXPECT_EQ(image.pixelColor(2, 2).rgb(), Theme::windowBackground(appearance).rgb()) << c.name;
            }
        }
    }
}

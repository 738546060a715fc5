// SPDX-License-Identifier: MIT
#include "PopoverFixture.h"
#include "Settings/AppPickerDialog.h"
#include "Settings/RuleEditorDialog.h"
#include "Settings/RulesSettingsPane.h"
#include "Style/Theme.h"
#include "TestSupport.h"
#include "ThemePalette.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using popover::Fixture;

namespace {

// Renders the rules pane, the rule editor and the app picker in light and dark and writes the
// pictures as PNG files under the build directory. A test builds a widget and hands it to shoot,
// which sets the palette, shows the widget, waits and grabs it; the image then goes to save and to
// expectGround. No picture is compared with a stored one: the checks cover saving, the corner
// colour and, for the dialogs, the size.
const QString root = QStringLiteral(VELLMORA_TEST_FIXTURES "/applications");
const InstalledApps::Sources sources{{root + "/home", root + "/system"}, {QStringLiteral("GNOME")}, {}};

// The rule list's alternate rows and the search field's placeholder take their colours too.
QPalette paletteFor(Appearance appearance) {
    QPalette palette = test::themePalette(appearance);
    palette.setColor(QPalette::AlternateBase, Theme::controlBackground(appearance));
    palette.setColor(QPalette::PlaceholderText, Theme::secondary(appearance));
    return palette;
}

QImage shoot(QWidget& widget, Appearance appearance) {
    widget.setPalette(paletteFor(appearance));
    widget.setAutoFillBackground(true);
    widget.show();
    test::spin(400); // let fades and the scan finish
    // The grab is measured in device pixels, so the sizes checked in the dialog test hold at a
    // device pixel ratio of 1.
    return widget.grab().toImage();
}

void save(const QImage& image, const QString& name, Appearance appearance) {
    const QString dir = QStringLiteral(VELLMORA_BINARY_DIR "/gallery");
    QDir().mkpath(dir);
    const QString suffix = appearance == Appearance::light ? "light" : "dark";
    // A fatal failure returns only from this helper; the calling test goes on to its other checks.
    ASSERT_TRUE(image.save(dir + "/" + name + "-" + suffix + ".png")) << name.toStdString();
}

// The ground of a picture is the window colour of its appearance.
void expectGround(const QImage& image, Appearance appearance, const char* name) {
    // Just inside the bottom left corner: an image 420 high is read at row 417, while its last row
    // is 419.
    const QColor corner = image.pixelColor(2, image.height() - 3);
    EXPECT_EQ(corner.rgb(), Theme::windowBackground(appearance).rgb()) << name;
}

Rule appRule() {
    Rule r(Rule::Kind::appsRunning);
    r.apps = {AppRef{"kde-okular", "Okular"}, AppRef{"org.gnome.Builder", "Builder"}};
    return r;
}

} // namespace

TEST(RulesGallery, ThePaneInLightAndDark) {
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        {
            // The inner block ends this fixture and pane before the second pair is built. The pane
            // is declared after the fixture, so it goes first, while the model it refers to still
            // lives.
            Fixture f;
            RulesSettingsPane pane(*f.model);
            pane.resize(560, 420);
            const QImage image = shoot(pane, appearance);
            save(image, "rules-pane-empty", appearance);
            expectGround(image, appearance, "empty");
        }
        Fixture f;
        Rule off(Rule::Kind::cpu);
        off.isEnabled = false;
        Rule schedule(Rule::Kind::schedule);
        schedule.schedule.weekdays = {1, 7};
        f.settings->setRules({f.displayRule(), appRule(), off, schedule, Rule(Rule::Kind::network)});
        RulesSettingsPane pane(*f.model);
        pane.resize(560, 520);
        const QImage image = shoot(pane, appearance);
        save(image, "rules-pane-rules", appearance);
        expectGround(image, appearance, "rules");
    }
}

TEST(RulesGallery, TheEditorAndThePickerInLightAndDark) {
    struct Case {
        const char* name;
        Rule rule;
        bool isNew;
    };
    Rule schedule(Rule::Kind::schedule);
    // The start is later than the end, so the editor is drawn with a range that crosses midnight.
    schedule.schedule.start = {22, 0};
    schedule.schedule.end = {6, 30};
    const Case cases[] = {
        {"rule-editor-apps", appRule(), false},
        {"rule-editor-new-apps", Rule(Rule::Kind::appFrontmost), true},
        {"rule-editor-power", Rule(Rule::Kind::powerAdapter), true},
        {"rule-editor-network", Rule(Rule::Kind::network), false},
        {"rule-editor-cpu", Rule(Rule::Kind::cpu), false},
        {"rule-editor-schedule", schedule, false},
    };
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const Case& c : cases) {
            RuleEditorDialog dialog(c.rule, c.isNew, nullptr, sources);
            const QImage image = shoot(dialog, appearance);
            save(image, c.name, appearance);
            // Nothing resizes the dialog here, so it must reach this size by itself; the height
            // depends on the rule.
            EXPECT_EQ(image.size(), QSize(480, RuleEditorDialog::preferredHeight(c.rule))) << c.name;
            expectGround(image, appearance, c.name);
        }
        AppPickerDialog picker({AppRef{"kde-okular", "Okular"}, AppRef{"org.gnome.Builder", "Builder"}},
                               nullptr, sources);
        const QImage image = shoot(picker, appearance);
        save(image, "app-picker", appearance);
        EXPECT_EQ(image.size(), QSize(420, 500));
        expectGround(image, appearance, "picker");
    }
}

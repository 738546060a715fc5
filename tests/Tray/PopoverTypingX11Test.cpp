// SPDX-License-Identifier: MIT
#include "PopoverFixture.h"
#include "TestSupport.h"
#include "Tray/PopoverView.h"

#include <QAbstractButton>
#include <QProcess>
#include <QSpinBox>
#include <QTimeEdit>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

int xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args);
}

// A real pointer click at the centre of widget.
void click(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    ASSERT_EQ(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
}

} // namespace

TEST(PopoverTyping, aTypedLengthCountsWhenReturnOrTheMainButtonComesFirst) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    const struct {
        int customMinutes;
        bool inHours;
        const char* typed;
        bool byClick;
        int sessionMinutes;
    } cases[] = {
        {30, false, "45", false, 45},  // 0 h 30 min, 45 typed in minutes, Return
        {90, true, "3", true, 210},    // 1 h 30 min, 3 typed in hours, a click on Keep Awake
        {90, false, "45", false, 105}, // 1 h 30 min, 45 typed in minutes, Return
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sessionMinutes);
        popover::Fixture f;
        f.model->select(DurationChoice::custom(c.customMinutes));
        f.model->setCustomMinutes(c.customMinutes);
        PopoverView view(*f.model);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(
            test::waitUntil([&] { return view.windowHandle()->isExposed() && view.isActiveWindow(); }, 3000));

        QSpinBox* field = c.inHours ? view.hoursStepper() : view.minutesStepper();
        click(field);
        ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }, 3000));
        ASSERT_EQ(xdotool({"key", "ctrl+a"}), 0);
        ASSERT_EQ(xdotool({"type", c.typed}), 0);
        if (c.byClick)
            click(view.primaryButton());
        else
            ASSERT_EQ(xdotool({"key", "Return"}), 0);
        ASSERT_TRUE(test::waitUntil([&] { return f.power->manualSession().has_value(); }, 3000));
        const QDateTime end = f.now.addSecs(c.sessionMinutes * 60);
        EXPECT_EQ(f.power->manualSession()->end, end);

        // The focus leaving the field later does not move the running session's end.
        ASSERT_EQ(xdotool({"key", "Tab"}), 0);
        test::spin(200);
        ASSERT_TRUE(f.power->manualSession());
        EXPECT_EQ(f.power->manualSession()->end, end);
    }
}

// One click anywhere in the until field, and the digits typed are the time, hour first.
TEST(PopoverTyping, digitsTypedAfterOneClickInTheUntilFieldAreTheTime) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    const struct {
        double at; // where along the field the click lands
        const char* typed;
        QTime time;
    } cases[] = {{0.15, "2130", QTime(21, 30)}, {0.5, "0500", QTime(5, 0)}, {0.3, "1945", QTime(19, 45)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        popover::Fixture f;
        f.model->select(f.model->untilChoice());
        PopoverView view(*f.model);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(
            test::waitUntil([&] { return view.windowHandle()->isExposed() && view.isActiveWindow(); }, 3000));
        test::spin(300); // the row slides in
        QTimeEdit* field = view.untilField();
        const QPoint at = field->mapToGlobal(QPoint(int(field->width() * c.at), field->height() / 2));
        ASSERT_EQ(xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}), 0);
        ASSERT_EQ(xdotool({"click", "1"}), 0);
        ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }, 3000));
        ASSERT_EQ(xdotool({"type", "--delay", "30", c.typed}), 0);
        EXPECT_TRUE(test::waitUntil([&] { return field->time() == c.time; }, 2000))
            << field->time().toString().toStdString();
    }
}

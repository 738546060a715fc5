// SPDX-License-Identifier: MIT
#include "Settings/AboutSettingsPane.h"

#include "Base/Version.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

// Checks the About pane from outside: the version line it shows, and the reset, which the pane
// only asks for through a signal once its own dialog has been confirmed. Each pane is built
// afresh, so no state passes from one check to the next.
TEST(AboutSettingsPane, showsTheVersionTheProgramWasBuiltAs) {
    AboutSettingsPane pane;
    EXPECT_EQ(pane.versionLabel()->text(),
              QStringLiteral("Version %1 (%2)")
                  .arg(QString::fromLatin1(Version::number), QString::fromLatin1(Version::buildID)));
    EXPECT_FALSE(QString::fromLatin1(Version::number).isEmpty());
    EXPECT_TRUE(pane.versionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The same wording with fixed values, so the format is checked apart from what the build put
    // into Version.
    EXPECT_EQ(AboutSettingsPane::versionLine(QStringLiteral("1.2"), QStringLiteral("45")),
              QStringLiteral("Version 1.2 (45)"));
}

TEST(AboutSettingsPane, resetsOnlyAfterTheConfirmation) {
    struct Case {
        const char* name;
        bool confirm;
    };
    // Both answers take the same path up to the last click, so the only difference between the
    // passes is the button pressed.
    for (const Case c : {Case{"confirm", true}, Case{"cancel", false}}) {
        SCOPED_TRACE(c.name);
        int resets = 0;
        AboutSettingsPane pane;
        // The counter is declared before the pane and so outlives the connection that writes to
        // it.
        QObject::connect(&pane, &AboutSettingsPane::resetRequested, &pane, [&] { ++resets; });
        pane.show();
        EXPECT_FALSE(pane.isConfirmingReset());

        // The click has to return while the dialog is still open, since the checks below read it
        // and press its buttons; a blocking exec() would hold the test here.
        pane.resetButton()->click();
        ASSERT_TRUE(pane.isConfirmingReset());
        QMessageBox* dialog = pane.confirmation();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->text(), QStringLiteral("Reset all settings?"));
        EXPECT_EQ(
            dialog->informativeText(),
            QStringLiteral("Vellmora returns to its original settings and shows the welcome window again."));
        EXPECT_EQ(pane.confirmButton()->text(), QStringLiteral("Reset All Settings"));
        EXPECT_EQ(dialog->buttonRole(pane.confirmButton()), QMessageBox::DestructiveRole);
        // Return keeps everything: Cancel is the default.
        EXPECT_EQ(static_cast<QAbstractButton*>(dialog->defaultButton()),
                  dialog->button(QMessageBox::Cancel));
        // Opening the dialog must not ask for the reset by itself.
        EXPECT_EQ(resets, 0);

        if (c.confirm)
            pane.confirmButton()->click();
        else
            dialog->button(QMessageBox::Cancel)->click();
        // No events are processed after the click, so the signal and the closing of the dialog
        // must both have happened within it.
        EXPECT_EQ(resets, c.confirm ? 1 : 0);
        EXPECT_FALSE(pane.isConfirmingReset());
        EXPECT_EQ(pane.confirmation(), nullptr);
        // Either answer closes the confirmation alone and leaves the pane open.
        EXPECT_TRUE(pane.isVisible());
    }
}

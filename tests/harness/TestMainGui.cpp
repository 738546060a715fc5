// SPDX-License-Identifier: MIT
#include "Style/FocusRingStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display the views render offscreen; the X11 tests get one from run-with-services.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(new FocusRingStyle); // as the application has it
    return RUN_ALL_TESTS();
}

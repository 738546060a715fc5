// SPDX-License-Identifier: MIT
#pragma once

// What tests under run-with-services --gnome / --gnome-x11 ask of the real GNOME Shell, through
// tests/harness/gnome-shell-do: its Eval, its screenshots, the pointer.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace test {

// gnome-shell-do's output; a failure of the test when it fails.
inline QString shellDo(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("VELLMORA_TEST_GNOME_SHELL_DO"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "gnome-shell-do " << args.join(QLatin1Char(' ')).toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What the JavaScript gave in the shell: a string as it is, anything else as JSON.
inline QString shellEval(const QString& js) {
    return shellDo({QStringLiteral("eval"), js});
}

} // namespace test

// SPDX-License-Identifier: MIT
// What window managers offer on the walkthrough's window, read from the actions
// they list there.
#include "Onboarding/OnboardingWindow.h"

#include "TestSupport.h"

#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Asks a live X server which actions its window manager allows on the walkthrough's window. run()
// fetches a tool's output, atoms() splits one property into names, and windowManager() uses both
// to learn who is in charge. The test needs DISPLAY, xprop and xfwm4, and Openbox already running:
// the first case starts nothing and just waits for it, while the second replaces it, so their
// order matters.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // A program that cannot start or takes over five seconds gives an empty string, which the
    // callers treat as no answer.
    if (!p.waitForFinished(5000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The atoms of a property of a window, as xprop lists them after the "=".
QStringList atoms(const QString& window, const char* property) {
    const QString out =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QString::fromLatin1(property)});
    const qsizetype equals = out.indexOf(u'=');
    // For a property that is not set, xprop prints a line without "=", which becomes an empty
    // list.
    if (equals < 0) return {};
    QStringList list;
    for (const QString& atom : out.mid(equals + 1).split(u','))
        list << atom.trimmed().remove(u'"');
    return list;
}

// The name of the window manager now running (_NET_WM_NAME of its check
// window).
QString windowManager() {
    const QString check =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // The line ends in "window id # 0x…", so what follows the last space is the id to ask next.
    const qsizetype hash = check.lastIndexOf(u' ');
    if (hash < 0 || !check.contains(u'#')) return {};
    const QStringList name = atoms(check.mid(hash + 1), "_NET_WM_NAME");
    return name.isEmpty() ? QString() : name.first();
}

} // namespace

TEST(OnboardingWindowX11Test, WindowManagersOfferNeitherMaximiseNorResizeAndThoseThatReadTheHintsNoMinimise) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_FALSE(run(QStringLiteral("xfwm4"), {QStringLiteral("--version")}).isEmpty()) << "xfwm4 is missing";
    struct Case {
        const char* manager;
        QStringList replace; // the command that takes the screen over, if any
        QStringList withheld;
    };
    const QStringList maximise{"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                               "_NET_WM_ACTION_RESIZE"};
    const Case cases[] = {
        // Openbox keeps its minimise on every dialog, whatever the window's Motif
        // hints say.
        {"Openbox", {}, maximise},
        {"Xfwm4",
         {"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"},
         maximise + QStringList{"_NET_WM_ACTION_MINIMIZE"}},
    };
    // Declared outside the loop so that the started manager outlives its case and can be stopped
    // at the end.
    std::unique_ptr<QProcess> manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager);
        if (!c.replace.isEmpty()) {
            manager = std::make_unique<QProcess>();
            manager->start(c.replace.first(), c.replace.mid(1));
            ASSERT_TRUE(manager->waitForStarted());
        }
        // A started process does not yet manage the screen, so wait until the check window carries
        // the new name. Only then is the walkthrough opened, and the actions read are this
        // manager's.
        ASSERT_TRUE(test::waitUntil([&] { return windowManager() == QLatin1String(c.manager); }, 10000))
            << windowManager().toStdString();

        OnboardingWindow walkthrough(std::nullopt);
        walkthrough.showWindow();
        QWidget* window = walkthrough.window();
        ASSERT_TRUE(
            test::waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        QStringList actions;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The manager writes the list some time after the window appears. Waiting for the
                // close action proves that it is filled; on an empty list the checks for absent
                // actions would pass without meaning anything.
                actions = atoms(QString::number(window->winId()), "_NET_WM_ALLOWED_ACTIONS");
                return actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE"));
            },
            5000))
            << actions.join(' ').toStdString();
        EXPECT_TRUE(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")));
        for (const QString& action : c.withheld)
            EXPECT_FALSE(actions.contains(action))
                << action.toStdString() << " in " << actions.join(' ').toStdString();
    }
    if (manager) {
        manager->terminate();
        manager->waitForFinished(5000);
    }
}

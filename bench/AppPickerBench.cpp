// SPDX-License-Identifier: MIT
// A keystroke in the app picker's search with 300 installed apps: the text set, the list refiltered,
// laid out and painted (the posted layout and paint events run before the clock stops).
#include "BenchMain.h"
#include "Settings/AppPickerDialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Names as they come: vendors, long names, several apps of one suite.
const QStringList stems{"LibreOffice Writer",
                        "LibreOffice Calc",
                        "GNU Image Manipulation Program",
                        "Visual Studio Code",
                        "Firefox Web Browser",
                        "Thunderbird Mail",
                        "Okular",
                        "Kdenlive Video Editor",
                        "Inkscape",
                        "Blender",
                        "VLC media player",
                        "Audacity",
                        "Files",
                        "Terminal",
                        "Text Editor",
                        "Calculator",
                        "Document Scanner",
                        "Disk Usage Analyzer",
                        "System Monitor",
                        "Settings",
                        "Evolution",
                        "Shotwell",
                        "Rhythmbox",
                        "Krita",
                        "Chromium Web Browser",
                        "Transmission",
                        "Remmina",
                        "Steam",
                        "Signal",
                        "Zoom"};

// Fills dir with count desktop entries. Names cycle through the 30 stems with a running number
// behind them, so no two apps share a name: i = 33 gives stem 3 and 33 / 30 + 1, "Visual Studio
// Code 2". With 300 apps each stem occurs ten times.
void writeApps(const QString& dir, int count) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        QFile file(dir + QStringLiteral("/org.example.App%1.desktop").arg(i));
        // An incomplete set of entries would time a shorter list, so a failed open ends the
        // process.
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        const QString name = stems[i % stems.size()] + QStringLiteral(" %1").arg(i / stems.size() + 1);
        // The first arg fills %1 and the second both places of %2. No stem holds a percent sign,
        // so the inserted name can't take the number meant for Exec and Icon.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=app%2\nIcon=app%2\n")
                       .arg(name)
                       .arg(i)
                       .toUtf8());
    }
}

void BM_AppPickerSearchKeystroke(benchmark::State& state) {
    QTemporaryDir dir;
    writeApps(dir.filePath("applications"), 300);
    // The app handed over is entry i = 3 of writeApps, so its ID and name match one that the scan
    // finds.
    AppPickerDialog dialog({{"org.example.App3", "Visual Studio Code 1"}}, nullptr,
                           InstalledApps::Sources{{dir.filePath("applications")}, {"GNOME"}, {}});
    dialog.show();
    QElapsedTimer wait;
    wait.start();
    // Loading finishes through the event loop, so events must run while waiting. The limit of ten
    // seconds keeps a stuck scan from hanging the run.
    while (dialog.isLoading() && wait.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Reached after a timeout as well: a partial list would make the keystroke look cheaper than
    // it is.
    if (dialog.apps().size() != 300) {
        state.SkipWithError("the scan did not list 300 apps");
        return;
    }
    // Work left over from showing and loading is done here, not in the first timed keystroke.
    QApplication::processEvents();
    // Typing "libre" and taking it back again, one keystroke per iteration.
    const QStringList typed{"l", "li", "lib", "libr", "libre", "libr", "lib", "li", "l", ""};
    // Ten texts in a ring: each differs from the one before, also from the last back to the first,
    // so every setText is a real change.
    int i = 0;
    for (auto _ : state) {
        dialog.searchField()->setText(typed[i++ % typed.size()]);
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_AppPickerSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Only a default: a platform chosen by the caller stays. It must be set before the application
    // object is built, which is when Qt reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::run<QApplication>(argc, argv);
}

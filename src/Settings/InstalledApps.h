// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/AppRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

// The applications installed on this machine, as the app picker lists them: the desktop entries a
// launcher shows, each as an AppRef whose desktopId is the desktop-file id, less Vellmora's own.
class InstalledApps {
  public:
    // Where the scan looks and for which desktops and locale it reads the entries.
    struct Sources {
        QStringList applicationDirs;
        QStringList desktops;
        QString locale;
        // $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications; XDG_CURRENT_DESKTOP.
        static Sources standard();
    };

    // The blocking scan; callable from any thread, never called on the main thread. The first file of
    // an id wins; the result is sorted by name.
    static QList<AppRef> scanInstalledApps(const Sources& sources);
    // Runs the scan on a thread of its own and hands the result to done on the main thread, unless
    // receiver has gone by then.
    static void loadInstalledApps(QObject* receiver, std::function<void(QList<AppRef>)> done,
                                  Sources sources = Sources::standard());

    // The application of one desktop file the user picked; absent when the file is no application entry
    // or Vellmora's own.
    static std::optional<AppRef> appAt(const QString& desktopFile, const Sources& sources);

    // Ascending by name: case-insensitive, locale-aware, runs of digits by value; stable.
    static void sortByName(QList<AppRef>& apps);
};

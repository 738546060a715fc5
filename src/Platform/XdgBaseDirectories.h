// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The XDG base directories. Relative values in the variables are ignored, as the base directory rules
// say, so every reader and writer of the user's folders agrees on them.
namespace XdgBaseDirectories {

// $XDG_CONFIG_HOME, else ~/.config.
QString configHome();
// $XDG_CONFIG_DIRS, else /etc/xdg; most important first.
QStringList configDirs();
// $XDG_DATA_HOME, else ~/.local/share.
QString dataHome();
// $XDG_DATA_DIRS, else /usr/local/share and /usr/share; most important first.
QStringList dataDirs();
// The data home followed by the data dirs: where installed data is looked for, most important first.
QStringList dataLocations();

} // namespace XdgBaseDirectories

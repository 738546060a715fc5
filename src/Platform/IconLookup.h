// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Where the desktop finds our icons: installed in a hicolor theme of the data folders, or, when run
// from the build folder, in the icon tree the build draws beside the programs.
namespace IconLookup {
// Whether a hicolor icon of this name is installed in one of the data folders (XDG_DATA_HOME, then
// XDG_DATA_DIRS).
bool isInstalled(const QString& name, const QStringList& dataDirs = {});
// The build's icon folder (holding hicolor/) when the program runs from the build tree; else empty.
QString buildTreeThemePath();
} // namespace IconLookup

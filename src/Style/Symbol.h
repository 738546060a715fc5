// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Symbols by freedesktop icon names ("emblem-system-symbolic" …), or by a name of ours for the few with
// no freedesktop counterpart ("bolt-automatic"). Each stands for a chain of icon names looked up in the
// current theme; where the theme has none of them a small glyph of our own, drawn in code, stands in.
namespace Symbol {

// The freedesktop names tried for a symbol, best first; empty for names we always draw ourselves.
QStringList themeNames(const QString& symbolName);
// Whether we draw a glyph of our own for the name when the theme has none.
bool hasDrawnGlyph(const QString& symbolName);
// The icon: the theme's, else our drawn glyph, else a neutral dot.
QIcon icon(const QString& symbolName);
// The symbol tinted in one colour (symbols are monochrome), sharp at the given device pixel ratio.
QPixmap pixmap(const QString& symbolName, int size, const QColor& colour, qreal devicePixelRatio = 1);
// Makes the desktop's icon themes reachable where the platform plugin gives no search paths (a bare
// window manager, the offscreen platform): the XDG icon folders, hicolor as the theme when none is set,
// and Adwaita behind it when installed. Runs once; icon() calls it.
void prepareIconTheme();
// Every name the application uses.
const QStringList& knownNames();

} // namespace Symbol

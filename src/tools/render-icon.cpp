// SPDX-License-Identifier: MIT
// Build-time tool: draws the application icon from the owl glyph's geometry.
//   render-icon OUTPUT_DIR SIZE…
// writes a hicolor tree under OUTPUT_DIR: scalable/apps/org.vellmora.Vellmora.svg,
// SIZExSIZE/apps/org.vellmora.Vellmora.png and the two symbolic panel icons in symbolic/apps.
#include "Platform/Identity.h"
#include "Style/WakeOwl.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <functional>

namespace {

constexpr double scalableSize = 256;

constexpr double symbolicSize = 16;

QString fileName(const char* suffix) {
    return QString::fromLatin1(Identity::desktopId) + QLatin1String(suffix);
}

bool writeSvg(const QString& folder, const QString& name, double size,
              const std::function<void(QPainter&)>& paint) {
    if (!QDir().mkpath(folder)) return false;
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + name);
    svg.setSize(QSize(int(size), int(size)));
    svg.setViewBox(QRectF(0, 0, size, size));
    svg.setTitle(QString::fromLatin1(Identity::appName));
    QPainter p;
    if (!p.begin(&svg)) return false;
    paint(p);
    return p.end();
}

// The panel's themed owls: hosts that recolour symbolic icons paint them in the panel's own text
// colour; the mid grey reads on dark and light panels where a host draws them as they are.
bool writeSymbolic(const QString& dir, bool isAwake) {
    const QString name = WakeOwl::symbolicIconName(isAwake) + QStringLiteral(".svg");
    return writeSvg(dir + QStringLiteral("/symbolic/apps"), name, symbolicSize, [isAwake](QPainter& p) {
        WakeOwl::drawPanelGlyph(&p, QRectF(0, 0, symbolicSize, symbolicSize), isAwake,
                                  QColor(0x80, 0x80, 0x80));
    });
}

bool writePng(const QString& dir, int size) {
    const QString folder = dir + QStringLiteral("/%1x%1/apps").arg(size);
    if (!QDir().mkpath(folder)) return false;
    return WakeOwl::applicationIcon(size).save(folder + u'/' + fileName(".png"), "PNG");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: render-icon OUTPUT_DIR SIZE…\n");
        return 2;
    }
    const QString dir = args.first() + QStringLiteral("/hicolor");
    const bool scalable = writeSvg(dir + QStringLiteral("/scalable/apps"), fileName(".svg"), scalableSize,
                                   [](QPainter& p) { WakeOwl::paintApplicationIcon(p, scalableSize); });
    if (!scalable || !writeSymbolic(dir, false) || !writeSymbolic(dir, true)) {
        std::fprintf(stderr, "render-icon: cannot write the SVG into %s\n", qPrintable(dir));
        return 1;
    }
    for (const QString& arg : args.mid(1)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size <= 0 || size > 1024 || !writePng(dir, size)) {
            std::fprintf(stderr, "render-icon: cannot write the %s px icon\n", qPrintable(arg));
            return 1;
        }
    }
    return 0;
}

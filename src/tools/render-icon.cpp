// SPDX-License-Identifier: MIT
// Build-time tool: draws the application icon from the owl glyph's geometry.
//   render-icon OUTPUT_DIR SIZE…
// writes a hicolor tree under OUTPUT_DIR: scalable/apps/org.vellmora.Vellmora.svg,
// SIZExSIZE/apps/org.vellmora.Vellmora.png and the two symbolic panel icons in symbolic/apps.
#include "Platform/Identity.h"
#include "Style/WakeOwl.h"
#include "Style/WakeOwlShape.h"

#include <QDir>
#include <QFile>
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

// One SVG path's data for a painter path, in the path's own units.
QString pathData(const QPainterPath& path) {
    QString d;
    auto point = [](double x, double y) {
        return QStringLiteral("%1,%2").arg(x, 0, 'g', 6).arg(y, 0, 'g', 6);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            d += u'M' + point(e.x, e.y);
        else if (e.isLineTo())
            d += u'L' + point(e.x, e.y);
        else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            d += u'C' + point(e.x, e.y) + u' ' + point(c2.x, c2.y) + u' ' + point(end.x, end.y);
            i += 2;
        }
    }
    return d + u'Z';
}

// The panel's themed owls. GTK hosts (Xfce, GNOME's extension) recolour a symbolic icon themselves;
// Plasma fills what carries the ColorScheme-Text class with the panel's text colour by rewriting the
// current-color-scheme style sheet; a host that does neither draws the mid grey, which reads on dark and
// light panels alike.
bool writeSymbolic(const QString& dir, bool isAwake) {
    const QString folder = dir + QStringLiteral("/symbolic/apps");
    if (!QDir().mkpath(folder)) return false;
    const QPainterPath glyph =
        WakeOwlShape{isAwake ? 1.0 : 0.0}.path(QRectF(0, 0, symbolicSize, symbolicSize));
    const QString size = QString::number(symbolicSize);
    const QString svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
            "<title>%2</title>\n"
            "<style type=\"text/css\" id=\"current-color-scheme\">.ColorScheme-Text { color:#808080; "
            "}</style>\n"
            "<path class=\"ColorScheme-Text\" style=\"fill:currentColor\" fill-rule=\"%3\" d=\"%4\"/>\n"
            "</svg>\n")
            .arg(size, QString::fromLatin1(Identity::appName),
                 glyph.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero"),
                 pathData(glyph));
    QFile file(folder + u'/' + WakeOwl::symbolicIconName(isAwake) + QStringLiteral(".svg"));
    return file.open(QIODevice::WriteOnly) && file.write(svg.toUtf8()) > 0;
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

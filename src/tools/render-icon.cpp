// SPDX-License-Identifier: MIT
// Build-time tool: draws the application icon from the owl glyph's geometry.
//   render-icon OUTPUT_DIR SIZE…
// writes OUTPUT_DIR/org.vellmora.Vellmora.svg and OUTPUT_DIR/SIZE/org.vellmora.Vellmora.png.
#include "Platform/Identity.h"
#include "Style/OwlGlyph.h"
#include "Style/Theme.h"
#include "Style/WakeOwl.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <cstdio>

namespace {

constexpr double scalableSize = 256;

// The awake owl in the accent colour on a rounded tile of the night-blue gradient.
void paintIcon(QPainter& p, double size) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, size, size);
    QPainterPath background;
    background.addRoundedRect(tile, size * 0.22, size * 0.22);
    p.fillPath(background, Theme::iconGradient(tile.topLeft(), tile.bottomLeft()));

    const double height = size * 0.62;
    const double width = height * owlAspect();
    const QRectF owl((size - width) / 2, (size - height) / 2, width, height);
    WakeOwl::drawMenuBarGlyph(&p, owl, true, Theme::accent(Appearance::dark));
}

QString fileName(const char* suffix) {
    return QString::fromLatin1(Identity::bundleIdentifier) + QLatin1String(suffix);
}

bool writeSvg(const QString& dir) {
    QSvgGenerator svg;
    svg.setFileName(dir + u'/' + fileName(".svg"));
    svg.setSize(QSize(int(scalableSize), int(scalableSize)));
    svg.setViewBox(QRectF(0, 0, scalableSize, scalableSize));
    svg.setTitle(QString::fromLatin1(Identity::appName));
    QPainter p;
    if (!p.begin(&svg)) return false;
    paintIcon(p, scalableSize);
    return p.end();
}

bool writePng(const QString& dir, int size) {
    const QString folder = dir + u'/' + QString::number(size);
    if (!QDir().mkpath(folder)) return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintIcon(p, size);
    p.end();
    return image.save(folder + u'/' + fileName(".png"), "PNG");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: render-icon OUTPUT_DIR SIZE…\n");
        return 2;
    }
    const QString dir = args.first();
    if (!QDir().mkpath(dir) || !writeSvg(dir)) {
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

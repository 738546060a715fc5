// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

class Motion;
class QPainter;

// The owl mark as a view: eyes open while the computer is kept awake, closed while it may sleep, the lids
// sliding with the owl spring when the state changes. It is decoration and hidden from accessibility.
class WakeOwl : public QWidget {
    Q_OBJECT
  public:
    explicit WakeOwl(bool isAwake = false, QWidget* parent = nullptr);

    bool isAwake() const { return awake; }
    void setAwake(bool isAwake);
    double openness() const { return currentOpenness; }

    // The fill; an invalid colour means the secondary style of the appearance.
    void setColor(const QColor& colour);

    // The status item's picture: width ceil(height × aspect), height points, drawn at the given device
    // pixel ratio (so it is sharp on any display). Black and a template when untinted.
    struct GlyphImage {
        QImage image;
        bool isTemplate = false;
    };
    static GlyphImage glyphImage(bool isAwake, const std::optional<QColor>& tint, double height,
                                 double devicePixelRatio = 1);
    // Draws the glyph fitted into rect with openness 1 or 0; false (and nothing drawn) without an
    // active painter.
    static bool drawPanelGlyph(QPainter* painter, const QRectF& rect, bool isAwake, const QColor& colour);

    // The picture the panel gets, which cannot know the panel's colour: the glyph (black, or the tint)
    // inset in an outline of the opposite lightness, so the owl reads on dark and light panels alike.
    static QImage panelImage(bool isAwake, const std::optional<QColor>& tint, double height,
                             double devicePixelRatio = 1);
    // The application's icon: the awake owl in the accent colour on a rounded night-blue tile.
    static void paintApplicationIcon(QPainter& painter, double size);
    static QImage applicationIcon(int size);
    // The themed panel icons' names (installed in hicolor's symbolic/apps).
    static QString symbolicIconName(bool isAwake);

    // The outline's colour for a glyph colour: white around dark glyphs, near-black around light ones.
    static QColor haloColor(const QColor& glyph);

    QSize sizeHint() const override { return {20, 20}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    static QImage drawPanelImage(bool isAwake, const std::optional<QColor>& tint, double height, double dpr);
    bool awake;
    double currentOpenness;
    QColor colour;
    Motion* motion;
};

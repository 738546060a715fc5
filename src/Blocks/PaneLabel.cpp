// SPDX-License-Identifier: MIT
#include "Blocks/PaneLabel.h"

#include "Style/Environment.h"
#include "Style/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

PaneLabel::PaneLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent)
    : PaneLabel(text, textFont(style), secondary, parent) {}

PaneLabel::PaneLabel(const QString& text, const QFont& font, bool secondary, QWidget* parent)
    : QLabel(text, parent), secondary(secondary) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    // Inside a button the role would follow the button's ground to ButtonText, which carries no ink of ours.
    setForegroundRole(QPalette::WindowText);
    applyInk();
}

void PaneLabel::setWrapping(Qt::Alignment alignment) {
    setWordWrap(true);
    setAlignment(alignment);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
}

void PaneLabel::setSecondary(bool value) {
    secondary = value;
    applyInk();
}

void PaneLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The appearance is read from the palette, so a palette change above brings the other ink.
    if (event->type() == QEvent::PaletteChange) applyInk();
}

void PaneLabel::applyInk() {
    const Appearance a = Environment::of(this).appearance;
    const QColor ink = secondary ? Theme::secondary(a) : Theme::labelColor(a);
    // A label of a disabled row reads as disabled, like the control beside it.
    const QColor dimmed = Theme::withOpacity(ink, 0.45);
    if (palette().color(QPalette::Active, QPalette::WindowText) == ink &&
        palette().color(QPalette::Disabled, QPalette::WindowText) == dimmed)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ink);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    setPalette(pal);
}

void PaneLabel::setEliding() {
    setEliding(QString(), {});
}

void PaneLabel::setEliding(QString shortened, LineAround line) {
    eliding = true;
    part = std::move(shortened);
    around = std::move(line);
    setWordWrap(false);
    // The width comes from the layout, never from the text, so a long name cannot widen its window.
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
    updateToolTip();
    updateGeometry();
    update();
}

QString PaneLabel::shownText() const {
    if (!eliding) return text();
    const QFontMetricsF metrics(font());
    const double width = contentsRect().width();
    if (around && text() == around(part)) return fitAround(part, around, metrics, width);
    return metrics.elidedText(text(), Qt::ElideRight, width);
}

QSize PaneLabel::minimumSizeHint() const {
    if (!eliding) return QLabel::minimumSizeHint();
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(),
            QLabel::minimumSizeHint().height()};
}

void PaneLabel::updateToolTip() {
    const QString shown = shownText();
    const QString wanted = eliding && shown != text() ? text() : QString();
    if (toolTip() != wanted) setToolTip(wanted);
}

void PaneLabel::paintEvent(QPaintEvent* event) {
    if (wordWrap() && !eliding) {
        // Wrapped as the label would wrap it, but never with one word alone on the last line; the text
        // itself stays as given. The pair moves down whole, so the lines are as many as before.
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextWordWrap, palette(), isEnabled(),
                              keepLastWordsTogether(text()), foregroundRole());
        return;
    }
    if (!eliding) {
        QLabel::paintEvent(event);
        return;
    }
    updateToolTip(); // the text may have been set since the last resize
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void PaneLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (eliding) updateToolTip();
    // Nested layouts do not always ask a wrapped label for its height at the width it finally gets;
    // holding that height as the minimum keeps every line on screen.
    if (wordWrap()) {
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
    }
}

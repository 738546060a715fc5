// SPDX-License-Identifier: MIT
#include "Settings/AboutSettingsPane.h"

#include "Base/Version.h"
#include "Blocks/PaneLabel.h"
#include "Platform/Identity.h"
#include "Style/OwlGlyph.h"
#include "Style/PrimaryActionButton.h"
#include "Style/Theme.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lays the pane out as one centred column and puts a window-modal dialog in front of the reset. A
// click runs askToReset, which opens the dialog and returns at once; the dialog's finished signal
// leads to confirmationClosed, which emits resetRequested if the destructive button was chosen.
// The pane changes no settings itself, that is left to whoever receives the signal. confirming,
// dialog and confirmChoice are set when the dialog opens and cleared together when it closes.
constexpr int iconSide = 96;
const QString productName = QStringLiteral("Vellmora");
} // namespace

// The application's icon; where the platform gives none (a build run from its folder), the owl mark on
// the icon gradient stands in.
class AboutSettingsPane::AppIcon : public QWidget {
  public:
    explicit AppIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(iconSide, iconSide);
        setAccessibleName(QString());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Read anew at each paint, so a window icon set after the pane was built shows at the next
        // repaint.
        const QIcon icon = QApplication::windowIcon();
        if (!icon.isNull()) {
            icon.paint(&p, rect());
            return;
        }
        // With a side of 96 the tile is 80 wide, its corner radius 18 and the glyph 48 wide.
        const QRectF tile = QRectF(rect()).adjusted(8, 8, -8, -8);
        QPainterPath shape;
        shape.addRoundedRect(tile, tile.width() * 0.225, tile.width() * 0.225);
        p.fillPath(shape, Theme::iconGradient(tile.topLeft(), tile.bottomLeft()));
        const double w = tile.width() * 0.6;
        // The top is left at 0 because the height follows from the width and the owl's aspect; the
        // translation below then centres the glyph vertically.
        const QRectF glyph(tile.center().x() - w / 2, 0, w, w / owlAspect());
        p.fillPath(owlGlyphPath(glyph.translated(0, tile.center().y() - glyph.height() / 2), 1), Qt::white);
    }
};

AboutSettingsPane::AboutSettingsPane(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // This stretch and the one after the description share the spare height, which centres the
    // icon and texts above while the button and footnote stay at the bottom.
    column->addStretch(1);
    column->addWidget(new AppIcon(this), 0, Qt::AlignHCenter);

    auto* name = new PaneLabel(productName, textFont(TextStyle::title, {QFont::DemiBold}), false, this);
    column->addWidget(name, 0, Qt::AlignHCenter);

    version = new PaneLabel(
        versionLine(QString::fromLatin1(Version::number), QString::fromLatin1(Version::buildID)),
        TextStyle::body, true, this);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(version, 0, Qt::AlignHCenter);

    auto* description = new PaneLabel(tr("Keeps your computer awake for a set time, or automatically while "
                                         "something important is happening."),
                                      TextStyle::body, false, this);
    description->setWrapping(Qt::AlignHCenter | Qt::AlignTop);
    description->setFixedWidth(340);
    description->setContentsMargins(0, 4, 0, 0);
    // Measured after the wrapping, width and margins are set, since the height depends on how the
    // text breaks at 340 pixels.
    description->setMinimumHeight(description->heightForWidth(340));
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* button = new PrimaryActionButton(tr("Reset All Settings…"),
                                           {PrimaryActionButtonStyle::Prominence::neutral, true}, this);
    QObject::connect(button, &QAbstractButton::clicked, this, [this] { askToReset(); });
    reset = button;
    column->addWidget(button, 0, Qt::AlignHCenter);

    auto* footnote = new PaneLabel(tr("Resetting also removes your rules and restores the default shortcut."),
                                   TextStyle::footnote, true, this);
    footnote->setContentsMargins(0, 6, 0, 0);
    column->addWidget(footnote, 0, Qt::AlignHCenter);
}

QString AboutSettingsPane::versionLine(const QString& version, const QString& build) {
    // One arg call fills both places in a single pass, so a version text that itself contained %2
    // would not be filled with the build.
    return tr("Version %1 (%2)").arg(version, build);
}

QString AboutSettingsPane::confirmationMessage() {
    return tr("%1 returns to its original settings and shows the welcome window again.").arg(productName);
}

void AboutSettingsPane::askToReset() {
    // A second call while the dialog is open does nothing, so dialog and confirmChoice keep
    // pointing at the one on screen.
    if (confirming) return;
    confirming = true;
    dialog = new QMessageBox(QMessageBox::Warning, tr("Reset all settings?"), tr("Reset all settings?"),
                             QMessageBox::Cancel, this);
    dialog->setInformativeText(confirmationMessage());
    confirmChoice = dialog->addButton(tr("Reset All Settings"), QMessageBox::DestructiveRole);
    // Enter on the freshly opened dialog cancels; resetting takes a deliberate choice of the other
    // button.
    dialog->setDefaultButton(QMessageBox::Cancel);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself once closed, which is why confirmationClosed has to drop the
    // pointers to it and its button.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QMessageBox::finished, this,
                     [this] { confirmationClosed(dialog->clickedButton() == confirmChoice); });
    dialog->open();
}

QAbstractButton* AboutSettingsPane::confirmButton() const {
    return dialog ? confirmChoice : nullptr;
}

void AboutSettingsPane::confirmationClosed(bool confirmed) {
    // The state is cleared before the signal, so a receiver sees no confirmation pending and may
    // call askToReset again.
    confirming = false;
    dialog = nullptr;
    confirmChoice = nullptr;
    if (confirmed) emit resetRequested();
}

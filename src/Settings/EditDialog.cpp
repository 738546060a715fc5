// SPDX-License-Identifier: MIT
#include "Settings/EditDialog.h"

#include "Style/PrimaryActionButton.h"
#include "Style/StepperField.h"

#include <QHBoxLayout>
#include <QShortcut>

EditDialog::EditDialog(QWidget* parent) : QDialog(parent) {
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setModal(true);
    // The dialog takes the look (palette, font) of the window it belongs to.
    setAttribute(Qt::WA_WindowPropagation);
}

void EditDialog::addClosingButtons(QHBoxLayout* bar, const QString& confirmText,
                                   std::function<void()> confirmed) {
    // A capsule too, and never a default button: Return belongs to the confirm button.
    cancel =
        new PrimaryActionButton(tr("Cancel"), {PrimaryActionButtonStyle::Prominence::neutral, true}, this);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    bar->addWidget(cancel);

    confirm =
        new PrimaryActionButton(confirmText, {PrimaryActionButtonStyle::Prominence::accent, true}, this);
    connect(confirm, &QAbstractButton::clicked, this, [this, confirmed = std::move(confirmed)] {
        StepperField::commitTyped(this); // what was typed counts, also when Return confirms
        confirmed();                     // hand the result back, then close
        accept();
    });
    bar->addWidget(confirm);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (confirm->isEnabled()) confirm->click();
        });
    }
}

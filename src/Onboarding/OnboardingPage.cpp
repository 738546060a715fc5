// SPDX-License-Identifier: MIT
#include "Onboarding/OnboardingPage.h"

#include "Blocks/PaneLabel.h"
#include "Style/TextStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OnboardingPage::OnboardingPage(const QString& title, const QString& message, QWidget* illustration,
                               QWidget* content, QWidget* parent)
    : QWidget(parent), picture(illustration), controls(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 34, 40, 0);
    column->setSpacing(16);

    // Decoration: the page's words carry its meaning.
    auto* frame = new QWidget(this);
    frame->setFixedHeight(130);
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(illustration, 0, Qt::AlignCenter);
    illustration->setAccessibleName(QString());
    column->addWidget(frame);

    auto* texts = new QWidget(this);
    // The page is 480 points wide inside its padding, so the widest the texts may be always fits.
    texts->setFixedWidth(440);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(6);
    titleLabel = new PaneLabel(title, textFont(TextStyle::title2, {QFont::DemiBold}), false, texts);
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setAccessibleDescription(QStringLiteral("heading"));
    messageLabel = new PaneLabel(message, TextStyle::callout, true, texts);
    messageLabel->setWrapping(Qt::AlignHCenter | Qt::AlignTop);
    textColumn->addWidget(titleLabel);
    textColumn->addWidget(messageLabel);
    column->addWidget(texts, 0, Qt::AlignHCenter);

    if (content) {
        content->setParent(this);
        content->setFixedWidth(420);
        column->addWidget(content, 0, Qt::AlignHCenter);
    }
    // The stack keeps to the top; the rest of the height stays empty below it.
    column->addStretch(1);
}

QString OnboardingPage::title() const {
    return titleLabel->text();
}

QString OnboardingPage::message() const {
    return messageLabel->text();
}

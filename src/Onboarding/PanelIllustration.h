// SPDX-License-Identifier: MIT
#pragma once

#include "Onboarding/IllustrationTask.h"

#include <QWidget>

class WakeOwl;

// The last page's picture: a desktop panel with tray icons, the owl and a clock; the owl wakes up shortly
// after it appears.
class PanelIllustration : public QWidget {
    Q_OBJECT
  public:
    explicit PanelIllustration(QWidget* parent = nullptr);

    bool isOpen() const { return open; }
    WakeOwl* owl() const { return wakeOwl; }
    IllustrationTask& task() { return sequence; }
    // The strip's items in order: the tray's symbol names, "owl" and the clock's text.
    static QStringList itemNames();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

  private:
    class OwlItem;
    void setOpen(bool value);
    void tint();

    bool open = false;
    OwlItem* owlItem;
    WakeOwl* wakeOwl;
    QList<QWidget*> symbols;
    IllustrationTask sequence;
};

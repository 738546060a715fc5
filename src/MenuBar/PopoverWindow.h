// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <functional>

// A frameless popup that hosts the popover's view; Escape or a click outside closes it.
class PopoverWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopoverWindow(QWidget* content);

    // Places the window under the anchor point, kept inside the screen's available area.
    void showUnder(const QPoint& anchor);

    std::function<void()> onClosed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool told = false;
};

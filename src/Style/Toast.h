// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

class ToastWindow;
class NotificationServer;
class QPropertyAnimation;
class ToastView;

// A short message in a floating capsule just under the top of the screen holding the pointer. One panel
// is created on the first show and reused; it fades in, stays until 1.6 s after the latest show, then
// fades out. It never takes focus, never activates the application and lets clicks pass through. On
// Wayland it is a transient desktop notification instead (see show()).
class Toast {
  public:
    static Toast& shared();

    void show(const QString& message, bool isAwake);
    void hide();

    // For the views that need to know, and for tests.
    ToastWindow* panelWindow() const { return panel.get(); }
    ToastView* view() const { return currentView; }
    bool isHideScheduled() const { return hideTask.isActive(); }

    static constexpr int fadeInMs = 180;
    static constexpr int fadeOutMs = 120;
    static constexpr int hideAfterMs = 1600;
    static constexpr int topGap = 14;

    Toast();
    ~Toast();
    Toast(const Toast&) = delete;
    Toast& operator=(const Toast&) = delete;

  private:
    void createPanel();
    void notify(const QString& message);
    void announce(const QString& message);

    std::unique_ptr<ToastWindow> panel;
    ToastView* currentView = nullptr;
    QPropertyAnimation* fade = nullptr;
    QTimer hideTask;
    std::unique_ptr<NotificationServer> server;
    uint32_t lastNotification = 0; // replaced by the next show, as the panel's content is
};

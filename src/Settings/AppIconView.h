// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

// The icon of an application given its desktop-file id, drawn to fit the frame the caller gives it.
class AppIconView : public QWidget {
    Q_OBJECT
  public:
    explicit AppIconView(const QString& desktopId, int side, QWidget* parent = nullptr);

    const QString& desktopId() const { return id; }
    // The icon from the one process-wide cache, looked up on first use: the entry's Icon from the icon
    // theme (hicolor behind it), an absolute Icon path, or /usr/share/pixmaps; else the generic
    // application icon, which is cached too. Main thread only.
    static QIcon icon(const QString& desktopId);
    // The lookup itself, uncached, in the given application folders.
    static QIcon lookUp(const QString& desktopId, const QStringList& applicationDirs);
    static QIcon genericIcon();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString id;
};

// SPDX-License-Identifier: MIT
// The memory and wake-up floor of this stack: a bare Qt 6 tray icon, nothing else. app-budgets.sh
// runs it beside vellmora in the same private desktop so the ratio, not the absolute number, counts.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Milliseconds since the process started, counted as vellmora counts its launch line.
long long sinceStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long long startMs = fields.at(19).toLongLong() * 1000 / sysconf(_SC_CLK_TCK);
    return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000 - startMs;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGray);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    std::fprintf(stderr, "floor: tray icon shown %lld ms after start\n", sinceStart());
    return app.exec();
}

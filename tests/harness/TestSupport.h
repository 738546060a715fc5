// SPDX-License-Identifier: MIT
#pragma once

#include "Base/Result.h"

#include <QDBusConnection>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

// A failure's message, empty on success: compared with "", an assertion shows why it failed.
template <typename T> std::string failureMessage(const Result<T>& result) {
    return result ? std::string() : result.error().message.toStdString();
}

// True when run-with-services provides private buses; bus tests assert this so they never touch a real
// desktop.
bool servicesRunning();

// Runs the event loop until pred() holds or the time is up; returns pred()'s last value.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Runs the event loop for a while.
void spin(int ms);

// A time of day as en_US writes it in hours and minutes ("2:05 PM"), with the space before the marker
// that this Qt's locale data has (a narrow no-break space from Qt 6.8 on).
QString usClock(int hour, int minute);

// The path of one of our own dbusmock templates in tests/harness/templates.
QString templatePath(const QString& name);

enum class Bus { System, Session };
QDBusConnection connection(Bus bus);

// One call a mock's object has recorded: the method and its arguments, variants unwrapped.
struct MockCall {
    QString method;
    QVariantList args;
};

// One python3-dbusmock process on a private bus, stopped when the object goes.
class MockService {
  public:
    MockService(const QString& templ, Bus bus, const QString& busName, const QJsonObject& params = {});
    ~MockService();
    MockService(const MockService&) = delete;
    MockService& operator=(const MockService&) = delete;

    bool isRunning() const;
    void stop();
    void kill();
    // Stops (SIGSTOP) and resumes the mock's process: a service that hangs.
    void freeze();
    void thaw();
    QString busName() const { return name; }
    Bus bus() const { return which; }

    // Calls a method on an object of the mock and returns the reply's arguments (empty on error).
    QList<QVariant> call(const QString& path, const QString& interface, const QString& method,
                         const QList<QVariant>& args = {}) const;
    // org.freedesktop.DBus.Mock.EmitSignal on the object at path.
    void emitSignal(const QString& path, const QString& interface, const QString& signal,
                    const QString& signature, const QList<QVariant>& args) const;
    void setProperty(const QString& path, const QString& interface, const QString& property,
                     const QVariant& value) const;
    // The calls the object at path has recorded (of one method, when named), oldest first; none when the
    // mock does not answer.
    std::vector<MockCall> recordedCalls(const QString& path, const QString& method = {}) const;

  private:
    QString name;
    Bus which;
    std::unique_ptr<QProcess> process;
};

// One of logind's inhibitor locks, as its ListInhibitors() lists them.
struct LogindInhibitor {
    QString what, who, why, mode;
    bool operator==(const LogindInhibitor&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LogindInhibitor& i);

// Every lock the logind mock holds now (none when it does not answer).
std::vector<LogindInhibitor> logindInhibitors(const MockService& logind);

// One lock a session service's mock holds: gnome-session lists a(ussu), the PowerManagement and
// ScreenSaver templates a(uss).
struct SessionInhibitor {
    uint cookie = 0;
    QString app, reason;
    uint flags = 0;
};

// The locks the mock's object at path holds now; none at all when it does not answer.
std::optional<std::vector<SessionInhibitor>> sessionInhibitors(const MockService& mock, const QString& path,
                                                               const QString& interface);

// One request the Inhibit portal's mock holds: a(ous) request, flags, reason.
struct PortalInhibitor {
    QString request;
    uint flags = 0;
    QString reason;
};
std::vector<PortalInhibitor> portalInhibitors(const MockService& portal);

// The shortcut portal mock's open sessions: path → (shortcut id → trigger).
using ShortcutSessions = std::map<QString, std::map<QString, QString>>;
ShortcutSessions shortcutSessions(const MockService& portal);

// The visible X11 windows of a process, by where they stand on the screen (xdotool and xwininfo).
QList<QRect> visibleWindowsOf(qint64 pid);
// The items the session bus's StatusNotifierWatcher lists as registered ("service/path").
QStringList registeredStatusNotifierItems();

// What a program that ran to its end left: exit code (-1 when it did not start, crashed or was killed at
// the time limit) and its output.
struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};
ProgramRun runProgram(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 30000);

// One program running for a test, with its standard error collected; stopped (and, if it hangs,
// killed) when the object goes.
class RunningProgram {
  public:
    RunningProgram(const QString& program, const QProcessEnvironment& env);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool isRunning() const { return process.state() == QProcess::Running; }
    qint64 pid() const { return process.processId(); }
    const QString& stderrText() const { return log; }
    bool waitForLog(const QString& fragment, int ms = 10000);
    // Sends the signal and waits for the program to end.
    bool signalAndWait(int signal);
    // -1 unless it ended normally.
    int exitCode() const;
    bool exitedCleanly() const;

  private:
    QProcess process;
    QString log;
};

// A program of the desktop (a portal, its backend …) started for a test, with the desktop it would see,
// and stopped with the object; it is ready once it owns busName on the session bus.
class DesktopProgram {
  public:
    DesktopProgram(const QString& program, const QString& busName,
                   const QString& desktop = QStringLiteral("GNOME"),
                   const QProcessEnvironment& extra = QProcessEnvironment());
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;
    bool running() const { return process.state() == QProcess::Running; }

  private:
    QProcess process;
};

// Debian's xdg-desktop-portal for a test, loading only the named backends (e.g. "gtk" for gtk.portal):
// their portal files are copied into a folder of its own that XDG_DESKTOP_PORTAL_DIR names, so a desktop
// portal installed on the machine cannot answer in their place. Not running when a file is missing.
class PortalFrontend {
  public:
    explicit PortalFrontend(const QStringList& backends, const QString& desktop = QStringLiteral("GNOME"));
    ~PortalFrontend();
    PortalFrontend(const PortalFrontend&) = delete;
    PortalFrontend& operator=(const PortalFrontend&) = delete;
    bool running() const { return program && program->running(); }
    // The portal files that were not found, for the assertion's message.
    const QStringList& missing() const { return missingFiles; }

    static inline const QString programPath = QStringLiteral("/usr/libexec/xdg-desktop-portal");

  private:
    QTemporaryDir folder;
    QStringList missingFiles;
    std::unique_ptr<DesktopProgram> program;
};

// Records every Qt message while alive.
class LogCapture {
  public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };
    LogCapture();
    ~LogCapture();
    const QList<Line>& lines() const;
    int count(const QString& category, const QString& message) const;
    bool contains(const QString& category, const QString& message) const {
        return count(category, message) > 0;
    }
    int countContaining(const QString& category, const QString& fragment) const;
    void clear();
};

// A temporary folder of its own with XDG_CONFIG_HOME at its "config" and XDG_CONFIG_DIRS at its "xdg",
// both put back as they were when the object goes.
class ConfigDirs {
  public:
    ConfigDirs();
    ~ConfigDirs();
    ConfigDirs(const ConfigDirs&) = delete;
    ConfigDirs& operator=(const ConfigDirs&) = delete;

    bool isValid() const { return root.isValid(); }
    QString filePath(const QString& relative) const { return root.filePath(relative); }

  private:
    QTemporaryDir root;
    std::optional<QByteArray> savedHome, savedDirs;
};

} // namespace test

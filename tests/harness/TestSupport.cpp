// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <ostream>
#include <sys/types.h>

namespace test {

// True only when the variable holds exactly "1"; unset, empty or another value such as "true"
// counts as no services.
bool servicesRunning() {
    return qEnvironmentVariable("VELLMORA_TEST_SERVICES") == QLatin1String("1");
}

// Polls pred() while running this thread's event loop, so replies, signals and process output that
// pred() depends on can arrive during the wait. pred() is tested before any event is handled, so a
// condition that already holds returns at once. It is called many times and should therefore be
// cheap and repeatable.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    // Sanitizer builds run several times slower; the wait ends as soon as pred() holds, so a longer
    // limit only matters when it fails.
    static const int slowdown = std::max(1, qEnvironmentVariableIntValue("VELLMORA_TEST_SLOWDOWN"));
    // Widened to 64 bits before multiplying, so a long limit cannot overflow an int. With a limit
    // of 10000 and a slowdown of 3 the wait lasts up to 30000 ms; an unset variable reads as 0,
    // which the max above turns into 1.
    QDeadlineTimer deadline(qint64(timeoutMs) * slowdown);
    while (!pred()) {
        // One last look: the events handled or the sleep in the final round may have made the
        // condition true just as the time ran out.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending, so without this pause the loop
        // would keep a processor core busy.
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for the whole time, whatever happens, and unlike waitUntil does not stretch
// it by the slowdown factor.
void spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

// The locale is fixed, so the text does not follow the machine's settings. It still comes from
// Qt's own locale data, which also decides the kind of space before AM or PM.
QString usClock(int hour, int minute) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QTime(hour, minute), QLocale::ShortFormat);
}

// VELLMORA_TEST_TEMPLATES must be defined by the build as a string literal, because it is joined
// with "/" at compile time.
QString templatePath(const QString& name) {
    return QStringLiteral(VELLMORA_TEST_TEMPLATES "/") + name + QStringLiteral(".py");
}

QDBusConnection connection(Bus bus) {
    return bus == Bus::System ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

// Starts a python-dbusmock process and returns once its bus name is registered or the waits have
// run out. A failed start is not reported from here; isRunning() tells whether the mock came up.
MockService::MockService(const QString& templ, Bus bus, const QString& busName, const QJsonObject& params)
    : name(busName), which(bus), process(std::make_unique<QProcess>()) {
    QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                     bus == Bus::System ? QStringLiteral("--system") : QStringLiteral("--session"),
                     QStringLiteral("--template"), templ};
    // The template's parameters travel as one compact JSON argument; with none, the -p option is
    // left out altogether.
    if (!params.isEmpty())
        args << QStringLiteral("-p")
             << QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QStringLiteral("/usr/bin/python3"), args);
    process->waitForStarted(5000);
    auto iface = connection(bus).interface();
    // A started process is not yet a usable service: Python must first load the template and claim
    // the name. Calls made before that would find no owner.
    waitUntil([&] { return iface && iface->isServiceRegistered(name).value(); }, 10000);
}

MockService::~MockService() {
    stop();
}

// Needs both a live process and a registered name. The bus daemon answers the name query, not the
// mock, so a frozen mock still counts as running.
bool MockService::isRunning() const {
    auto iface = connection(which).interface();
    return process->state() == QProcess::Running && iface && iface->isServiceRegistered(name).value();
}

void MockService::stop() {
    if (process->state() == QProcess::NotRunning) return;
    // A process halted by SIGSTOP does not act on SIGTERM until it is continued, so without this a
    // frozen mock would use up the three seconds and have to be killed.
    thaw();
    process->terminate();
    if (!process->waitForFinished(3000)) process->kill();
    process->waitForFinished(1000);
    auto iface = connection(which).interface();
    // The process can be gone a moment before the bus drops its name. Waiting here lets a
    // following mock claim the same name and keeps later checks from seeing the old owner. Without
    // a bus interface the name counts as gone.
    waitUntil([&] { return !iface || !iface->isServiceRegistered(name).value(); }, 3000);
}

// The halted process keeps its bus connection and its name but answers nothing, so calls to it run
// into their timeouts. The state check matters: processId() is 0 without a process, and signalling
// pid 0 would halt the test's own process group.
void MockService::freeze() {
    if (process->state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(process->processId()), SIGSTOP);
}

void MockService::thaw() {
    if (process->state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(process->processId()), SIGCONT);
}

// Ends the mock abruptly, as a crash would. SIGKILL also works on a frozen process, so no thaw is
// needed. Unlike stop(), this does not wait for the bus to drop the name.
void MockService::kill() {
    process->kill();
    process->waitForFinished(2000);
}

// Blocks for up to five seconds without running the event loop. A failed call gives an empty list,
// and so does a successful method that returns nothing; only for methods with a return value does
// empty mean failure.
QList<QVariant> MockService::call(const QString& path, const QString& interface, const QString& method,
                                  const QList<QVariant>& args) const {
    auto msg = QDBusMessage::createMethodCall(name, path, interface, method);
    msg.setArguments(args);
    const QDBusMessage reply = connection(which).call(msg, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning("mock call %s failed: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return {};
    }
    return reply.arguments();
}

void MockService::emitSignal(const QString& path, const QString& interface, const QString& signal,
                             const QString& signature, const QList<QVariant>& args) const {
    // EmitSignal expects the signal's arguments as one array of variants. fromValue keeps the list
    // together as the fourth argument, whatever its length.
    call(path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
         {interface, signal, signature, QVariant::fromValue(args)});
}

void MockService::setProperty(const QString& path, const QString& interface, const QString& property,
                              const QVariant& value) const {
    // Set takes its value as a D-Bus variant; the QDBusVariant wrapper gives it that type, where a
    // bare string would be sent as a plain string and not match the method's signature.
    call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
         {interface, property, QVariant::fromValue(QDBusVariant(value))});
}

// GetCalls(): a(tsav) time, method, arguments.
std::vector<MockCall> MockService::recordedCalls(const QString& path, const QString& method) const {
    std::vector<MockCall> out;
    const auto reply = call(path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        qulonglong time = 0;
        MockCall c;
        arg.beginStructure();
        // The time is not kept, but it has to be read because the fields come in order and the
        // method name follows it.
        arg >> time >> c.method >> c.args;
        arg.endStructure();
        // An empty method name selects every call. The test comes after endStructure(), so that
        // skipping an entry leaves the reader at the start of the next one.
        if (!method.isEmpty() && c.method != method) continue;
        // Arguments that were themselves sent as variants arrive wrapped; one layer is removed so
        // that tests can compare plain values.
        for (QVariant& a : c.args)
            if (a.canConvert<QDBusVariant>()) a = a.value<QDBusVariant>().variant();
        out.push_back(std::move(c));
    }
    arg.endArray();
    return out;
}

// Lets GoogleTest print an inhibitor readably when a comparison fails, in the form
// what|who|why|mode, such as sleep|App|Reason|block.
std::ostream& operator<<(std::ostream& os, const LogindInhibitor& i) {
    return os << qPrintable(i.what) << "|" << qPrintable(i.who) << "|" << qPrintable(i.why) << "|"
              << qPrintable(i.mode);
}

// ListInhibitors(): a(ssssuu) what, who, why, mode, uid, pid.
std::vector<LogindInhibitor> logindInhibitors(const MockService& logind) {
    std::vector<LogindInhibitor> out;
    const auto reply =
        logind.call(QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        LogindInhibitor i;
        uint uid = 0, pid = 0;
        arg.beginStructure();
        // uid and pid are read only to get past them; all six fields must be taken in this order.
        // A failed call and an empty list of inhibitors both end as an empty vector here.
        arg >> i.what >> i.who >> i.why >> i.mode >> uid >> pid;
        arg.endStructure();
        out.push_back(i);
    }
    arg.endArray();
    return out;
}

// Tells a failed call from an empty list: nullopt means no answer, while an empty vector means the
// service answered that nothing is inhibited, since an empty array is still one reply argument.
std::optional<std::vector<SessionInhibitor>> sessionInhibitors(const MockService& mock, const QString& path,
                                                               const QString& interface) {
    const auto reply = mock.call(path, interface, QStringLiteral("ListInhibitors"));
    if (reply.isEmpty()) return std::nullopt;
    std::vector<SessionInhibitor> out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    // Services differ in whether they send flags as a fourth field. The signature has to be taken
    // before beginArray(), while the reader still stands on the whole array; afterwards it would
    // describe a single element.
    const bool withFlags = arg.currentSignature() == QLatin1String("a(ussu)");
    arg.beginArray();
    while (!arg.atEnd()) {
        SessionInhibitor i;
        arg.beginStructure();
        arg >> i.cookie >> i.app >> i.reason;
        // Without the fourth field, flags keeps the value SessionInhibitor starts with.
        if (withFlags) arg >> i.flags;
        arg.endStructure();
        out.push_back(i);
    }
    arg.endArray();
    return out;
}

// Reads an array of request path, flags and reason. The object path is unwrapped to its text, so
// callers can compare it with a plain string. Empty means either no inhibitors or a failed call.
std::vector<PortalInhibitor> portalInhibitors(const MockService& portal) {
    std::vector<PortalInhibitor> out;
    const auto reply =
        portal.call(QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("ListInhibitors"));
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusObjectPath request;
        PortalInhibitor i;
        arg.beginStructure();
        arg >> request >> i.flags >> i.reason;
        arg.endStructure();
        i.request = request.path();
        out.push_back(i);
    }
    arg.endArray();
    return out;
}

// Decodes a map within a map: session path to shortcut id to trigger.
ShortcutSessions shortcutSessions(const MockService& portal) {
    ShortcutSessions out;
    const auto reply = portal.call(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.vellmora.Mock"), QStringLiteral("Sessions"));
    if (reply.isEmpty()) return out;
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    arg.beginMap();
    while (!arg.atEnd()) {
        QString path;
        std::map<QString, QString> bound;
        arg.beginMapEntry();
        arg >> path;
        arg.beginMap();
        // atEnd() refers to the innermost open container, so this loop stops at the end of one
        // session's shortcuts. endMap() and endMapEntry() must both follow before the outer loop
        // tests it again.
        while (!arg.atEnd()) {
            QString id, trigger;
            arg.beginMapEntry();
            arg >> id >> trigger;
            arg.endMapEntry();
            bound[id] = trigger;
        }
        arg.endMap();
        arg.endMapEntry();
        // Stored even when the inner map is empty, so a session that has bound nothing still shows
        // up.
        out[path] = bound;
    }
    arg.endMap();
    return out;
}

namespace {
// A tool's output, or nothing when it does not end within ten seconds.
QString toolOutput(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    // This is also false when the tool cannot be started, so a tool that is not installed gives
    // empty output as well. The exit code is not looked at.
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

// Asks xdotool for the ids of the process's visible windows, then xwininfo for the place and size
// of each. Needs an X display; with no match or no xdotool the list is empty.
QList<QRect> visibleWindowsOf(qint64 pid) {
    QList<QRect> out;
    const QStringList ids =
        toolOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        // Takes the number between a label and the end of its line: from "Width: 320" it returns
        // 320. A label that is not found gives -1, so a window that vanished between the two tools
        // appears as a rectangle of -1 values.
        auto field = [&](QLatin1String name) {
            const qsizetype at = info.indexOf(name);
            return at < 0 ? -1
                          : info.mid(at + name.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        };
        out << QRect(field(QLatin1String("Absolute upper-left X:")),
                     field(QLatin1String("Absolute upper-left Y:")), field(QLatin1String("Width:")),
                     field(QLatin1String("Height:")));
    }
    return out;
}

// Reads the watcher's property over the session bus. No watcher, an error and a watcher without
// items all give an empty list.
QStringList registeredStatusNotifierItems() {
    auto msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg.setArguments(
        {QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisteredStatusNotifierItems")});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    // Get wraps the property in a variant, which is opened before the conversion. value(0) yields
    // an invalid QVariant instead of failing if the reply has no arguments.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
}

// Runs a program to its end and collects its output. The given environment replaces the inherited
// one entirely. A program that does not start or overruns the limit, which waitUntil stretches by
// the slowdown, gives a default ProgramRun without the output so far.
ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                      int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000)) return {};
    // waitUntil rather than waitForFinished keeps the test's event loop going, so objects living
    // in the test can answer the program while it runs.
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, timeoutMs);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    // A crash has no meaningful exit code and is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

RunningProgram::RunningProgram(const QString& program, const QProcessEnvironment& env) {
    process.setProcessEnvironment(env);
    // The log grows only when the process's notifications are delivered, so a test must run the
    // event loop, as waitForLog does, to see new lines. Standard output is not collected.
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [this] { log += QString::fromUtf8(process.readAllStandardError()); });
    process.start(program, {});
    process.waitForStarted(5000);
}

RunningProgram::~RunningProgram() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // Events are still handled during the polite shutdown, so the program can finish its exchanges
    // with the test; only after the limit is it killed.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 5000)) process.kill();
    process.waitForFinished(2000);
}

// Searches everything logged since the start, so a fragment printed earlier satisfies it
// immediately. To wait for a repeated message, the fragment has to differ from the earlier ones.
bool RunningProgram::waitForLog(const QString& fragment, int ms) {
    return waitUntil([&] { return log.contains(fragment); }, ms);
}

bool RunningProgram::signalAndWait(int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
    // The loop keeps running, so what the program logs while shutting down still reaches the log.
    return waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
}

// Meaningful only after the program has ended; -1 stands for a crash, including death by an
// unhandled signal.
int RunningProgram::exitCode() const {
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The state comes first because a process still running reports a normal exit with code 0 by
// default.
bool RunningProgram::exitedCleanly() const {
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

DesktopProgram::DesktopProgram(const QString& program, const QString& busName, const QString& desktop,
                               const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktop);
    // Inserted last, so an entry in extra overrides both the inherited environment and the desktop
    // name set above.
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--replace")});
    process.waitForStarted(5000);
    auto* daemon = QDBusConnection::sessionBus().interface();
    // Returns when the program owns its bus name, or after the limit without reporting it.
    waitUntil([&] { return daemon->isServiceRegistered(busName).value(); }, 10000);
}

DesktopProgram::~DesktopProgram() {
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(1000);
}

// Gives the portal frontend a private folder holding only the chosen backends' description files,
// so other backends installed on the machine do not take part. For "gtk" it copies gtk.portal.
PortalFrontend::PortalFrontend(const QStringList& backends, const QString& desktop) {
    const QString installed = QStringLiteral("/usr/share/xdg-desktop-portal/portals/");
    for (const QString& backend : backends) {
        const QString name = backend + QStringLiteral(".portal");
        if (!QFile::copy(installed + name, folder.filePath(name))) missingFiles << installed + name;
    }
    // Leaves program null when a file could not be copied or the frontend is not installed; the
    // names of the files that failed are kept in missingFiles.
    if (!missingFiles.isEmpty() || !QFile::exists(programPath)) return;
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder.path());
    program = std::make_unique<DesktopProgram>(programPath, QStringLiteral("org.freedesktop.portal.Desktop"),
                                               desktop, env);
}

PortalFrontend::~PortalFrontend() = default;

namespace {
// Qt has one message handler per process, so all LogCapture objects share this list, the saved
// handler and the count of live captures.
QList<LogCapture::Line> captured;
QtMessageHandler previous = nullptr;
int captures = 0;

// Messages are stored and not passed on to the previous handler, so they do not appear in the
// test's output. A context without a category is filed under "default".
void record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    captured.append({type, QString::fromUtf8(context.category ? context.category : "default"), message});
}
} // namespace

LogCapture::LogCapture() {
    // Only the outermost capture clears the list and installs the handler. A nested one joins in
    // and also sees the earlier lines; installing again would save record itself as the previous
    // handler.
    if (captures++ == 0) {
        captured.clear();
        previous = qInstallMessageHandler(record);
    }
}

LogCapture::~LogCapture() {
    // The handler goes back only when the last capture ends. The lines stay until the next
    // outermost capture begins.
    if (--captures == 0) qInstallMessageHandler(previous);
}

const QList<LogCapture::Line>& LogCapture::lines() const {
    return captured;
}

// Both category and message must match in full; countContaining accepts part of the message but
// still needs the whole category.
int LogCapture::count(const QString& category, const QString& message) const {
    int n = 0;
    for (const auto& l : captured)
        if (l.category == category && l.message == message) ++n;
    return n;
}

int LogCapture::countContaining(const QString& category, const QString& fragment) const {
    int n = 0;
    for (const auto& l : captured)
        if (l.category == category && l.message.contains(fragment)) ++n;
    return n;
}

// Empties the shared list, so any enclosing capture loses its lines too.
void LogCapture::clear() {
    captured.clear();
}

namespace {
// Sets the variable and returns its former value. nullopt records that it was unset, which is kept
// apart from being set but empty so that restoreEnv can bring back either state.
std::optional<QByteArray> swapEnv(const char* name, const QString& value) {
    std::optional<QByteArray> saved;
    if (qEnvironmentVariableIsSet(name)) saved = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
    return saved;
}

void restoreEnv(const char* name, const std::optional<QByteArray>& saved) {
    if (saved)
        qputenv(name, *saved);
    else
        qunsetenv(name);
}
} // namespace

// Points the user's and the system's configuration folders into root until the destructor puts the
// old values back. The variables belong to the whole process, and children that inherit its
// environment see them too. The two subfolders are only named here, not created.
ConfigDirs::ConfigDirs()
    : savedHome(swapEnv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")))),
      savedDirs(swapEnv("XDG_CONFIG_DIRS", root.filePath(QStringLiteral("xdg")))) {}

ConfigDirs::~ConfigDirs() {
    restoreEnv("XDG_CONFIG_HOME", savedHome);
    restoreEnv("XDG_CONFIG_DIRS", savedDirs);
}

} // namespace test

// SPDX-License-Identifier: MIT
// vellmoractl: the command-line face of Vellmora's three automation actions, over the session bus.
#include "Base/Result.h"
#include "Base/Version.h"
#include "Platform/BusError.h"
#include "Platform/Identity.h"
#include "Shell/VellmoraShortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace {

// These values are the process's exit status and are spelled out again in helpText, so change both
// together. The enum is unscoped so that its names convert to the int that main and the helpers
// return.
enum ExitCode { ok = 0, callFailed = 1, usage = 2, noSessionBus = 3 };

constexpr int callTimeoutMs = 30000; // long enough for the bus to start the application first

QString helpText() {
    // The binding goes by position: the table must hold these three entries in this order. A
    // different count does not compile, but a different order would silently put a title under the
    // wrong command.
    const auto& [start, stop, status] = VellmoraShortcuts::appShortcuts;
    return QStringLiteral("Usage: vellmoractl COMMAND [OPTIONS]\n"
                          "Keeps this computer awake through Vellmora, over the session bus.\n"
                          "\n"
                          "Commands:\n"
                          "  start [--minutes N] [--mode MODE]\n"
                          "                 %1.\n"
                          "                 Opens a manual session in place of any other, starting\n"
                          "                 Vellmora if it does not run, and prints its answer, e.g.\n"
                          "                 \"Keeping your computer awake for 1 hour, 30 minutes.\"\n"
                          "    --minutes N  how long, in minutes, fractions allowed; 0 or less means\n"
                          "                 until stopped (default: until stopped)\n"
                          "    --mode MODE  display: the screen stays on too (the default)\n"
                          "                 system: the computer stays awake, the screen may sleep\n"
                          "  stop           %2.\n"
                          "                 Ends every session and pauses the rules that hold now;\n"
                          "                 does nothing when Vellmora does not run.\n"
                          "  status         %3.\n"
                          "                 Prints true or false; false when Vellmora does not run\n"
                          "                 (asking never starts it).\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     print this help and exit, also after a command\n"
                          "  -V, --version  print the version and exit\n"
                          "\n"
                          "Exit status:\n"
                          "  0  done\n"
                          "  1  the call failed, or Vellmora refused it\n"
                          "  2  wrong usage\n"
                          "  3  no session bus\n")
        .arg(QString::fromUtf8(start.actionTitle), QString::fromUtf8(stop.actionTitle),
             QString::fromUtf8(status.actionTitle));
}

// The message and help go to stderr, which keeps stdout for answers a script may read. The
// returned 2 is what main exits with.
int usageError(const QString& message) {
    QTextStream(stderr) << "vellmoractl: " << message << "\n\n" << helpText();
    return usage;
}

// What parse hands to main: the D-Bus method name and its arguments in call order. main also
// compares the method name to decide on autostart and on how to print the reply.
struct Command {
    QString method;
    QList<QVariant> arguments;
};

// The call the command line asks for, or the usage error.
Result<Command> parse(const QStringList& args) {
    if (args.isEmpty()) return Error{QStringLiteral("no command given")};
    const QString action = args.first();
    if (action == QLatin1String("stop") || action == QLatin1String("status")) {
        // Extra words are refused rather than ignored, so "stop --minutes 5" is a usage error.
        if (args.size() > 1) return Error{QStringLiteral("%1 takes no options").arg(action)};
        return Command{
            action == QLatin1String("stop") ? QStringLiteral("Stop") : QStringLiteral("IsKeepingAwake"), {}};
    }
    // Options are accepted only after the command: "--minutes 5 start" ends here, with "--minutes"
    // named as the unknown option.
    if (action.startsWith(u'-')) return Error{QStringLiteral("unknown option \"%1\"").arg(action)};
    if (action != QLatin1String("start")) return Error{QStringLiteral("unknown command \"%1\"").arg(action)};

    // A bare "start" sends these defaults, 0 and "display"; 0 means until stopped.
    double minutes = 0;
    QString mode = QStringLiteral("display");
    // An option given twice is not an error; the last value wins.
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString option = args.at(i);
        QString value;
        // Splits at the first equals sign: "--minutes=90" has it at index 9, leaving "90" as the
        // value and "--minutes" as the option. "--minutes=" leaves an empty value, which the
        // number check below refuses.
        if (const qsizetype equals = option.indexOf(u'=');
            option.startsWith(QLatin1String("--")) && equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it starts with, so "--minutes -5" works; the
            // increment keeps the loop from reading it again as an option.
            value = args.at(++i);
        } else {
            // This comes before the name is checked, so a misspelt option at the very end is
            // reported as needing a value, not as unknown.
            return Error{QStringLiteral("%1 needs a value").arg(option)};
        }
        if (option == QLatin1String("--minutes")) {
            bool number = false;
            minutes = value.toDouble(&number);
            if (!number || !std::isfinite(minutes))
                return Error{QStringLiteral("--minutes needs a number, not \"%1\"").arg(value)};
        } else if (option == QLatin1String("--mode")) {
            if (value != QLatin1String("display") && value != QLatin1String("system"))
                return Error{QStringLiteral("--mode is display or system, not \"%1\"").arg(value)};
            mode = value;
        } else {
            return Error{QStringLiteral("unknown option \"%1\"").arg(option)};
        }
    }
    // The order and types matter: a double, then a string, become the signature of the D-Bus call.
    return Command{QStringLiteral("Start"), {minutes, mode}};
}

// The session bus's address, found without libdbus: left to itself, libdbus would "autolaunch" a bus
// daemon through X11 when the address is not set, or when it names "autolaunch:". Such entries are
// dropped; with none left it is as if the address were not set. Absent, with why, when there is no bus.
std::optional<QString> sessionBusAddress(QString& why) {
    // An address may list several entries separated by semicolons. Skipping empty parts makes an
    // unset variable, an empty one and a lone ";" all count as no entries.
    QStringList entries = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").split(u';', Qt::SkipEmptyParts);
    // Counted before the removal, to tell "names only autolaunch:" from "not set" in the message.
    const qsizetype named = entries.size();
    entries.removeIf(
        [](const QString& entry) { return entry.trimmed().startsWith(QLatin1String("autolaunch:")); });
    // The remaining entries keep their order: "autolaunch:;unix:path=/tmp/b" becomes
    // "unix:path=/tmp/b".
    if (!entries.isEmpty()) return entries.join(u';');
    // Only the first half of a sentence, completed below if the socket is missing too. When the
    // socket is found, the half stays in why, so read it only when no address is returned.
    why = named > 0
              ? QStringLiteral("DBUS_SESSION_BUS_ADDRESS names only autolaunch:, which would start a bus,")
              : QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set");
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtimeDir + QStringLiteral("/bus");
    struct stat info = {};
    // The empty check comes first because an unset directory would make the path "/bus" at the
    // root. An ordinary file of that name does not count; it must be a socket.
    if (runtimeDir.isEmpty() || ::stat(QFile::encodeName(socket).constData(), &info) != 0 ||
        !S_ISSOCK(info.st_mode)) {
        why += QStringLiteral(" and $XDG_RUNTIME_DIR/bus is missing");
        return std::nullopt;
    }
    return QStringLiteral("unix:path=") + socket;
}

int noBus(const QString& why) {
    QTextStream(stderr) << "vellmoractl: no session bus to reach Vellmora on (" << why
                        << "); run it inside your desktop session\n";
    return noSessionBus;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Known before the bus thread reads its first message; otherwise it may warn of "an invalid type".
    qRegisterMetaType<QDBusMessage>();
    qRegisterMetaType<QDBusError>();
    const QStringList args = app.arguments().mid(1);
    // Every command takes --help, before it checks anything else.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << helpText();
        return ok;
    }
    if (args.size() == 1 &&
        (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-V"))) {
        QTextStream(stdout) << "vellmoractl " << Version::number << "\n";
        return ok;
    }
    // Parsed before the bus is looked for, so wrong usage exits with 2 even where there is no bus.
    const auto parsed = parse(args);
    if (!parsed) return usageError(parsed.error().message);
    const Command& command = *parsed;

    QString why;
    const std::optional<QString> address = sessionBusAddress(why);
    if (!address) return noBus(why);
    // Connects to the filtered address explicitly; QDBusConnection::sessionBus() would read the
    // environment again and could autolaunch. The second argument is only Qt's local name for the
    // connection.
    QDBusConnection bus = QDBusConnection::connectToBus(*address, QStringLiteral("vellmoractl"));
    if (!bus.isConnected()) return noBus(bus.lastError().message());
    auto call = QDBusMessage::createMethodCall(
        QString::fromLatin1(Identity::desktopId), QStringLiteral("/org/vellmora/Vellmora"),
        QStringLiteral("org.vellmora.Vellmora.KeepAwake"), command.method);
    call.setArguments(command.arguments);
    // Only Start may have the bus start Vellmora; asking or stopping never does.
    const bool mayStart = command.method == QLatin1String("Start");
    call.setAutoStartService(mayStart);
    // Blocks until the answer or the timeout; a timeout arrives as an error message and takes the
    // failure branch below.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    QTextStream out(stdout);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const Error error = busError(reply);
        // Not running, and the call was not one to start it.
        if (!mayStart && error.kind == Error::Kind::unavailable) {
            // With nothing running, "stop" has already got what it wanted, so it prints nothing
            // and succeeds. An unavailable service on "start" is a failure instead.
            if (command.method == QLatin1String("IsKeepingAwake")) out << "false\n";
            return ok;
        }
        QTextStream(stderr) << "vellmoractl: " << error.message << "\n";
        return callFailed;
    }
    // value(0) gives an invalid QVariant if the reply carries no argument, which prints as an
    // empty line here and as false below. "stop" prints nothing.
    if (command.method == QLatin1String("Start"))
        out << reply.arguments().value(0).toString() << "\n";
    else if (command.method == QLatin1String("IsKeepingAwake"))
        out << (reply.arguments().value(0).toBool() ? "true" : "false") << "\n";
    return ok;
}

// SPDX-License-Identifier: MIT
// vellmoractl: the command-line face of Vellmora's three automation actions, over the session bus.
#include "Platform/Identity.h"
#include "Shell/VellmoraShortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <optional>
#include <variant>

namespace {

enum ExitCode { ok = 0, callFailed = 1, usage = 2, noSessionBus = 3 };

constexpr int callTimeoutMs = 30000; // long enough for the bus to start the application first

QString phrases(const VellmoraShortcuts::AppShortcut& shortcut) {
    QStringList said;
    for (const char* phrase : shortcut.phrases)
        if (phrase)
            said << QStringLiteral("\"%1\"").arg(
                QString::fromUtf8(phrase).arg(QString::fromLatin1(Identity::appName)));
    return said.join(QStringLiteral(", "));
}

QString helpText() {
    const auto& [start, stop, status] = VellmoraShortcuts::appShortcuts;
    return QStringLiteral(
               "Usage: vellmoractl start [--minutes N] [--mode display|system]\n"
               "       vellmoractl stop\n"
               "       vellmoractl status\n"
               "\n"
               "start   %1 (%2)\n"
               "        --minutes N   Duration in minutes, fractions allowed; 0 or less: until stopped.\n"
               "                      Leave empty to keep the computer awake until stopped.\n"
               "        --mode M      display: Display on, keeps the screen on too (the default)\n"
               "                      system: Display can sleep, keeps the computer awake, lets the screen sleep\n"
               "        Prints what Vellmora says, e.g. \"Keeping your computer awake for 1 hour, 30 minutes.\"\n"
               "stop    %3 (%4)\n"
               "status  %5 (%6); prints true or false\n"
               "\n"
               "Exit status: 0 done; 1 the call failed or Vellmora refused it; 2 wrong usage;\n"
               "3 no session bus.\n")
        .arg(QString::fromUtf8(start.actionTitle), phrases(start), QString::fromUtf8(stop.actionTitle),
             phrases(stop), QString::fromUtf8(status.actionTitle), phrases(status));
}

int usageError(const QString& message) {
    QTextStream(stderr) << "vellmoractl: " << message << "\n\n" << helpText();
    return usage;
}

struct Command {
    QString method;
    QList<QVariant> arguments;
};

// The call the command line asks for, or the usage error's message.
std::variant<Command, QString> parse(const QStringList& args) {
    if (args.isEmpty()) return QStringLiteral("no action given");
    const QString action = args.first();
    if (action == QLatin1String("stop") || action == QLatin1String("status")) {
        if (args.size() > 1) return QStringLiteral("%1 takes no options").arg(action);
        return Command{
            action == QLatin1String("stop") ? QStringLiteral("Stop") : QStringLiteral("IsKeepingAwake"), {}};
    }
    if (action != QLatin1String("start")) return QStringLiteral("unknown action \"%1\"").arg(action);

    double minutes = 0;
    QString mode = QStringLiteral("display");
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString option = args.at(i);
        QString value;
        if (const qsizetype equals = option.indexOf(u'=');
            option.startsWith(QLatin1String("--")) && equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        } else if (i + 1 < args.size()) {
            value = args.at(++i);
        } else {
            return QStringLiteral("%1 needs a value").arg(option);
        }
        if (option == QLatin1String("--minutes")) {
            bool number = false;
            minutes = value.toDouble(&number);
            if (!number || !std::isfinite(minutes))
                return QStringLiteral("--minutes needs a number, not \"%1\"").arg(value);
        } else if (option == QLatin1String("--mode")) {
            if (value != QLatin1String("display") && value != QLatin1String("system"))
                return QStringLiteral("--mode is display or system, not \"%1\"").arg(value);
            mode = value;
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(option);
        }
    }
    return Command{QStringLiteral("Start"), {minutes, mode}};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 &&
        (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        QTextStream(stdout) << helpText();
        return ok;
    }
    const auto parsed = parse(args);
    if (const auto* message = std::get_if<QString>(&parsed)) return usageError(*message);
    const auto& command = std::get<Command>(parsed);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTextStream(stderr) << "vellmoractl: no session bus to reach Vellmora on ("
                            << bus.lastError().message() << "); run it inside your desktop session\n";
        return noSessionBus;
    }
    auto call = QDBusMessage::createMethodCall(
        QString::fromLatin1(Identity::bundleIdentifier), QStringLiteral("/org/vellmora/Vellmora"),
        QStringLiteral("org.vellmora.Vellmora.KeepAwake"), command.method);
    call.setArguments(command.arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        QTextStream(stderr) << "vellmoractl: " << reply.errorName() << ": " << reply.errorMessage() << "\n";
        return callFailed;
    }
    QTextStream out(stdout);
    if (command.method == QLatin1String("Start"))
        out << reply.arguments().value(0).toString() << "\n";
    else if (command.method == QLatin1String("IsKeepingAwake"))
        out << (reply.arguments().value(0).toBool() ? "true" : "false") << "\n";
    return ok;
}

// SPDX-License-Identifier: MIT
#include "Platform/AutomationBus.h"
#include "PopoverFixture.h"
#include "Shell/AutomationService.h"

#include "TestSupport.h"

#include <QDBusPendingCall>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace {

// Drives the automation interface as outside programs do: over D-Bus from a second connection, and
// through the vellmoractl program. The fixture publishes the service from this thread, so each
// helper that waits for an answer has to keep the event loop turning, or the service could not
// reply. A request goes from the caller through the bus to AutomationService and on to the
// fixture's model; the tests then compare the reply, error name or exit code with the sessions the
// power object really holds. Refused requests must leave no session behind.
const QString busName = QStringLiteral("org.vellmora.Vellmora");
const QString path = QStringLiteral("/org/vellmora/Vellmora");
const QString interface = QStringLiteral("org.vellmora.Vellmora.KeepAwake");

// Another client of the session bus; asynchronous so this thread can serve the call meanwhile.
QDBusMessage callFromScript(const QString& method, const QList<QVariant>& args = {},
                            const QString& iface = interface) {
    // Made once and shared by the calls of the whole run. Being a connection apart from the
    // service's own, it sends each call through the bus daemon like a foreign client's.
    static QDBusConnection script =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("script"));
    auto msg = QDBusMessage::createMethodCall(busName, path, iface, method);
    msg.setArguments(args);
    QDBusPendingCall pending = script.asyncCall(msg, 5000);
    test::waitUntil([&] { return pending.isFinished(); });
    // If the wait gives up first, this is an invalid message, neither a reply nor an error, so the
    // checks on the type fail instead of passing by accident.
    return pending.reply();
}

// An exitCode of -1 stands for a program that did not start, did not finish in time or crashed;
// the tests expect 0 to 3, so it cannot be mistaken for a result.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vellmoractl while the event loop keeps serving the bus.
CtlRun vellmoractl(const QStringList& args,
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                   const QString& program = QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl")) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForStarted(5000)) return {};
    // Waiting with QProcess::waitForFinished would stop this thread from serving the bus, and the
    // child would wait for an answer that cannot come.
    test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    // Returning here destroys the QProcess, which kills a child that is still running.
    if (process.state() != QProcess::NotRunning) return {};
    // The exit code means something only after a normal exit, hence the -1 for a crash.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Each method of our interface as "Name(in signature)->(out signature)", from introspection XML.
std::string methods(const QString& xml) {
    // The map sorts by method name, so two descriptions that list the same methods in a different
    // order give the same text. First in each pair are the in types, second the out types.
    QMap<QString, std::pair<QString, QString>> found;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString method;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto attribute = [&](const char* name) {
            return reader.attributes().value(QLatin1String(name)).toString();
        };
        // Only elements within our interface count; the standard ones, such as Introspectable, are
        // passed over. Reading a method's name already creates its entry, so Stop shows up though
        // it has no arguments. An argument without a direction counts as in, the D-Bus default for
        // methods. Start with in d, in s and out s becomes "Start(ds)->(s)".
        if (reader.isStartElement() && reader.name() == QLatin1String("interface"))
            inside = attribute("name") == interface;
        else if (reader.isEndElement() && reader.name() == QLatin1String("interface"))
            inside = false;
        else if (inside && reader.isStartElement() && reader.name() == QLatin1String("method"))
            found[method = attribute("name")];
        else if (inside && reader.isStartElement() && reader.name() == QLatin1String("arg"))
            (attribute("direction") == QLatin1String("out") ? found[method].second : found[method].first) +=
                attribute("type");
    }
    QStringList lines;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        lines << QStringLiteral("%1(%2)->(%3)").arg(it.key(), it->first, it->second);
    return lines.join(u' ').toStdString();
}

// The members depend on their order: the service's callback reaches into f for the model, and the
// bus publishes the service. Destruction runs backwards, so the bus goes first, then the service,
// then the model they use.
class AutomationServiceBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test calls a service
        // that was not published.
        ASSERT_TRUE(test::servicesRunning());
        ASSERT_TRUE(bus.publish(&service));
    }
    // The manual session's length in seconds (none: until stopped) and mode; nothing when none is open.
    struct Session {
        std::optional<double> seconds;
        PowerSession::Mode mode;
    };
    // Returns a copy made at the time of the call, so a test asks again after each request. The
    // length is the distance from start to end, not the time left: a 90-minute session gives
    // 5400000 ms, or 5400.0, however long ago it began.
    std::optional<Session> manual() const {
        const auto& session = f.power->manualSession();
        if (!session) return std::nullopt;
        std::optional<double> seconds;
        if (session->end) seconds = double(session->start.msecsTo(*session->end)) / 1000;
        return Session{seconds, session->mode};
    }
    popover::Fixture f;
    AutomationService service{[this]() -> AppModel& { return *f.model; }};
    AutomationBus bus;
};

} // namespace

TEST_F(AutomationServiceBusTest, StartAnswersWithTheDialog) {
    // The minutes are written as 90.0 because the QVariant's type decides the D-Bus signature, and
    // Start takes a double.
    QDBusMessage reply = callFromScript(QStringLiteral("Start"), {90.0, QStringLiteral("display")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("Keeping your computer awake for 1 hour, 30 minutes."));
    ASSERT_TRUE(manual());
    EXPECT_EQ(manual()->seconds, 5400.0);
    EXPECT_EQ(manual()->mode, PowerSession::Mode::display);

    // Zero minutes asks for a session without an end. It takes the place of the 90-minute one
    // still open from above.
    reply = callFromScript(QStringLiteral("Start"), {0.0, QStringLiteral("system")});
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("Keeping your computer awake until you stop it."));
    ASSERT_TRUE(manual());
    EXPECT_EQ(manual()->seconds, std::nullopt);
    EXPECT_EQ(manual()->mode, PowerSession::Mode::system);
}

TEST_F(AutomationServiceBusTest, BadArgumentsStartNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each case has one bad argument, so the refusal can have no other cause. The two finite
    // limits differ: 2.0e8 minutes is about 380 years, which still fits in 64-bit milliseconds but
    // ends after 2262, while 1.6e14 minutes is 9.6e18 ms, more than the 9.22e18 a signed 64-bit
    // number holds.
    const QList<std::pair<const char*, QList<QVariant>>> cases{
        {"unknown mode", {30.0, QStringLiteral("both")}},
        {"mode in capitals", {30.0, QStringLiteral("Display")}},
        {"empty mode", {30.0, QString()}},
        {"not a number", {std::nan(""), QStringLiteral("display")}},
        {"infinity", {inf, QStringLiteral("system")}},
        {"minus infinity", {-inf, QStringLiteral("system")}},
        {"too long to count", {1e300, QStringLiteral("display")}},
        {"past the latest instant a timer holds (year 2262)", {2.0e8, QStringLiteral("display")}},
        {"past 64-bit milliseconds", {1.6e14, QStringLiteral("display")}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        const QDBusMessage reply = callFromScript(QStringLiteral("Start"), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    // Arguments of the wrong types do not reach the service at all.
    EXPECT_EQ(
        callFromScript(QStringLiteral("Start"), {QStringLiteral("90"), QStringLiteral("display")}).type(),
        QDBusMessage::ErrorMessage);
    // One integer and no mode: both the type and the number of arguments are wrong.
    EXPECT_EQ(callFromScript(QStringLiteral("Start"), {90}).type(), QDBusMessage::ErrorMessage);
    // Checked once after the whole series, as a session started by one of the cases above would
    // still show.
    EXPECT_FALSE(f.power->isActive());
}

TEST_F(AutomationServiceBusTest, RefusalsQuoteALongArgumentOnlyInPart) {
    const QString huge(10 * 1024 * 1024, u'x');
    // The limit is 80 UTF-16 units. Exactly 80 are quoted whole and without an ellipsis; 81 are
    // cut to 80 with one added. In the last case the owl is a surrogate pair at units 80 and 81,
    // so a cut after 80 would split it and only the 79 letters before it are kept.
    const struct {
        QString mode;
        QString quoted;
    } cases[] = {
        {QString(80, u'y'), QString(80, u'y')},
        {QString(81, u'y'), QString(80, u'y') + QChar(0x2026)},
        {huge, QString(80, u'x') + QChar(0x2026)},
        // A character beyond the basic plane is never cut in half.
        {QString(79, u'z') + QStringLiteral("\U0001F989 owl"), QString(79, u'z') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        // The length names the case well enough and keeps the ten-million-letter mode out of the
        // trace.
        SCOPED_TRACE(c.mode.size());
        const QDBusMessage reply = callFromScript(QStringLiteral("Start"), {30.0, c.mode});
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
        EXPECT_EQ(reply.errorMessage(),
                  QStringLiteral("Unknown mode \"%1\"; use display or system").arg(c.quoted));
    }
    EXPECT_FALSE(f.power->isActive());
}

TEST_F(AutomationServiceBusTest, LongDurationsTheTimersCanHoldAreStartedAsNamed) {
    // 100 million minutes end in the 2190s, before the latest instant a timer can hold.
    const QDBusMessage reply = callFromScript(QStringLiteral("Start"), {1.0e8, QStringLiteral("system")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // 1.0e8 minutes are 1666666 full hours, or 99999960 minutes, and 40 minutes over.
    EXPECT_EQ(reply.arguments().value(0).toString(),
              QStringLiteral("Keeping your computer awake for 1666666 hours, 40 minutes."));
    ASSERT_TRUE(manual());
    EXPECT_EQ(manual()->seconds, 6.0e9);
    const QDBusMessage refused = callFromScript(QStringLiteral("Start"), {2.0e8, QStringLiteral("system")});
    // Just the beginning is compared, which leaves the limit named after it open.
    EXPECT_TRUE(refused.errorMessage().startsWith("The duration is too long: at most "))
        << refused.errorMessage().toStdString();
}

TEST_F(AutomationServiceBusTest, StopAndIsKeepingAwake) {
    QDBusMessage reply = callFromScript(QStringLiteral("IsKeepingAwake"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0), QVariant(false));

    callFromScript(QStringLiteral("Start"), {15.0, QStringLiteral("display")});
    EXPECT_EQ(callFromScript(QStringLiteral("IsKeepingAwake")).arguments().value(0), QVariant(true));

    // Stop also ends the sessions of the rules that hold, and pauses those rules.
    f.settings->setRules({f.displayRule()});
    // The manual session from Start is open as well, so the Stop below has one of each kind to
    // end.
    ASSERT_EQ(f.power->ruleSessions().size(), 1u);
    EXPECT_EQ(callFromScript(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(f.power->isActive());
    // The rule stays in the settings and is merely paused; otherwise a rule that still holds could
    // open its session again at once.
    EXPECT_EQ(f.model->rules().status(f.settings->rules().front()), RuleStatus::paused);
    EXPECT_EQ(callFromScript(QStringLiteral("IsKeepingAwake")).arguments().value(0), QVariant(false));
    // Stopping when nothing runs succeeds too.
    EXPECT_EQ(callFromScript(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(f.power->isActive());
}

TEST_F(AutomationServiceBusTest, TheNameBelongsToOneInstance) {
    // A second connection is needed to play the other instance: the bus grants a name per
    // connection, and the fixture's already owns this one.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
    AutomationService another{[this]() -> AppModel& { return *f.model; }};
    AutomationBus second(other);
    EXPECT_EQ(failureKind(second.publish(&another)), Error::Kind::inUse);
    // Qt keeps a named connection in a process-wide list until it is removed by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

TEST_F(AutomationServiceBusTest, ThePublishedInterfaceMatchesItsDescription) {
    QFile file(QStringLiteral(VELLMORA_BINARY_DIR "/data/org.vellmora.Vellmora.KeepAwake.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The object describes itself through the standard Introspectable interface, so this shows
    // what clients see at run time.
    const QDBusMessage reply = callFromScript(QStringLiteral("Introspect"), {},
                                              QStringLiteral("org.freedesktop.DBus.Introspectable"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const std::string published = methods(reply.arguments().value(0).toString());
    // The two checks catch different slips. The literal text notices a change made to the code and
    // the XML file alike; the comparison with the file notices when just one of them changed.
    EXPECT_EQ(published, "IsKeepingAwake()->(b) Start(ds)->(s) Stop()->()");
    EXPECT_EQ(published, methods(QString::fromUtf8(file.readAll())));
}

TEST_F(AutomationServiceBusTest, VellmoractlRunsTheActions) {
    // No mode is given, so this also fixes the default, display.
    CtlRun run = vellmoractl({"start", "--minutes", "90"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Keeping your computer awake for 1 hour, 30 minutes.\n"));
    ASSERT_TRUE(manual());
    EXPECT_EQ(manual()->mode, PowerSession::Mode::display);

    // Here the mode is joined with an equals sign and the minutes are left out, which means until
    // stopped.
    run = vellmoractl({"start", "--mode=system"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("Keeping your computer awake until you stop it.\n"));
    ASSERT_TRUE(manual());
    EXPECT_EQ(manual()->seconds, std::nullopt);
    EXPECT_EQ(manual()->mode, PowerSession::Mode::system);

    // The answer is the printed word; the exit code is 0 for true and for false, so scripts have
    // to read the output.
    run = vellmoractl({"status"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("true\n"));
    run = vellmoractl({"stop"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(f.power->isActive());
    EXPECT_EQ(vellmoractl({"status"}).out, QStringLiteral("false\n"));
}

TEST_F(AutomationServiceBusTest, VellmoractlReportsUsageAndRefusals) {
    // Exit code 2 marks a command line the tool itself rejects: no command, an unknown one, a
    // missing or unusable value, an unknown option or a surplus word. Here "nan" and "inf" belong
    // to that group, though the service would refuse them as well.
    for (const QStringList& args : QList<QStringList>{{},
                                                      {"pause"},
                                                      {"start", "--mode", "both"},
                                                      {"start", "--minutes"},
                                                      {"start", "--minutes", "soon"},
                                                      {"start", "--minutes", "nan"},
                                                      {"start", "--minutes", "inf"},
                                                      {"start", "--hours", "2"},
                                                      {"stop", "now"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlRun run = vellmoractl(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vellmoractl")));
    }
    // The service's own refusal.
    const CtlRun refused = vellmoractl({"start", "--minutes", "1e300"});
    // 1e300 is a finite number, so the tool passes it on and the service says no. That is exit
    // code 1, with the D-Bus error name on standard error.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")));
    EXPECT_FALSE(f.power->isActive());

    const CtlRun help = vellmoractl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"Keep Computer Awake", "Stop Keeping Computer Awake", "Is Computer Kept Awake"})
        EXPECT_TRUE(help.out.contains(QString::fromUtf8(text))) << text;
}

TEST_F(AutomationServiceBusTest, CallsFromAnotherUserAreRefused) {
    // Calling as another user needs root, as CI runs; elsewhere this fails rather than pass unseen.
    ASSERT_EQ(::getuid(), 0u) << "calling as another user needs root";
    // Let the other user reach the private bus's socket.
    const QString socketDir =
        QFileInfo(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").section(u'=', 1).section(u',', 0, 0))
            .absolutePath();
    // The folder comes from the bus address: "unix:path=/tmp/x/bus,guid=1" gives "/tmp/x/bus" and
    // then "/tmp/x". Its permissions are kept because later tests use the same bus. ExeOther lets
    // others pass through the folder without listing it.
    const auto permissions = QFile::permissions(socketDir);
    ASSERT_TRUE(QFile::setPermissions(socketDir, permissions | QFile::ExeOther));
    // setpriv switches to user and group 65534, drops the extra groups and then becomes
    // vellmoractl, so the exit code and the output read below are the tool's own.
    const CtlRun run =
        vellmoractl({"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                     QStringLiteral(VELLMORA_BINARY_DIR "/src/vellmoractl"), "start"},
                    QProcessEnvironment::systemEnvironment(), QStringLiteral("/usr/bin/setpriv"));
    QFile::setPermissions(socketDir, permissions);
    // The tool did reach the bus: failing to would give 3, as in the next test, and not 1.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")))
        << run.err.toStdString();
    EXPECT_FALSE(f.power->isActive());
}

TEST_F(AutomationServiceBusTest, VellmoractlWithoutABusOrAService) {
    // The changed address goes to the child alone; this process keeps its own connection.
    QProcessEnvironment nowhere = QProcessEnvironment::systemEnvironment();
    nowhere.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    CtlRun run = vellmoractl({"status"}, nowhere);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(QStringLiteral("no session bus")));
    EXPECT_TRUE(run.out.isEmpty());

    // Nothing owns the name and this bus has no activation file for it: Vellmora does not run.
    QDBusConnection::sessionBus().unregisterService(busName);
    // With nobody owning the name, status takes that as not keeping awake and succeeds, while
    // start has nobody to ask and fails with 1.
    run = vellmoractl({"status"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("false\n"));
    run = vellmoractl({"start"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")));
}

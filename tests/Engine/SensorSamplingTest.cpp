// SPDX-License-Identifier: MIT
#include "Engine/CPULoad.h"
#include "Engine/NetworkCounters.h"
#include "Engine/SystemSensors.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString fixtures = QStringLiteral(VELLMORA_TEST_FIXTURES "/sensors");

NetworkCounters::Sample sample(double uptime, std::map<QString, NetworkCounters::InterfaceBytes> interfaces) {
    return NetworkCounters::Sample{uptime, std::move(interfaces)};
}

// Truncating matters because tests rewrite the same file with shorter text, and an old tail would
// otherwise remain. The file is closed on return, so a reader called next sees the full text. A
// failed open ends this helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

TEST(CPULoadTest, BusyFractionOfTwoReadings) {
    using T = CPULoad::Ticks;
    struct Case {
        T older, newer;
        std::optional<double> busy;
    };
    // Ticks are user, system, idle and nice. In the first row user adds 30, system 10 and nice 10,
    // so 50 ticks are busy; idle adds 50, and 50 of 100 is 0.5. A counter that falls adds 0, and a
    // total of 0 gives no value, which avoids a division by zero.
    const Case cases[] = {
        {T{100, 50, 800, 50}, T{130, 60, 850, 60}, 0.5}, // busy 50 of 100
        {T{0, 0, 0, 0}, T{0, 0, 10, 0}, 0.0},
        {T{1, 1, 1, 1}, T{1, 1, 1, 1}, std::nullopt},         // nothing moved
        {T{100, 0, 500, 0}, T{110, 0, 490, 0}, 1.0},          // idle (I/O wait) went backwards: adds nothing
        {T{200, 0, 500, 0}, T{100, 0, 500, 0}, std::nullopt}, // every counter backwards or still
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPULoad::busyFraction(c.older, c.newer), c.busy);
}

// With the fixture's numbers, system is 584 + 23 = 607 and idle is 3699 + 23 = 3722; user and nice
// are taken over unchanged.
TEST(CPULoadTest, TicksOfTheProcFile) {
    // cpu 4705 356 584 3699 23 23 0 0: system takes irq, softirq and steal; idle takes I/O wait.
    EXPECT_EQ(CPULoad::ticks(fixtures + QStringLiteral("/proc")), (CPULoad::Ticks{4705, 607, 3722, 356}));
    EXPECT_EQ(CPULoad::ticks(fixtures + QStringLiteral("/missing")), std::nullopt);
    EXPECT_TRUE(CPULoad::ticks().has_value());
}

TEST(NetworkCountersTest, BytesPerSecondOfTwoSamples) {
    using B = NetworkCounters::InterfaceBytes;
    struct Case {
        NetworkCounters::Sample older, newer;
        std::optional<double> rate;
    };
    // Received and sent bytes are added up: 5000 + 5000 over 10 seconds is 1000. If either counter
    // of an interface falls, the whole interface is left out: eth0's 100 newly sent bytes do not
    // count, and wlan0's 1000 bytes over 10 seconds give 100. Near the 64-bit top the integers
    // have to be subtracted before conversion, as a double there cannot hold a difference of 500.
    // No interfaces give 0, but no elapsed time gives no rate.
    const Case cases[] = {
        {sample(10, {{"eth0", B{1000, 2000}}}), sample(20, {{"eth0", B{6000, 7000}}}), 1000.0},
        // A new interface adds nothing to the first rate that sees it; a gone one neither.
        {sample(10, {{"eth0", B{0, 0}}, {"old0", B{5, 5}}}),
         sample(12, {{"eth0", B{100, 100}}, {"wlan0", B{1'000'000, 0}}}), 100.0},
        {sample(10, {{"eth0", B{0, 0}}}), sample(10, {{"eth0", B{100, 0}}}), std::nullopt}, // no time passed
        {sample(10, {{"eth0", B{0, 0}}}), sample(9, {{"eth0", B{100, 0}}}), std::nullopt},
        // A counter that went backwards (the interface was re-created) adds nothing; the other still counts.
        {sample(0, {{"eth0", B{5000, 5000}}, {"wlan0", B{0, 0}}}),
         sample(10, {{"eth0", B{10, 5100}}, {"wlan0", B{400, 600}}}), 100.0},
        // 64-bit counters near their top.
        {sample(0, {{"eth0", B{18446744073709551000ull, 0}}}),
         sample(1, {{"eth0", B{18446744073709551500ull, 0}}}), 500.0},
        {sample(0, {}), sample(5, {}), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkCounters::bytesPerSecond(c.older, c.newer), c.rate);
}

TEST(NetworkCountersTest, OnlyPhysicalInterfacesThatAreUpCount) {
    // The two folders play different parts: the first supplies the byte counters, the second tells
    // which interfaces are physical and up.
    const auto s =
        NetworkCounters::sample(fixtures + QStringLiteral("/proc"), fixtures + QStringLiteral("/net"));
    // lo and docker0 are virtual, enp3s0 is down.
    ASSERT_EQ(s.interfaces.size(), 2u);
    EXPECT_EQ(s.interfaces.at(QStringLiteral("eth0")), (NetworkCounters::InterfaceBytes{1000, 2000}));
    EXPECT_EQ(s.interfaces.at(QStringLiteral("wlan0")),
              (NetworkCounters::InterfaceBytes{18446744073709551000ull, 500}));
    EXPECT_GT(s.uptime, 0);
    // Unreadable counters give a sample without interfaces and not a failure.
    EXPECT_TRUE(NetworkCounters::sample(fixtures + QStringLiteral("/missing"), fixtures).interfaces.empty());
}

// Runs the real sensors against a temporary process folder whose counters the tests rewrite. Both
// files have to be in place before sampling is switched on, because that moment takes the
// baseline. Events are collected in the order in which they arrive.
class SensorSamplingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The on and off messages are counted through the log, so debug output of this category
        // has to be enabled. The rules are global, which is why they are cleared after each test.
        QLoggingCategory::setFilterRules(QStringLiteral("sensors.debug=true"));
        ASSERT_TRUE(QDir().mkpath(proc.filePath(QStringLiteral("net"))));
        writeStat("cpu  100 0 100 800 0 0 0 0 0 0\n");
        writeNet(1000, 1000);
        SystemSensors::Environment env;
        env.procRoot = proc.path();
        env.sysRoot = fixtures + QStringLiteral("/net");
        // No connection is registered under this name, so the object is a disconnected bus and the
        // machine's real services cannot add events.
        env.systemBus = QDBusConnection(QStringLiteral("unconnected"));
        env.sessionBus = QDBusConnection(QStringLiteral("unconnected"));
        sensors = std::make_unique<SystemSensors>(env);
        QObject::connect(sensors.get(), &Sensors::sensorEvent,
                         [this](const SensorEvent& e) { events.push_back(e); });
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    void writeStat(const QByteArray& text) { writeFile(proc.filePath(QStringLiteral("stat")), text); }
    // The received bytes are the first number after the name and the sent bytes the ninth, so
    // seven filler columns stand between them.
    void writeNet(uint64_t rx, uint64_t tx) {
        writeFile(proc.filePath(QStringLiteral("net/dev")),
                  "Inter-| Receive | Transmit\n face |bytes|bytes\n  eth0: " + QByteArray::number(rx) +
                      " 1 0 0 0 0 0 0 " + QByteArray::number(tx) + " 1 0 0 0 0 0 0\n");
    }

    QTemporaryDir proc;
    std::unique_ptr<SystemSensors> sensors;
    std::vector<SensorEvent> events;
    test::LogCapture log;
};

TEST_F(SensorSamplingTest, SwitchingOnTwiceLogsOnceAndOffDropsTheBaseline) {
    sensors->setNetworkSampling(true);
    sensors->setNetworkSampling(true);
    sensors->setCPUSampling(true);
    sensors->setCPUSampling(true);
    // Switching on what is already on does nothing, hence one message for two calls.
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("Network sampling on")), 1);
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("CPU sampling on")), 1);
    // The baseline is taken inside the switch-on call itself, as no event loop has run yet. It is
    // only stored and sends no event.
    ASSERT_TRUE(sensors->lastNetworkSample().has_value());
    EXPECT_EQ(sensors->lastNetworkSample()->interfaces.at(QStringLiteral("eth0")),
              (NetworkCounters::InterfaceBytes{1000, 1000}));
    EXPECT_EQ(sensors->lastCPUTicks(), (CPULoad::Ticks{100, 100, 800, 0}));
    EXPECT_TRUE(events.empty());

    sensors->setNetworkSampling(false);
    sensors->setNetworkSampling(false);
    sensors->setCPUSampling(false);
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("Network sampling off")), 1);
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("CPU sampling off")), 1);
    // The old baseline has to go: a later rate measured against it would also cover the time when
    // sampling was off.
    EXPECT_FALSE(sensors->lastNetworkSample().has_value());
    EXPECT_FALSE(sensors->lastCPUTicks().has_value());
    EXPECT_FALSE(sensors->isNetworkSampling());
    EXPECT_FALSE(sensors->isCPUSampling());

    // Switching on again starts from a fresh baseline.
    writeNet(5000, 5000);
    sensors->setNetworkSampling(true);
    EXPECT_EQ(sensors->lastNetworkSample()->interfaces.at(QStringLiteral("eth0")),
              (NetworkCounters::InterfaceBytes{5000, 5000}));
}

TEST_F(SensorSamplingTest, TheFirstSampleComesOneIntervalAfterSwitchOnAgainstTheBaseline) {
    sensors->setNetworkSampling(true);
    sensors->setCPUSampling(true);
    // The counters change after the baseline was taken, so the first timed sample measures exactly
    // this step.
    writeNet(51000, 51000); // 100 000 bytes more than the baseline
    // User adds 30 and system 20 against 50 for idle, so the busy share is 50 of 100.
    writeStat("cpu  130 0 120 850 0 0 0 0 0 0\n");
    // One second is well short of the interval, so an event here would mean that switching on sent
    // a sample.
    test::spin(1000);
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(test::waitUntil([&] { return events.size() >= 2; }, 12000));
    std::optional<double> rate, busy;
    // The two samples may arrive in either order, so they are picked by kind and not by position.
    for (const auto& e : events) {
        if (e.kind == SensorEvent::Kind::networkSample) rate = e.value;
        if (e.kind == SensorEvent::Kind::cpuSample) busy = e.value;
    }
    ASSERT_TRUE(rate && busy);
    // The rate depends on the time that really passed. The tolerance allows roughly 8.9 to 11.4
    // seconds for the 100 000 bytes.
    EXPECT_NEAR(*rate, 10000.0, 1200.0); // over about ten seconds
    // The processor share is a ratio of ticks and does not depend on elapsed time, so it can be
    // compared exactly.
    EXPECT_DOUBLE_EQ(*busy, 0.5);
}

TEST_F(SensorSamplingTest, BadCountersGiveNoSample) {
    sensors->setCPUSampling(true);
    sensors->setNetworkSampling(true);
    // A /proc/stat that does not parse: no event, and the baseline stays.
    writeStat("cpu  garbage\n");
    // Sampling is called directly, which spares the test the wait for the timer.
    sensors->sampleCPU();
    EXPECT_EQ(sensors->lastCPUTicks(), (CPULoad::Ticks{100, 100, 800, 0}));
    // Ticks that did not move: no event, and they become the baseline.
    writeStat("cpu  100 0 100 800 0 0 0 0 0 0\n");
    sensors->sampleCPU();
    // A counter that went backwards: the interface adds nothing and the new reading is its baseline.
    writeNet(10, 10);
    sensors->sampleNetwork();
    // One event in total also proves that neither of the processor samples above sent anything.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], SensorEvent::networkSample(0));
    EXPECT_EQ(sensors->lastNetworkSample()->interfaces.at(QStringLiteral("eth0")),
              (NetworkCounters::InterfaceBytes{10, 10}));
    // A /proc/net/dev that does not parse: no interfaces, rate 0.
    writeFile(proc.filePath(QStringLiteral("net/dev")), "eth0 x y z\n");
    sensors->sampleNetwork();
    // An unreadable network file still sends a rate of 0, unlike an unreadable stat file, which
    // sends nothing.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], SensorEvent::networkSample(0));
}

TEST(PowerSourceMonitorTest, WithoutAnySourceOfNoticesTheFirstReadingStaysAndStartTriesAgain) {
    test::LogCapture log;
    PowerSourceMonitor monitor(QDBusConnection(QStringLiteral("unconnected")),
                               fixtures + QStringLiteral("/power-laptop"), false);
    int changes = 0;
    // Connected before the start, so that a change announced by the first reading would be counted
    // too.
    QObject::connect(&monitor, &PowerSourceMonitor::changed, [&] { ++changes; });
    monitor.start();
    EXPECT_EQ(monitor.state(), (PowerState{false, 92, false}));
    // The state is read once, but the monitor does not count as started while nothing can notify
    // it. That is what lets the next start try again, as the second message shows.
    EXPECT_FALSE(monitor.isStarted());
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("Power source notifications unavailable")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("No power source notices: no system bus")),
              1);
    monitor.start();
    EXPECT_EQ(log.count(QStringLiteral("sensors"), QStringLiteral("Power source notifications unavailable")),
              2);
    monitor.refresh(); // the same reading: no change
    // Neither of the starts nor the refresh reported a change.
    EXPECT_EQ(changes, 0);
}

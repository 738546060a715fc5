// SPDX-License-Identifier: MIT
#pragma once

// One change reported by the sensors.
struct SensorEvent {
    // The two samples carry their reading in value. The app, power, display and low power kinds
    // say only that something changed, and the new state is read from Sensors.
    enum class Kind {
        networkSample,
        cpuSample,
        runningAppsChanged,
        frontmostAppChanged,
        powerChanged,
        displaysChanged,
        lowPowerModeChanged,
        clockChanged,
    };

    Kind kind = Kind::clockChanged;
    // bytesPerSecond for networkSample, busy (0...1) for cpuSample; 0 otherwise.
    double value = 0;

    // These functions keep kind and value in step: only the samples take a number, and the rest
    // leave value at 0, so two powerChanged() events compare equal.
    static SensorEvent networkSample(double bytesPerSecond) { return {Kind::networkSample, bytesPerSecond}; }
    static SensorEvent cpuSample(double busy) { return {Kind::cpuSample, busy}; }
    static SensorEvent runningAppsChanged() { return {Kind::runningAppsChanged}; }
    static SensorEvent frontmostAppChanged() { return {Kind::frontmostAppChanged}; }
    static SensorEvent powerChanged() { return {Kind::powerChanged}; }
    static SensorEvent displaysChanged() { return {Kind::displaysChanged}; }
    static SensorEvent lowPowerModeChanged() { return {Kind::lowPowerModeChanged}; }
    static SensorEvent clockChanged() { return {Kind::clockChanged}; }

    bool operator==(const SensorEvent&) const = default;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "Engine/PowerAssertionProviding.h"

#include <QStringList>
#include <map>

namespace test {

// A power assertion that is always granted; it keeps the names it holds and counts its takes.
class FakeProvider : public PowerAssertionProviding {
  public:
    std::map<uint32_t, QString> held;
    uint32_t next = 1;
    int takes = 0; // lock calls that take or rename an assertion
    bool holding = true;

    Result<uint32_t> create(PowerSession::Mode, const QString& name) override {
        ++takes;
        held[next] = name;
        return next++;
    }
    void setName(const QString& name, uint32_t id) override {
        ++takes;
        held[id] = name;
    }
    void release(uint32_t id) override { held.erase(id); }
    bool isHolding() const override { return holding; }

    // As when every power service refuses, or one answers again.
    void setHolding(bool value) {
        holding = value;
        emit holdingChanged();
    }
    QStringList names() const {
        QStringList list;
        for (const auto& [id, name] : held)
            list << name;
        return list;
    }
};

} // namespace test

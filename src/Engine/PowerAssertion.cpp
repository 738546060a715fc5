// SPDX-License-Identifier: MIT
#include "Engine/PowerAssertion.h"

// Ties a provider's assertion to the life of an object: make() builds one only after create()
// succeeded, so the destructor has an id to release. The provider is held by reference and must
// outlive the object.
Result<std::unique_ptr<PowerAssertion>> PowerAssertion::make(PowerSession::Mode mode, const QString& name,
                                                             PowerAssertionProviding& provider) {
    const auto id = provider.create(mode, name);
    if (!id) return id.error();
    return std::unique_ptr<PowerAssertion>(new PowerAssertion(*id, mode, name, provider));
}

PowerAssertion::PowerAssertion(uint32_t id, PowerSession::Mode mode, const QString& name,
                               PowerAssertionProviding& provider)
    : assertionID(id), assertionMode(mode), assertionName(name), provider(provider) {}

PowerAssertion::~PowerAssertion() {
    provider.release(assertionID);
}

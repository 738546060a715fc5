// SPDX-License-Identifier: MIT
#include "Style/Observation.h"

// Registers callbacks with Observables and keeps each source with its token, so that cancel, also
// run by the destructor, can withdraw them. The sources are held as raw pointers and must outlive
// their registrations.
void Observation::track(QWidget* widget, std::initializer_list<Observable*> sources) {
    QPointer<QWidget> guarded(widget);
    for (Observable* source : sources) {
        if (!source) continue;
        registrations.push_back({source, source->observe([guarded] {
                                     if (guarded) guarded->update();
                                 })});
    }
}

void Observation::once(std::initializer_list<Observable*> sources, std::function<void()> onChange) {
    // Shared by all the registrations, so whichever source fires first empties it for the rest.
    auto callback = std::make_shared<std::function<void()>>(std::move(onChange));
    for (Observable* source : sources) {
        if (!source) continue;
        registrations.push_back(
            {source, source->observeOnce([this, callback, source] {
                 // The firing registration has removed itself; drop the rest.
                 std::erase_if(registrations, [source](const Registration& r) { return r.source == source; });
                 cancel();
                 if (*callback) {
                     // Taken out and cleared before the call, so a change made inside onChange
                     // cannot run it a second time.
                     auto fn = std::move(*callback);
                     *callback = nullptr;
                     fn();
                 }
             })});
    }
}

void Observation::cancel() {
    for (const Registration& r : registrations)
        r.source->unobserve(r.token);
    registrations.clear();
}

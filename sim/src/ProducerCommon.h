// What the parts of the producer (Producer*.cpp) share: the producer's own identity and
// the checks every entry point begins with.
#pragma once

#include "Producer.h"

#include <string>

namespace ZemSim {

constexpr const char kProducerId[] = "ZemSim";
constexpr const char kProducerVendor[] = "Zemtec";
constexpr const char kProducerModel[] = "ZemSim GenTL producer";
constexpr const char kProducerVersion[] = "1.0.0";

// An ID as the two-step protocol delivers it, garbled as the faults say.
inline GenTL::GC_ERROR DeliverText(const std::string& text, const Faults& faults, char* buffer,
                                   size_t* size) {
    return Deliver(WithFaults(TextInfo(text), faults), faults, nullptr, buffer, size);
}

template <typename F>
GenTL::GC_ERROR Producer::locked(F&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GenTL::GC_ERR_NOT_INITIALIZED;
    return fn();
}

template <Producer::Kind K, typename F>
GenTL::GC_ERROR Producer::withHandle(void* handle, F&& fn) {
    return locked([&]() -> GenTL::GC_ERROR {
        const Entry* e = find(handle, K);
        if (e == nullptr)
            return GenTL::GC_ERR_INVALID_HANDLE;
        return fn(*e);
    });
}

template <typename F>
GenTL::GC_ERROR Producer::withPort(void* handle, F&& fn) {
    return locked([&]() -> GenTL::GC_ERROR {
        const auto it = handles_.find(handle);
        if (it == handles_.end())
            return GenTL::GC_ERR_INVALID_HANDLE;
        return fn(it->second);
    });
}

} // namespace ZemSim

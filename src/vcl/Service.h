#pragma once
// A replaceable service: the platform's own, unless a test has put its own in place.

namespace vcl {

template <class Service, Service& (*Real)()>
class ServiceSlot {
public:
    // nullptr puts the real one back.
    void Set(Service* replacement) { replacement_ = replacement; }
    Service& Get() { return replacement_ ? *replacement_ : Real(); }

private:
    Service* replacement_ = nullptr;
};

}  // namespace vcl

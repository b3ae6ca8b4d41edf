#pragma once
// A replaceable service: the real one, made at its first use, unless a test has put its own
// in place.

namespace vcl {

template <class Service, class Real>
class ServiceSlot {
public:
    // nullptr puts the real one back.
    void Set(Service* replacement) { replacement_ = replacement; }
    Service& Get() {
        static Real real;
        return replacement_ ? *replacement_ : real;
    }

private:
    Service* replacement_ = nullptr;
};

}  // namespace vcl

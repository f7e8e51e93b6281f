#pragma once

// The one installed backend of a desktop service: services keep a pointer here, set by install() and not owned.

namespace platform {

template <class Service> class ServiceSlot {
public:
    static Service* get() { return slot(); }
    static void set(Service* service) { slot() = service; }

private:
    static Service*& slot()
    {
        static Service* service = nullptr;
        return service;
    }
};

} // namespace platform

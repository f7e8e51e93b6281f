#pragma once

// Calling a closure that an object keeps (a handler property): through a copy, so that a handler that clears
// or replaces itself while it runs keeps itself and its captures alive until it returns.

#include <utility>

namespace pz {

// The stored closure must be set; the result is the closure's.
template <typename Closure, typename... Arguments> auto callStored(const Closure& stored, Arguments&&... arguments)
{
    const Closure copy = stored;
    return copy(std::forward<Arguments>(arguments)...);
}

} // namespace pz

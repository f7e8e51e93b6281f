#pragma once

// Modal responses with the platform's values (NSModalResponse): panels answer OK or cancel, alerts
// answer 1000 plus the index of the pressed button.

namespace platform {

using ModalResponse = long;

namespace ModalResponses {
constexpr ModalResponse cancel = 0;
constexpr ModalResponse ok = 1;
constexpr ModalResponse stop = -1000;
constexpr ModalResponse abort = -1001;
constexpr ModalResponse continueRun = -1002;
constexpr ModalResponse alertFirstButton = 1000;
constexpr ModalResponse alertSecondButton = 1001;
constexpr ModalResponse alertThirdButton = 1002;
} // namespace ModalResponses

} // namespace platform

#pragma once

// The system alert volume through the audio services' property 'ssvl' (a 4-byte float, no specifier), as the
// shortcut manager and the alert-volume handle both use it.

#include <QtGlobal>

namespace pz {

// The property id, fourCharCode("ssvl").
quint32 alertVolumePropertyID();
// The volume; on failure writes "Error getting alert volume: " and the status to standard output and gives NaN.
float readAlertVolume();
// Sets the volume; the status is not looked at. A value that is not finite is not written.
void writeAlertVolume(float volume);

} // namespace pz

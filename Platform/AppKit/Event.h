#pragma once

// The input event lives beside the desktop interfaces that carry it (Platform/Desktop/Event.h).

#include "Platform/Desktop/Event.h"

#pragma once

// Peer processes and private buses are shared test support.

#include "support/PeerProcess.h"

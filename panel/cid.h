// glowtessera panels: the E1.31 component identifier of this installation.
#pragma once

#include <string>

#include "panel/config_files.h"
#include "panel/protocols.h"

// The CID kept in configDir/e131-cid: read when it is there, else made once
// (random, UUID version 4 layout) and stored with mode 0600. When it can be
// neither read nor stored, the CID is derived from the host name instead, so
// that it still stays the same from run to run, and warning says why.
Cid installationCid(const std::string& configDir, std::string& warning);

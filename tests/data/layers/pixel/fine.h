// A toolkit header that includes only its own layer.
#pragma once
#include "pixel/other.h"

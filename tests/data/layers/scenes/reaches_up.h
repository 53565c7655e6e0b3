// A scene that calls up into the frame loop: the layer check must refuse it.
#pragma once
#include "pixel/fine.h"
#include "timeline/demo.h"

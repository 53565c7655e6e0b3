// glowtessera: the scenes' state back to a fresh start.
#include "timeline/fresh_start.h"

#include "pixel/postprocess.h"
#include "scenes/intro.h"
#include "scenes/kuva.h"
#include "scenes/mato.h"
#include "scenes/noise.h"
#include "scenes/outro.h"
#include "scenes/planes.h"
#include "scenes/plasma.h"
#include "scenes/sine.h"
#include "scenes/sphere.h"
#include "scenes/terrain.h"
#include "scenes/texturemap.h"
#include "scenes/tunnel.h"
#include "scenes/wobble.h"

// Puts the scenes and post-processing back to their start by calling one reset per module.
// startFreshPass() calls this before startTimeline(), so what key 0's set-up prepares is not wiped
// again; the frame buffers and the clock are cleared there.
void resetSceneState() {
  resetIntroState();
  resetKuvaState();
  resetMatoState();
  resetNoiseState();
  resetOutroState();
  resetPlanesState();
  resetPlasmaState();
  resetSineState();
  resetSphereState();
  resetTerrainState();
  resetTexturemapState();
  resetTunnelState();
  resetWobbleState();
  resetPostprocessState();
}

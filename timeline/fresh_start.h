// glowtessera: every scene's state as a fresh start finds it.
//
// Scenes keep their state from frame to frame and from one loop pass to the
// next; a together pass must instead be the same whenever it plays, so each
// starts from here.
#pragma once

// Every scene file's state and the post-processing levels.
void resetSceneState();

#pragma once
// The one place that puts the whole engine back to its start state, so each
// test begins clean. Kiln::ResetForTests():
// - frees every scene object, component and asset WITHOUT calling their hooks
//   (a test's recorders may already be gone), stops every routine and frees
//   its frame; every Ref to them reads as null afterwards;
// - drops frame hooks, the frame lists and pending destroys/loads;
// - forgets scene builders and scene event handlers and reloads the initial
//   empty scene;
// - resets Time (timeScale 1, frame 0, default fixed/maximum delta).
// - empties the 2D world and installs it again as the event system's ray query.
// It does not touch System::Clock, the Debug log handlers or Application
// (they have their own resets), and instance ids keep counting up.
// Call it only between frames.

namespace KilnEngine {

class Kiln {
public:
    static void ResetForTests();
};

} // namespace KilnEngine

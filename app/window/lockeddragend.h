#pragma once

class QSlider;

// A slider held when the window locks is let go of by the lock (Qt releases
// a disabled slider), and that release is the drag's answer. The hand may
// still be down when the lock lifts: its further moves would move the
// slider again, each step sent and told on its own. From the lock's release
// to the next press or release of the mouse, the slider ignores moves.
namespace LockedDragEnd {

void install(QSlider *slider);

} // namespace LockedDragEnd

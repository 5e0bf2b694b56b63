#pragma once

class QWidget;

// A widget whose style sheet background is translucent or rounded is not
// opaque: every repaint of it repaints each widget beneath it as well (its
// group box, the tab page, the window). The live-input indicators change
// many times a second. Over a parent that paints one opaque colour, the
// widget can paint that colour itself before its own painting and count as
// opaque: it looks the same, and its change repaints the widget alone.
namespace OpaqueOverParent {

// From now on (a widget not shown yet: from its show on), while its
// parent's background is one opaque colour; otherwise the widget stays as
// it is.
void install(QWidget *widget);

} // namespace OpaqueOverParent

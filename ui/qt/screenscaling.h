#pragma once

// The window scales its layout itself, by the text height the screen's
// resolution gives its font (LayoutScale): positions, sizes and fonts grow
// with it, and the window's outer size stays. Qt's own high-DPI scaling
// would instead scale the whole window, its outer size included, by the
// resolution over 96 pixels per inch, leave the layout at 96, and report
// the unscaled places to screen readers. So it stays off, whatever the
// environment says.
//
// Call before the application object is created: Qt reads the setting as
// it starts.
void LeaveScalingToTheLayout();

// A kit dialog as assistive technology sees it (a screen reader, through
// AT-SPI): its controls that are shown, as a person sees them. Qt's own view
// of a widget lists hidden children too, so a window that keeps controls
// hidden until used (the station's tiles) would read as rows of empty labels.
#pragma once

namespace tovan::kit {

// Makes every DialogWidget seen so; called as each is made, it acts once a
// process.
void install_dialog_accessible();

}  // namespace tovan::kit

#pragma once
// The form's built-in images, compiled into the program under ":/checkbox_swlt/", ":/system/"
// and ":/startseite/".

// Registers the images with Qt's resource system. It also runs once when the program is loaded;
// calling it again is harmless.
int qInitResources();

// The conversion loop, which copies the guide's text to the renderer and
// hands each "@" to the command dispatcher.
#pragma once

// Converts the guide from start to end.
void convertitGuide();

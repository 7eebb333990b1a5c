// The brace commands, called by the dispatcher right after it has read the
// "{" of an "@{" and the byte after it.
#pragma once

// A link, a colour or a style switch, up to its closing brace; or a colour
// word that is not "fg", up to its end. d is the byte after the "{", just
// read.
void litAccolade(int d);

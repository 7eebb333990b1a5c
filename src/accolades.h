// The brace commands, called by the dispatcher right after it has read the
// "{" of an "@{".
#pragma once

// A link, a colour or a style switch, up to its closing brace; or a colour
// word that is not "fg", up to its end.
void litAccolade();

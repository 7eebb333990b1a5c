// The converter: the conversion loop, which copies the guide's text to the
// open page, and the commands that an "@" starts (node pages in noeuds.cpp,
// brace commands in accolades.cpp). It reads through the reader, writes
// through the page writer, and takes its HTML from html.h.
#pragma once

// Converts the guide from start to end.
void convertitGuide();

// The commands, each called right after the dispatcher has read the byte
// that chose it: c, the first byte of the command's word, or "{".
// "@E..." or "@e...": the end of a node, or a word that only looks like one.
void litFinDeNoeud(int c);
// "@N..." or "@n...": the start of a node, or a word that only looks like one.
void litNoeud(int c);
// "@{": a link, a colour or a text attribute, up to its closing brace.
void litAccolade();

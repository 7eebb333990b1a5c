// The node commands, each called by the dispatcher right after it has read
// the byte that chose it (the first byte of the command's word).
#pragma once

// "@E..." or "@e...": the end of a node, or a word that only looks like one.
void litFinDeNoeud();
// "@N..." or "@n...": the start of a node, or a word that only looks like one.
void litNoeud();

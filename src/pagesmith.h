// One run of the converter, as its command line gives it: the process's
// whole work, from the banner to the exit status. The converter's main is
// nothing else; the collection's program runs it in a process of its own for
// each guide.
#pragma once

// Runs the command line and returns the exit status.
int lancePagesmith(int argc, char** argv);

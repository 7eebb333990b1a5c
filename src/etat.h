// The state that the program's routines share for the whole run, beside what
// the reader, the page writer and the console keep to themselves.
#pragma once

// The output prefix, verbatim from the command line; never null. Set by main
// before the conversion.
extern const char* repertoire;
// Whether the page of some node could not be created: the run then ends with
// status 1.
extern bool pageManquante;

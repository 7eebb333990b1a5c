// The converter's entry.
#include "pagesmith.h"

int main(int argc, char** argv) {
    return lancePagesmith(argc, argv);
}

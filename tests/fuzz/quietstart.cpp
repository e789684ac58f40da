// The start of the targets that need nothing before their first input but quiet: Qt reports
// broken files and failed allocations, thousands of lines a second that say nothing here.

#include "fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::quietQt();
    return 0;
}

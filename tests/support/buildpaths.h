#pragma once

#include <QString>
#include <QtGlobal>

// What the build tells the tests through CTest's environment (tests/CMakeLists.txt): where the
// committed pictures and tune lie, and where their generators and the program were built. Not
// compiled in, so a test's object does not depend on where the tree lies, and a clean clone in
// another folder finds it in the build cache.
inline QString buildPath(const char *name)
{
    return qEnvironmentVariable(name);
}

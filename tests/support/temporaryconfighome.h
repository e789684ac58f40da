#pragma once

#include "temporarydatahome.h"

// $XDG_CONFIG_HOME: what a test's saves remember is its own.
class TemporaryConfigHome : public TemporaryXdgHome
{
public:
    TemporaryConfigHome()
        : TemporaryXdgHome("XDG_CONFIG_HOME")
    { }
};

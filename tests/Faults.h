// A fault set for the simulated converter with one fault switched on.
#pragma once

#include "sim/ConverterSim.h"

template <typename T, typename V>
sim::Faults Fault(T sim::Faults::*field, V value) {
    sim::Faults f;
    f.*field = value;
    return f;
}

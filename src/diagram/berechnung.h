#pragma once

#include "app/beschreibung.h"
#include "diagram/orbit.h"

namespace kd {

// Paints the diagram area white and plots the bifurcation diagram for the
// record's r interval, resolution, seed step and y range, column by column.
void Berechnung(Beschreibung& b);
// The same with a chosen orbit kernel, so kernels can be compared on whole diagrams.
void Berechnung(Beschreibung& b, OrbitKernel kernel);

}  // namespace kd

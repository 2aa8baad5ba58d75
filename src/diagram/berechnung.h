#pragma once

#include "diagram/orbit.h"
#include "record/beschreibung.h"

namespace kd {

class DiagramCache;

// How a diagram is computed; the pixels never depend on it.
struct DiagramOptions {
  OrbitKernel kernel = orbit_fast_kernel;
  unsigned threads = 0;  // 0: one per core
  // Diagrams computed before, plotted again without computing; none by
  // default (a host that returns to checkpoints sets one).
  DiagramCache* cache = nullptr;
};

// The options the menu's Berechnung(b) uses: the fast kernel on every core.
// A harness may put a cheap kernel or a single worker here.
DiagramOptions& default_diagram_options();
// The workers options asks for: one per core for 0, at least one.
unsigned diagram_threads(const DiagramOptions& options);

// Paints the diagram area white and plots the bifurcation diagram for the
// record's r interval, resolution, seed step and y range, column by column.
void Berechnung(Beschreibung& b);
// The same with a chosen kernel on one thread, so kernels can be compared.
void Berechnung(Beschreibung& b, OrbitKernel kernel);
void Berechnung(Beschreibung& b, const DiagramOptions& options);

}  // namespace kd

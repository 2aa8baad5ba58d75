#pragma once

#include "app/observer.h"
#include "record/beschreibung.h"

namespace kd::test {

// What the dialogs promise about the record after each menu step; returns
// a description of the first broken promise, or nullptr.
const char* broken_promise(MenuStep step, const Beschreibung& b);

// Every text field holds its terminating zero within its 80 bytes.
bool texts_terminated(const Beschreibung& b);

}  // namespace kd::test

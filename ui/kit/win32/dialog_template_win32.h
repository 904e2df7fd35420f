// A dialog template of res/ as the in-memory extended dialog template that
// the system builds a dialog from: the window, the dialog font (the system
// maps dialog units from it) and one control per entry.
#pragma once
#include <vector>

#include <windows.h>

#include "res/dialog_template.h"

namespace tovan::kit {

// The template's words; the buffer is DWORD-aligned as the system requires.
std::vector<WORD> dialog_template_words(const res::DialogTemplate& dialog_template);

}  // namespace tovan::kit
